/*
 * Keeps a slider and a number box on one value. Moving the slider only rewrites the box; releasing
 * it or finishing an edit in the box also hands a value to the commit callback, if one is set.
 * Each control is written with its signals blocked, so an update never echoes back.
 */
#include "panels/scansettings/SliderSpinPair.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <limits>

namespace Quorvane::ui {

SliderSpinPair::SliderSpinPair(QSlider* slider, QDoubleSpinBox* spin, int scale, QObject* parent)
    : QObject(parent), slider_(slider), spin_(spin), scale_(scale) {
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const QSignalBlocker block(spin_);
        spin_->setValue(static_cast<double>(position) / scale_);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (!release_commits_position) {
            Commit();
        } else if (commit) {
            commit(static_cast<float>(slider_->value()) / static_cast<float>(scale_));
        }
    });
    connect(spin_, &QDoubleSpinBox::editingFinished, this, [this] {
        // Unblocked, the slider would write its truncated position back: at scale 1000 a typed
        // 1.2345 would turn into 1.234.
        const QSignalBlocker block(slider_);
        slider_->setValue(SliderPosition(spin_->value()));
        Commit();
    });
}

int SliderSpinPair::SliderPosition(double value) const {
    // Cuts toward zero: at scale 1000, 0.0129 gives 12 and -0.0129 gives -12.
    const double scaled = std::trunc(value * scale_);
    // Ranges from the sensor may pass what a slider holds.
    if (std::isnan(scaled)) {
        return 0;
    }
    // Converting an oversized double to int is undefined, so 3000000 at scale 1000 stops at
    // 2147483647.
    if (scaled >= std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (scaled <= std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(scaled);
}

void SliderSpinPair::SetRange(double minimum, double maximum) {
    const QSignalBlocker sliderBlock(slider_);
    const QSignalBlocker spinBlock(spin_);
    slider_->setRange(SliderPosition(minimum), SliderPosition(maximum));
    spin_->setRange(minimum, maximum);
}

void SliderSpinPair::SetValue(double value) {
    const QSignalBlocker sliderBlock(slider_);
    const QSignalBlocker spinBlock(spin_);
    slider_->setValue(SliderPosition(value));
    spin_->setValue(value);
}

double SliderSpinPair::Value() const {
    return spin_->value();
}

void SliderSpinPair::Commit() {
    if (commit) {
        commit(spin_->value());
    }
}

}  // namespace Quorvane::ui
