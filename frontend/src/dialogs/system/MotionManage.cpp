#include "dialogs/system/MotionManage.h"

#include "command/PlayJobCommands.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/global/GlobalMotionCalibrationParameterModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "shell/UISignalsAndSlots.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvane::ui {

namespace {

using GlobalModel = GlobalMotionCalibrationParameterModel;
using JobModel = scan::MotionCalibrationModel;

constexpr int kRotationalGeneration = 3;
constexpr int kSurfaceScanMode = 2;

std::shared_ptr<GlobalModel> Global() {
    return syspage::GlobalModelOf<GlobalModel>(MotionManage::kGlobalMotionGuid);
}
std::shared_ptr<JobModel> Job() {
    return syspage::ModelOf<JobModel>(MotionManage::kJobMotionGuid);
}

RibbonButton* MakeButton(const QString& text, QWidget* parent) {
    return new RibbonButton(QString(), text, text, false, Qt::ToolButtonTextUnderIcon, parent);
}

// The model in force: the global one while it says so, else the job's (maybe absent).
struct Target {
    std::shared_ptr<GlobalModel> global;
    std::shared_ptr<JobModel> job;
    bool UsesGlobal() const { return global && global->global_setting; }
    bool Exists() const { return UsesGlobal() || job; }
};

Target FindTarget() {
    Target target;
    target.global = Global();
    if (!target.UsesGlobal()) {
        target.job = Job();
    }
    return target;
}

}  // namespace

MotionManage::MotionManage(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(10);

    auto* motion = new QRibbonGroupBox(this);
    motion->setTitle(tr("Motion"));
    auto* motionGrid = new QGridLayout(motion);
    motionGrid->setContentsMargins(10, 10, 10, 10);
    reference_ = new DisableScrollComboBox(motion);
    reference_->addItem(tr("Fixed"));
    reference_->addItem(tr("Dynamic"));
    motionGrid->addWidget(new QLabel(tr("Referance:"), motion), 0, 0);
    motionGrid->addWidget(reference_, 0, 1);
    for (int column = 0; column < 3; ++column) {
        motionGrid->setColumnStretch(column, 1);
    }
    page->addWidget(motion);

    auto* encoder = new QRibbonGroupBox(this);
    encoder->setTitle(tr("Encoder"));
    auto* encoderColumn = new QVBoxLayout(encoder);
    encoderColumn->setContentsMargins(0, 0, 0, 0);
    auto* encoderGrid = new QGridLayout();
    encoderGrid->setContentsMargins(10, 10, 10, 10);
    resolution_ = new RibbonDoubleSpinBox(encoder);
    resolution_->setDecimals(8);
    unit_ = new QLabel("mm/tick", encoder);
    encoderGrid->addWidget(new QLabel(tr("Resolution:"), encoder), 0, 0);
    encoderGrid->addWidget(resolution_, 0, 1);
    encoderGrid->addWidget(unit_, 0, 2);
    pulse_count_ = new QLineEdit(encoder);
    pulse_count_->setReadOnly(true);
    pulse_count_->setAlignment(Qt::AlignRight);
    query_ = MakeButton(tr("Query"), encoder);
    reset_ = MakeButton(tr("Reset"), encoder);
    auto* helpButton = new QToolButton(encoder);
    helpButton->setIcon(QIcon(":/window/Window/help.png"));
    auto* pulseButtons = new QHBoxLayout();
    pulseButtons->addWidget(query_);
    pulseButtons->addWidget(reset_);
    pulseButtons->addWidget(helpButton);
    encoderGrid->addWidget(new QLabel(tr("Pulse Count:"), encoder), 1, 0);
    encoderGrid->addWidget(pulse_count_, 1, 1);
    encoderGrid->addLayout(pulseButtons, 1, 2);
    for (int column = 0; column < 3; ++column) {
        encoderGrid->setColumnStretch(column, 1);
    }
    encoderColumn->addLayout(encoderGrid);
    frequency_row_ = new QWidget(encoder);
    auto* frequencyLayout = new QHBoxLayout(frequency_row_);
    frequency_ = new RibbonSpinBox(frequency_row_);
    frequency_->setReadOnly(true);
    frequency_->setRange(INT32_MIN, INT32_MAX);
    frequency_query_ = MakeButton(tr("Query"), frequency_row_);
    frequency_query_->setFixedWidth(50);
    frequencyLayout->addWidget(new QLabel(tr("Encoder Frequency:"), frequency_row_));
    frequencyLayout->addWidget(frequency_, 1);
    frequencyLayout->addWidget(new QLabel("KHz", frequency_row_));
    frequencyLayout->addWidget(frequency_query_);
    frequency_row_->hide();
    encoderColumn->addWidget(frequency_row_);
    page->addWidget(encoder);

    auto* speedGroup = new QRibbonGroupBox(this);
    speedGroup->setTitle(tr("Speed"));
    auto* speedGrid = new QGridLayout(speedGroup);
    speedGrid->setContentsMargins(10, 10, 10, 10);
    speed_ = new RibbonDoubleSpinBox(speedGroup);
    speedGrid->addWidget(new QLabel(tr("Travel Speed:"), speedGroup), 0, 0);
    speedGrid->addWidget(speed_, 0, 1);
    speedGrid->addWidget(new QLabel("mm/s", speedGroup), 0, 2);
    page->addWidget(speedGroup);
    page->addStretch();

    help_ = new QSexyToolTip(this);
    auto* helpContent = new QWidget(help_);
    auto* helpLayout = new QVBoxLayout(helpContent);
    auto* browser = new QTextBrowser(helpContent);
    browser->setFont(QFont("Microsoft YaHei", 11, QFont::Normal));
    browser->setMinimumSize(300, 150);
    const QStringList lines = {
        tr("Function description: In the case of known motion distance, the number of encoder output pulses "
           "is "
           "obtained to assist the user to calculate the resolution of the encoder.\t\t\t\t\t\tUse steps : "),
        tr("1. Trigger source select encoder"),
        tr("2. Play the sensor"),
        tr("3. Click Reset"),
        tr("4. Movement distance of operating motion platform L(mm)"),
        tr("5. Click Query to obtain the number of pulses N"),
        tr("6. Encoder resolution = L/N")};
    QStringList wrapped;
    for (const QString& line : lines) {
        wrapped << tr("<font color = #FFFFFF>%1</font>").arg(line);
    }
    browser->setHtml(wrapped.join("<br/>"));
    helpLayout->addWidget(browser);
    help_->SetContentWidget(helpContent);
    help_->AttachToButton(helpButton);

    connect(reference_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MotionManage::OnReferenceChanged);
    connect(resolution_, &QDoubleSpinBox::editingFinished, this, &MotionManage::OnResolutionEdited);
    connect(speed_, &QDoubleSpinBox::editingFinished, this, &MotionManage::OnSpeedEdited);
    connect(frequency_query_, &QToolButton::clicked, this, &MotionManage::OnFrequencyQuery);
    connect(query_, &QToolButton::clicked, this, [this] { OnPulseCounter(true); });
    connect(reset_, &QToolButton::clicked, this, [this] { OnPulseCounter(false); });

    syspage::RefreshOnScanSetting(this, {{kJobMotionGuid, [this] { UpdateMotionManageUI(); }}});
    if (syspage::Alive<UISignalsAndSlots>()) {
        auto* hub = &UISignalsAndSlots::Instance();
        connect(hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &MotionManage::UpdateMotionManageUI);
        connect(hub, &UISignalsAndSlots::UpdatePointGenType, this, &MotionManage::SetResolutionUnit);
        connect(hub, &UISignalsAndSlots::MotionPulseCount, this,
                [this](uint64_t pulse) { pulse_count_->setText(QString::number(pulse)); });
    }
    UpdateMotionManageUI();
    const auto generation =
        syspage::ModelOf<scan::PointCloudGenParameterModel>(scanpanel::kPointCloudGenGuid);
    const auto mode = syspage::ModelOf<scan::ScanModelParameterModel>(scanpanel::kScanModeGuid);
    SetResolutionUnit(generation && mode && generation->generation_type == kRotationalGeneration &&
                      mode->scan_mode == kSurfaceScanMode);
}

QString MotionManage::UnitText() const {
    return unit_->text();
}

void MotionManage::SetResolutionUnit(bool degrees) {
    unit_->setText(degrees ? "°/tick" : "mm/tick");
}

void MotionManage::ShowEncoderFrequency() {
    frequency_row_->show();
}

void MotionManage::UpdateMotionManageUI() {
    const auto fill = [this](int reference, double resolutionMin, double resolutionMax, double resolution,
                             int frequency, double speedMin, double speedMax, double speed) {
        const QSignalBlocker blockReference(reference_);
        const QSignalBlocker blockResolution(resolution_);
        const QSignalBlocker blockSpeed(speed_);
        reference_->setCurrentIndex(reference);
        resolution_->setRange(resolutionMin, resolutionMax);
        resolution_->setValue(resolution);
        frequency_->setValue(frequency);
        speed_->setRange(speedMin, speedMax);
        speed_->setValue(speed);
    };
    const auto global = Global();
    if (global && global->global_setting) {
        fill(0, global->resolution_min, global->resolution_max, global->resolution, global->encoder_frequency,
             global->travel_speed_min, global->travel_speed_max, global->travel_speed);
        return;
    }
    if (const auto job = Job()) {
        fill(1, job->resolution_min, job->resolution_max, job->resolution, job->encoder_info, job->speed_min,
             job->speed_max, job->speed);
    }
}

void MotionManage::OnReferenceChanged(int index) {
    const auto global = Global();
    if (!global) {
        return;
    }
    if (global->CanSendToBackend()) {
        global->modify_type = 3;
        global->global_setting = index == 0;
        global->SendModelToBackend(nullptr);
        return;
    }
    const QSignalBlocker block(reference_);
    reference_->setCurrentIndex(global->global_setting ? 0 : 1);
}

namespace {

// An edit of one field of model: sent beyond the tolerance while the channel
// is free; refused, the box shows the model's value again.
template <class M>
void ApplyEdit(M& model, double M::*field, QDoubleSpinBox* box, double tolerance, std::int8_t type,
               bool global) {
    if (!model.CanSendToBackend()) {
        const QSignalBlocker block(box);
        box->setValue(model.*field);
        return;
    }
    const double value = box->value();
    if (std::abs(value - model.*field) > tolerance) {
        model.modify_type = type;
        model.*field = value;
        model.global_setting = global;
        model.SendModelToBackend(nullptr);
    }
}

}  // namespace

void MotionManage::OnResolutionEdited() {
    const Target target = FindTarget();
    const bool global = reference_->currentIndex() == 0;
    if (target.UsesGlobal()) {
        ApplyEdit(*target.global, &GlobalModel::resolution, resolution_, kResolutionTolerance, 0, global);
    } else if (target.job) {
        ApplyEdit(*target.job, &JobModel::resolution, resolution_, kResolutionTolerance, 0, global);
    }
}

void MotionManage::OnSpeedEdited() {
    const Target target = FindTarget();
    const bool global = reference_->currentIndex() == 0;
    if (target.UsesGlobal()) {
        ApplyEdit(*target.global, &GlobalModel::travel_speed, speed_, kSpeedTolerance, 1, global);
    } else if (target.job) {
        ApplyEdit(*target.job, &JobModel::speed, speed_, kSpeedTolerance, 1, global);
    }
}

void MotionManage::OnFrequencyQuery() {
    const Target target = FindTarget();
    const bool global = reference_->currentIndex() == 0;
    if (target.UsesGlobal()) {
        if (target.global->CanSendToBackend()) {
            target.global->modify_type = 2;
            target.global->global_setting = global;
            target.global->SendModelToBackend(nullptr);
        }
    } else if (target.job && target.job->CanSendToBackend()) {
        target.job->modify_type = 2;
        target.job->global_setting = global;
        target.job->SendModelToBackend(nullptr);
    }
}

void MotionManage::OnPulseCounter(bool query) {
    const Target target = FindTarget();
    // Without a model in force there is no calibration to send, and the
    // command's reference flag would switch the sensor's calibration over.
    if (!target.Exists() || !syspage::ChannelIdle()) {
        return;
    }
    auto command = syspage::MakeCommand<command::MotionCalibrationCmd>();
    if (!command) {
        return;
    }
    command->SetModifyType(4);
    command->SetGlobalSetting(reference_->currentIndex() == 0);
    if (target.UsesGlobal()) {
        command->SetResolution(target.global->resolution);
        command->SetSpeed(target.global->travel_speed);
    } else {
        command->SetResolution(target.job->resolution);
        command->SetSpeed(target.job->speed);
    }
    command->SetCalibratePulseCount(query);
    command->SetResetPulseCount(!query);
    syspage::Send(command);
}

}  // namespace Quorvane::ui
