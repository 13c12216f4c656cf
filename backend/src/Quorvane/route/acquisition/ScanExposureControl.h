#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane {

// The exposure reached the modules. Under the plain name on a sensor
// without assist sensors; under the name that asks the control to forward
// it, filled with the values the master and the assist sensors take.
// Carries the control's correlation GUID.
class ScanExposureVekNotify : public SettingStepNotify {
public:
    ScanExposureVekNotify(std::string name, std::string controlId);

    std::string active_device_id;
    std::vector<std::uint64_t> exposure_times;
    bool multi_exposure = false;
    std::int32_t active_exposure_index = -1;
    std::uint64_t trigger_spacing = 0;
    double frame_rate = 0.0;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> master_groups;
    std::uint64_t frame_distance = 0;
    std::uint32_t gain = 0;
};

// Applies a new exposure setting: core (the model, the core settings and the
// values that follow), reconstruction (camera and light-line search),
// point-cloud generation (trigger source and exposure count, then report).
class ScanExposureGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanExposureGlobalVekVisitor(std::shared_ptr<command::ScanExposureCmd> request, bool hasOtherDevices,
                                 std::string controlId);

    // The exposure list of a device's exposure record; corrects the record's
    // selected slot (and enables slot 0 when no slot is). Exposed for tests.
    struct ExposureList {
        std::vector<std::uint64_t> times;  // ascending in multi-exposure
        bool multi_exposure = false;
        std::int32_t active_index = 0;
    };
    static ExposureList CollectExposures(setting::ExposureSettingRecord& record);

    bool has_other_devices = false;
    bool active_device_is_this_sensor = false;
    std::string active_device_id;
    ExposureList exposures;
    std::int32_t intensity_index = 0;
    std::uint64_t trigger_spacing = 0;
    double frame_rate = 0.0;
    std::uint32_t gain = 0;
    setting::HdrSettingRecord hdr;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> master_groups;
    std::uint64_t frame_distance = 0;
    setting::TriggerSourceSetting trigger_source;

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::shared_ptr<command::ScanExposureCmd> request_;
};

// Answers the desktop program with the exposure, trigger-source and HDR
// models of the current job.
class SendScanExposureResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanExposureResultToFrontend(std::shared_ptr<command::ScanExposureCmd> request,
                                     std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of exposure: applied in the modules of this sensor, then on a
// main sensor with assist sensors forwarded to them and the trigger part to
// the master, whose answers it waits for.
class ScanExposureControl final : public ForwardedSettingControl {
public:
    explicit ScanExposureControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_exposure_vek_finished_notify_;
    static const std::string scan_exposure_need_master_and_assist_vek_notify_;

protected:
    void Forward(const SettingStepNotify& step) override;
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::ScanExposureCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
