#include "dialogs/system/LaserSetup.h"

#include "common/desktop/RibbonInputs.h"
#include "dialogs/system/SystemPageAccess.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "shell/UISignalsAndSlots.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

namespace {

std::shared_ptr<scan::LaserParameterModel> Laser() {
    return syspage::ModelOf<scan::LaserParameterModel>(LaserSetup::kLaserGuid);
}

// Sends mode and power; the model keeps its values unless the send went out.
void SendLaser(scan::LaserParameterModel& model, std::int32_t mode, double power) {
    if (!syspage::ChannelIdle()) {
        return;
    }
    const std::int32_t oldMode = model.laser_mode;
    const float oldPower = model.power;
    model.laser_mode = mode;
    model.power = static_cast<float>(power);
    if (!model.SendModelToBackend(nullptr)) {
        model.laser_mode = oldMode;
        model.power = oldPower;
    }
}

}  // namespace

LaserSetup::LaserSetup(QWidget* parent) : QWidget(parent) {
    normally_ = new QRadioButton(tr("Normally"), this);
    strobe_ = new QRadioButton(tr("Strobe"), this);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    modes_->addButton(normally_, 0);
    modes_->addButton(strobe_, 1);
    power_ = new RibbonDoubleSpinBox(this);
    power_->setFixedWidth(100);
    power_->setDecimals(3);
    slider_ = new DisableScrollSlider(Qt::Horizontal, this);

    auto* page = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout();
    modeRow->addWidget(normally_);
    modeRow->addWidget(strobe_);
    modeRow->addStretch();
    page->addLayout(modeRow);
    auto* powerRow = new QHBoxLayout();
    powerRow->addWidget(new QLabel(tr("Laser Power:"), this));
    powerRow->addWidget(power_);
    powerRow->addWidget(slider_, 1);
    powerRow->addStretch();
    page->addLayout(powerRow);
    page->addStretch();

    connect(modes_, SIGNAL(buttonClicked(int)), this, SLOT(SlotClickRadioButton(int)));
    connect(power_, &QDoubleSpinBox::editingFinished, this, &LaserSetup::ApplyLaserPower);
    connect(slider_, &QSlider::sliderReleased, this, &LaserSetup::ApplyLaserPower);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { power_->setValue(value / 1000.0); });
    syspage::RefreshOnScanSetting(this, {{kLaserGuid, [this] { UpdateLaserSetupUI(); }}});
    if (syspage::Alive<UISignalsAndSlots>()) {
        auto* hub = &UISignalsAndSlots::Instance();
        connect(hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &LaserSetup::UpdateLaserSetupUI);
    }
    UpdateLaserSetupUI();
}

void LaserSetup::ApplyLaserPower() {
    const auto model = Laser();
    if (!model) {
        return;
    }
    // The box shows the model's float power rounded to its decimals: an
    // unedited box equals that, not the float's exact double.
    const double value = power_->value();
    const double step = std::pow(10.0, power_->decimals());
    if (std::llround(value * step) != std::llround(static_cast<double>(model->power) * step)) {
        SendLaser(*model, strobe_->isChecked() ? 1 : 0, value);
    }
}

void LaserSetup::SlotClickRadioButton(int id) {
    if (const auto model = Laser()) {
        SendLaser(*model, id, power_->value());
    }
}

void LaserSetup::UpdateLaserSetupUI() {
    const auto model = Laser();
    if (!model) {
        return;
    }
    {
        const QSignalBlocker blockBox(power_);
        const QSignalBlocker blockSlider(slider_);
        power_->setRange(model->power_min, model->power_max);
        power_->setValue(model->power);
        slider_->setRange(static_cast<int>(model->power_min * 1000.0f),
                          static_cast<int>(model->power_max * 1000.0f));
        slider_->setValue(static_cast<int>(model->power * 1000.0f));
    }
    (model->laser_mode != 0 ? strobe_ : normally_)->setChecked(true);
}

}  // namespace Quorvane::ui
