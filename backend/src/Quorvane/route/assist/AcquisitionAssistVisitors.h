#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/assist/AssistWindowTarget.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// What a forwarded acquisition setting changes on an assist sensor: the
// reconstruction module, the camera manager, the batch module and the
// modules' frame rate. Each call throws when its module does not run.
class AcquisitionAssistTarget : public AssistWindowTarget {
public:
    using AdvanceMaterial = ReConstructionLightLineModule::AdvanceMaterial;

    virtual void SetTriggerMode(std::uint32_t mode) = 0;
    virtual void SetPointSpacing(float spacing) = 0;
    virtual void SetTriggerType(std::int32_t type) = 0;
    virtual void SetEncoderResolution(double resolution) = 0;
    virtual void SetScanModel(std::int32_t model, bool imageCollect) = 0;
    virtual void SetCameraScanModelZero(bool zero) = 0;
    virtual void ImgLightLineParseThreadControlLogic() = 0;
    virtual void ChangeCameraCaptureModel() = 0;
    virtual void SetScanAdvanceMaterial(const AdvanceMaterial& material) = 0;
    virtual void SetSampleMethod(std::int32_t method) = 0;
    virtual void SetCollectIntensity(bool collect) = 0;
    virtual void SetMultiExposureActiveIndex(bool active, std::int32_t index) = 0;
    virtual void SetLaserMode(std::uint32_t mode) = 0;
    virtual void SetLaserPower(float power) = 0;
    virtual void NotifyFrameRate(bool allModules, std::uint32_t fps) = 0;
    virtual void SetBatchScanModel(std::uint32_t model) = 0;
    virtual void SetBatchActiveDevice(const std::string& deviceId) = 0;
    virtual void BatchDirtyUpdate() = 0;
    virtual bool SetAlignmentParams(const std::array<double, 6>& params) = 0;
    // Takes single frames in the reconstruction module until one came or
    // the tries ran out.
    virtual void SingleFrames(int tries) = 0;
};

// The target over this sensor's running modules.
std::shared_ptr<AcquisitionAssistTarget> RunningAcquisitionTarget();

// A forwarded acquisition setting carried out in one module, or in the
// reconstruction and then the batch module; reports once, to the control
// that posted it, when its route ends, fails or is dropped.
class AcquisitionAssistVisitor : public IModuleVisitor {
public:
    AcquisitionAssistVisitor(EModuleTyp first, EModuleTyp second, const std::string& notifyName,
                             std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // Works on this target instead of the running modules.
    void UseTarget(std::shared_ptr<AcquisitionAssistTarget> target) { target_ = std::move(target); }
    // The work in one module; a failure's reason, empty when it went through.
    std::string Run(EModuleTyp module, AcquisitionAssistTarget& target);

protected:
    virtual void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) = 0;

    // The JSON text the answer to the main sensor carries.
    std::string extension_;

private:
    void Report(std::string failure);

    EModuleTyp second_;
    const std::string& notify_name_;
    std::string control_id_;
    std::shared_ptr<AcquisitionAssistTarget> target_;
    bool reported_ = false;
};

class ScanTriggerSourceAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanTriggerSourceAssistVekVisitor(std::uint32_t triggerMode, float pointSpace, std::uint32_t fps,
                                      std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    std::uint32_t trigger_mode_;
    float point_space_;
    std::uint32_t fps_;
};

struct AssistScanModelValues {
    std::int32_t scan_model = 0;
    std::uint32_t trigger_mode = 0;
    float point_space = 0.0f;
    std::uint32_t fps = 0;
    AcquisitionAssistTarget::AdvanceMaterial material{};
};

class ScanModelAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanModelAssistVekVisitor(AssistScanModelValues values, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    AssistScanModelValues values_;
};

class SwitchDeviceSourceAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    SwitchDeviceSourceAssistVekVisitor(std::string deviceId, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    std::string device_id_;
};

class ScanUniformAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanUniformAssistVekVisitor(bool uniform, std::uint32_t fps, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    bool uniform_;
    std::uint32_t fps_;
};

class ScanCollectIntensityAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanCollectIntensityAssistVekVisitor(bool collect, std::uint32_t fps, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    bool collect_;
    std::uint32_t fps_;
};

class ScanAdvanceAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanAdvanceAssistVekVisitor(AcquisitionAssistTarget::AdvanceMaterial material, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    AcquisitionAssistTarget::AdvanceMaterial material_;
};

class ScanSolutionAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanSolutionAssistVekVisitor(float solution, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    float solution_;
};

class MultiExposureActiveIndexAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    MultiExposureActiveIndexAssistVekVisitor(bool enable, std::int32_t index, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    bool enable_;
    std::int32_t index_;
};

class LaserSettingAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    LaserSettingAssistVekVisitor(float power, std::uint32_t mode, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    float power_;
    std::uint32_t mode_;
};

// A motion calibration of the main sensor, taken whether or not this
// sensor is enabled.
class MotionCalibrationVekInAssistVisitor : public AcquisitionAssistVisitor {
public:
    MotionCalibrationVekInAssistVisitor(std::int32_t triggerType, float pointSpace, double resolution,
                                        std::uint32_t fps, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    std::int32_t trigger_type_;
    float point_space_;
    double resolution_;
    std::uint32_t fps_;
};

// A transform edited on the main sensor: action 1 applies it on the edited
// sensor (every sensor flushes its cache and reports its range), action 2
// takes a single frame. The answer carries action, own id, range and y offset.
class ScanTransformAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    ScanTransformAssistVekVisitor(std::string ownDeviceId, std::uint8_t action, std::string activeDeviceId,
                                  const std::array<double, 6>& transform, std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    std::string own_device_id_;
    std::uint8_t action_;
    std::string active_device_id_;
    std::array<double, 6> transform_;
};

// Puts the camera to its whole range, sub-sampled or not, with the point
// spacing, and reports the sensor's new area, image size and y offset.
class SubSamplingAssistVekVisitor : public AcquisitionAssistVisitor {
public:
    SubSamplingAssistVekVisitor(std::string ownDeviceId, bool subSampling, double spacing,
                                std::string controlId);

protected:
    void ApplyIn(EModuleTyp module, AcquisitionAssistTarget& target) override;

private:
    std::string own_device_id_;
    bool sub_sampling_;
    double spacing_;
};

}  // namespace Quorvane
