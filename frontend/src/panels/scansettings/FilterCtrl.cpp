/*
 * Builds one filter row and turns its input into two signals that carry the row itself, so one
 * receiver can tell several rows apart. Edited values arrive through the pair's commit callback,
 * and check box clicks are only reported.
 */
#include "panels/scansettings/FilterCtrl.h"

#include "common/desktop/RibbonInputs.h"
#include "panels/scansettings/SliderSpinPair.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

namespace Quorvane::ui {

FilterCtrl::FilterCtrl(const QString& axis, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    check_ = new RibbonCheckBox(axis, this);
    auto* slider = new DisableScrollSlider(Qt::Horizontal, this);
    auto* spin = new RibbonDoubleSpinBox(this);
    spin->setDecimals(3);
    unit_ = new RibbonLabel(tr("mm"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(check_, 0);
    row->addWidget(slider, 1);
    row->addWidget(spin, 0);
    row->addWidget(unit_, 0);
    pair_ = new SliderSpinPair(slider, spin, 1000, this);
    pair_->commit = [this](double value) { emit ValueChanged(this, static_cast<float>(value)); };
    pair_->release_commits_position = true;
    // QCheckBox emits clicked for user clicks but not for setChecked, so SetChecked cannot come
    // back as a CheckChanged.
    connect(check_, &QCheckBox::clicked, this, [this](bool checked) { emit CheckChanged(this, checked); });
    // The row starts unchecked with slider, box and unit disabled.
    SetChecked(false);
}

void FilterCtrl::SetRange(float minimum, float maximum) {
    pair_->SetRange(minimum, maximum);
}

void FilterCtrl::SetValue(float value) {
    pair_->SetValue(value);
}

void FilterCtrl::SetChecked(bool on) {
    pair_->GetSlider()->setEnabled(on);
    pair_->GetSpin()->setEnabled(on);
    unit_->setEnabled(on);
    const QSignalBlocker block(check_);
    check_->setChecked(on);
}

}  // namespace Quorvane::ui
