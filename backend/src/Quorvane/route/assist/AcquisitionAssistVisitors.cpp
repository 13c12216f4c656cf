#include "Quorvane/route/assist/AcquisitionAssistVisitors.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/route/assist/AcquisitionAssistControls.h"
#include "Quorvane/route/assist/RunningReconstructionCamera.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/AssistControlBase.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <exception>
#include <stdexcept>

namespace Quorvane {
namespace {

using Controls = route::AcquisitionAssistNotifyNames;
using route::RequireRunningModule;

class RunningModulesTarget final : public RunningReconstructionCamera<AcquisitionAssistTarget> {
public:
    void SetTriggerMode(std::uint32_t mode) override {
        // The module keeps the mode signed; a mode beyond 31 bits wraps as the conversion does.
        Recon().SetTriggerSource(static_cast<std::int32_t>(mode));
    }
    void SetPointSpacing(float spacing) override { Recon().SetTriggerDistance(spacing); }
    void SetTriggerType(std::int32_t type) override { Recon().SetTriggerSource(type); }
    void SetEncoderResolution(double resolution) override { Recon().SetEncoderResolution(resolution); }
    void SetScanModel(std::int32_t model, bool imageCollect) override {
        Recon().SetScanMode(model);
        Recon().SetImageMode(imageCollect);
    }
    void SetCameraScanModelZero(bool zero) override {
        RequireRunningModule<CamearManager>("camera").image_collect_.store(zero, std::memory_order_seq_cst);
    }
    void ImgLightLineParseThreadControlLogic() override { Recon().ImgLightLineParseThreadControlLogic(); }
    void ChangeCameraCaptureModel() override { Recon().ChangeCameraCaptureModel(); }
    void SetScanAdvanceMaterial(const AdvanceMaterial& material) override {
        Recon().SetScanAdvanceMaterial(material);
    }
    void SetSampleMethod(std::int32_t method) override { Recon().SetSampleMethod(method); }
    void SetCollectIntensity(bool collect) override { Recon().SetCollectIntensity(collect); }
    void SetScanSolution(double step) override { Recon().SetScanSolution(step); }
    void SetMultiExposureActiveIndex(bool active, std::int32_t index) override {
        Recon().SetMultiExposureActiveIndex(active, index);
    }
    void SetLaserMode(std::uint32_t mode) override { Recon().SetLaserMode(mode); }
    void SetLaserPower(float power) override { Recon().SetLaserPower(power); }
    void NotifyFrameRate(bool allModules, std::uint32_t fps) override {
        FPSUtlity::NotifyModuleFpsWithFps(allModules, fps);
    }
    void SetBatchScanModel(std::uint32_t model) override { Batch().SetScanModel(model); }
    void SetBatchActiveDevice(const std::string& deviceId) override { Batch().SetImageSource(deviceId); }
    void BatchDirtyUpdate() override { Batch().DirtyUpdate(); }
    Rectangle FullRangeWindow() override {
        return route::CameraWindowOf(Manager().GetFactoryMeasuringArea());
    }
    bool SetCameraImageMode(ImageMode mode, const Rectangle& window) override {
        return Recon().SetCameraImageMode(mode, window);
    }
    void SetFpgaParam() override { Recon().SetFpgaParam(); }
    std::array<double, 8> CurrentMeasure() override { return Manager().current_measuring_area_; }
    double SensorsYOffset() override { return Manager().alignment_y_extent_; }
    std::pair<std::int32_t, std::int32_t> CameraImageSize() override { return Recon().GetCameraImageSize(); }
    bool SetAlignmentParams(const std::array<double, 6>& params) override {
        return Manager().SetAlignmentParms(params);
    }
    void SingleFrames(int tries) override { route::RunReconstructionSingleFrames(tries); }

private:
    static BatchCmdModule& Batch() { return RequireRunningModule<BatchCmdModule>("batch"); }
};

}  // namespace

std::shared_ptr<AcquisitionAssistTarget> RunningAcquisitionTarget() {
    return std::make_shared<RunningModulesTarget>();
}

AcquisitionAssistVisitor::AcquisitionAssistVisitor(EModuleTyp first, EModuleTyp second,
                                                   const std::string& notifyName, std::string controlId)
    : IModuleVisitor(first), second_(second), notify_name_(notifyName), control_id_(std::move(controlId)) {}

void AcquisitionAssistVisitor::PreUpdate() {
    if (reported_ || (cur_module_ != init_module_ && cur_module_ != second_) ||
        cur_module_ == EModuleTyp_None) {
        return;
    }
    std::string failure;
    try {
        if (!target_) {
            target_ = RunningAcquisitionTarget();
        }
        failure = Run(cur_module_, *target_);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    const bool last = second_ == EModuleTyp_None || cur_module_ == second_;
    if (!failure.empty() || last) {
        Report(std::move(failure));
    }
}

std::string AcquisitionAssistVisitor::Run(EModuleTyp module, AcquisitionAssistTarget& target) {
    try {
        ApplyIn(module, target);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

EModuleTyp AcquisitionAssistVisitor::GetNexVekModule() {
    return !reported_ && cur_module_ == init_module_ ? second_ : EModuleTyp_None;
}

void AcquisitionAssistVisitor::OnDropped() {
    Report("the forwarded setting did not reach the modules of this sensor");
}

void AcquisitionAssistVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<AssistStepNotify>(notify_name_, control_id_, std::move(failure),
                                                        failure.empty() ? extension_ : std::string()));
}

ScanTriggerSourceAssistVekVisitor::ScanTriggerSourceAssistVekVisitor(std::uint32_t triggerMode,
                                                                     float pointSpace, std::uint32_t fps,
                                                                     std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::trigger_source_,
                               std::move(controlId)),
      trigger_mode_(triggerMode),
      point_space_(pointSpace),
      fps_(fps) {}

void ScanTriggerSourceAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    if (target.SensorEnabled()) {
        target.SetPointSpacing(point_space_);
        target.SetTriggerMode(trigger_mode_);
    }
    target.NotifyFrameRate(true, fps_);
}

ScanModelAssistVekVisitor::ScanModelAssistVekVisitor(AssistScanModelValues values, std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_BatchCmd, Controls::scan_model_,
                               std::move(controlId)),
      values_(values) {}

void ScanModelAssistVekVisitor::ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) {
    if (module == EModuleTyp_BatchCmd) {
        target.SetBatchScanModel(static_cast<std::uint32_t>(values_.scan_model));
        target.BatchDirtyUpdate();
        return;
    }
    const bool imageCollect = values_.scan_model == 0;
    AssistCaptureGuard captureOff(target, AssistCaptureGuard::Start::CaptureOff);
    target.SetScanModel(values_.scan_model, imageCollect);
    target.SetCameraScanModelZero(imageCollect);
    target.ImgLightLineParseThreadControlLogic();
    captureOff.BeginBatch();
    target.ChangeCameraCaptureModel();
    target.SetTriggerMode(values_.trigger_mode);
    target.SetPointSpacing(values_.point_space);
    target.SetScanAdvanceMaterial(values_.material);
    target.NotifyFrameRate(true, values_.fps);
    captureOff.EndBatch();
    target.ClearCacheBuffer();
}

SwitchDeviceSourceAssistVekVisitor::SwitchDeviceSourceAssistVekVisitor(std::string deviceId,
                                                                       std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_BatchCmd, EModuleTyp_None, Controls::switch_device_,
                               std::move(controlId)),
      device_id_(std::move(deviceId)) {}

void SwitchDeviceSourceAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    target.SetBatchActiveDevice(device_id_);
    target.BatchDirtyUpdate();
}

ScanUniformAssistVekVisitor::ScanUniformAssistVekVisitor(bool uniform, std::uint32_t fps,
                                                         std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::uniform_,
                               std::move(controlId)),
      uniform_(uniform),
      fps_(fps) {}

void ScanUniformAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    if (target.SensorEnabled()) {
        target.SetSampleMethod(uniform_ ? 1 : 0);
    }
    target.NotifyFrameRate(true, fps_);
}

ScanCollectIntensityAssistVekVisitor::ScanCollectIntensityAssistVekVisitor(bool collect, std::uint32_t fps,
                                                                           std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::intensity_,
                               std::move(controlId)),
      collect_(collect),
      fps_(fps) {}

void ScanCollectIntensityAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    if (target.SensorEnabled()) {
        target.SetCollectIntensity(collect_);
    }
    target.NotifyFrameRate(true, fps_);
}

ScanAdvanceAssistVekVisitor::ScanAdvanceAssistVekVisitor(AcquisitionAssistTarget::AdvanceMaterial material,
                                                         std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::advance_,
                               std::move(controlId)),
      material_(material) {}

void ScanAdvanceAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    target.SetScanAdvanceMaterial(material_);
}

ScanSolutionAssistVekVisitor::ScanSolutionAssistVekVisitor(float solution, std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::solution_,
                               std::move(controlId)),
      solution_(solution) {}

void ScanSolutionAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    if (target.SensorEnabled()) {
        target.SetScanSolution(static_cast<double>(solution_));
    }
}

MultiExposureActiveIndexAssistVekVisitor::MultiExposureActiveIndexAssistVekVisitor(bool enable,
                                                                                   std::int32_t index,
                                                                                   std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::multi_exposure_,
                               std::move(controlId)),
      enable_(enable),
      index_(index) {}

void MultiExposureActiveIndexAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    AssistCaptureGuard captureOff(target, AssistCaptureGuard::Start::CaptureOff);
    captureOff.BeginBatch();
    target.SetMultiExposureActiveIndex(enable_, index_);
    captureOff.EndBatch();
}

LaserSettingAssistVekVisitor::LaserSettingAssistVekVisitor(float power, std::uint32_t mode,
                                                           std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::laser_,
                               std::move(controlId)),
      power_(power),
      mode_(mode) {}

void LaserSettingAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    target.SetLaserMode(mode_);
    target.SetLaserPower(power_);
}

MotionCalibrationVekInAssistVisitor::MotionCalibrationVekInAssistVisitor(std::int32_t triggerType,
                                                                         float pointSpace, double resolution,
                                                                         std::uint32_t fps,
                                                                         std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::motion_calibration_,
                               std::move(controlId)),
      trigger_type_(triggerType),
      point_space_(pointSpace),
      resolution_(resolution),
      fps_(fps) {}

void MotionCalibrationVekInAssistVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    {
        AssistCaptureGuard captureOff(target, AssistCaptureGuard::Start::CaptureOff);
        target.SetTriggerType(trigger_type_);
        target.SetPointSpacing(point_space_);
        target.SetEncoderResolution(resolution_);
        target.ClearCacheBuffer();
    }
    target.NotifyFrameRate(true, fps_);
}

ScanTransformAssistVekVisitor::ScanTransformAssistVekVisitor(std::string ownDeviceId, std::uint8_t action,
                                                             std::string activeDeviceId,
                                                             const std::array<double, 6>& transform,
                                                             std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::transform_,
                               std::move(controlId)),
      own_device_id_(std::move(ownDeviceId)),
      action_(action),
      active_device_id_(std::move(activeDeviceId)),
      transform_(transform) {}

void ScanTransformAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    namespace Keys = route::AssistAnswerKeys;
    constexpr std::uint8_t kApply = 1;
    constexpr std::uint8_t kSingleFrame = 2;
    constexpr int kSingleFrameTries = 20;
    std::array<double, 8> measure{};
    double yOffset = 0.0;
    const bool enabled = target.SensorEnabled();
    if (enabled && action_ == kApply) {
        AssistCaptureGuard captureOff(target, AssistCaptureGuard::Start::CaptureOff);
        captureOff.BeginBatch();
        if (own_device_id_ == active_device_id_) {
            if (!target.SetAlignmentParams(transform_)) {
                throw std::runtime_error("sensor " + own_device_id_ +
                                         " refused the transform; it keeps the old one");
            }
            target.SetFpgaParam();
        }
        target.ClearCacheBuffer();
        captureOff.EndBatch();
        measure = target.CurrentMeasure();
        yOffset = target.SensorsYOffset();
    } else if (enabled && action_ == kSingleFrame) {
        target.SingleFrames(kSingleFrameTries);
        target.EnableDataCapture();
    }
    Json::Value answer(Json::objectValue);
    answer[Keys::kActionType] = static_cast<Json::Int>(action_);
    answer[Keys::kCurDeviceId] = own_device_id_;
    answer[Keys::kCurrentMeasure] = Json::Value(Json::arrayValue);
    for (double value : measure) {
        answer[Keys::kCurrentMeasure].append(value);
    }
    answer[Keys::kYOffset] = yOffset;
    // Without it the zeros above would read as a measurement: the sensor is
    // switched off or the step is unknown.
    answer[Keys::kVekResult] = enabled && (action_ == kApply || action_ == kSingleFrame);
    extension_ = utility::JsonToStdString(answer);
}

SubSamplingAssistVekVisitor::SubSamplingAssistVekVisitor(std::string ownDeviceId, bool subSampling,
                                                         double spacing, std::string controlId)
    : AcquisitionAssistVisitor(EModuleTyp_ReConstruction, EModuleTyp_None, Controls::sub_sampling_,
                               std::move(controlId)),
      own_device_id_(std::move(ownDeviceId)),
      sub_sampling_(subSampling),
      spacing_(spacing) {}

void SubSamplingAssistVekVisitor::ApplyIn(EModuleTyp, AcquisitionAssistTarget& target) {
    namespace Keys = route::AssistAnswerKeys;
    AssistWindowReading reading;
    const bool enabled = target.SensorEnabled();
    if (enabled) {
        reading = TakeCameraWindow(target, own_device_id_, [&] {
            target.SetScanSolution(spacing_);
            const auto mode = sub_sampling_ ? ReConstructionLightLineModule::SubSampledImage
                                            : ReConstructionLightLineModule::RoiImage;
            RequireCameraImageMode(target, own_device_id_, mode, target.FullRangeWindow());
        });
    }
    Json::Value answer(Json::objectValue);
    Json::Value& area = answer[Keys::kSensorCurMeasure];
    area[Keys::kSensorId] = own_device_id_;
    area[Keys::kCurMeasureValue] = Json::Value(Json::arrayValue);
    for (double value : reading.measure) {
        area[Keys::kCurMeasureValue].append(value);
    }
    Json::Value& image = answer[Keys::kSensorCurImgSize];
    image[Keys::kSensorId] = own_device_id_;
    image[Keys::kCurImgWidth] = static_cast<Json::UInt>(reading.image_size.first);
    image[Keys::kCurImgHeight] = static_cast<Json::UInt>(reading.image_size.second);
    answer[Keys::kSensorsYOffset] = reading.y_offset;
    // Without it the zeros above would read as a measurement: the camera was left alone.
    answer[Keys::kVekResult] = enabled;
    extension_ = utility::JsonToStdString(answer);
}

}  // namespace Quorvane
