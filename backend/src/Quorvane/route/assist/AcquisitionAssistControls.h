#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <string>

namespace Quorvane::route {

// The finish notices of the acquisition settings' assist controls. The names
// are opaque texts matched whole, not identifiers to be parsed.
struct AcquisitionAssistNotifyNames {
    static const std::string trigger_source_;
    static const std::string scan_model_;
    static const std::string switch_device_;
    static const std::string uniform_;
    static const std::string intensity_;
    static const std::string advance_;
    static const std::string solution_;
    static const std::string multi_exposure_;
    static const std::string point_cloud_gen_;
    static const std::string part_detection_;
    static const std::string laser_;
    static const std::string sub_sampling_;
    static const std::string motion_calibration_;
    static const std::string transform_;
};

// Each control below carries out, on this assist sensor, one acquisition
// setting its main sensor forwarded, and answers the main sensor once.

class ScanTriggerSourceControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanTriggerSourceControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class ScanModelControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanModelControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class SwitchDeviceControlUsedInAssist final : public AssistControlBase {
public:
    explicit SwitchDeviceControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class ScanUniformControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanUniformControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class ScanIntensityControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanIntensityControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// Taken only by the sensor the command names.
class ScanAdvanceControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanAdvanceControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class ScanSolutionControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanSolutionControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// Taken only by the sensor the command names.
class MultiExposureActiveIndexControlUsedInAssist final : public AssistControlBase {
public:
    explicit MultiExposureActiveIndexControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// Only the frame rate follows; told on the hub, without a visitor.
class ScanPointCloudGenControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanPointCloudGenControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class ScanPartDetectionControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanPartDetectionControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

class LaserSetupControlUsedInAssist final : public AssistControlBase {
public:
    explicit LaserSetupControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// The motion calibration of the main sensor, on every assist sensor.
class MotionCalibrationControlUsedInAssist final : public AssistControlBase {
public:
    explicit MotionCalibrationControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// A transform edited on the main sensor; the answer carries this sensor's
// range and y offset.
class ScanTransformControlUsedInAssist final : public AssistControlBase {
public:
    explicit ScanTransformControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

// Sub-sampling and point spacing on this sensor; the answer carries the
// sensor's new area, image size and y offset.
class SubSamplingControlUsedInAssist final : public AssistControlBase {
public:
    explicit SubSamplingControlUsedInAssist(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
