#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// Applies a new HDR setting: core (model, settings, the HDR record and the
// single exposure time of the edited device, scan speed), reconstruction
// (camera sensing mode, knee and ratios, one exposure, multiple exposure off,
// trigger spacing when alone), point-cloud generation (one exposure).
class HDRVekVisitor : public route::SettingWalkVisitor {
public:
    HDRVekVisitor(std::shared_ptr<command::ScanHDRCmd> request, bool hasOtherDevices, std::string controlId);

    // What the camera takes of an HDR record: the knee position's low byte
    // and the knee value modulo 65536; the ratios as fractions.
    struct CameraHdr {
        bool enabled = false;
        std::uint32_t knee_position = 0;
        std::uint16_t knee_value = 0;
        double ratio1 = 0.0, ratio2 = 0.0, ratio3 = 0.0;
    };
    static CameraHdr CameraValues(const setting::HdrSettingRecord& record);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::shared_ptr<command::ScanHDRCmd> request_;
    bool has_other_devices_ = false;
    setting::HdrSettingRecord hdr_;
    std::vector<std::uint64_t> exposure_times_;
    std::uint64_t trigger_spacing_ = 0;
    double frame_rate_ = 0.0;
};

// Answers with the HDR model and the exposure and trigger models linked to it.
class ScanHDRCmdVekResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    ScanHDRCmdVekResultToFrontend(std::shared_ptr<command::ScanHDRCmd> request,
                                  std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of the HDR setting, applied in this sensor's modules. The setting
// concerns the edited device's camera only and is not forwarded; with assist
// sensors the control still ends after its own work, so that a master paused
// for it is resumed.
class HDRControl final : public RunTimeControlBase {
public:
    explicit HDRControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string hdr_setting_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the modules applying the HDR setting"; }

private:
    std::shared_ptr<command::ScanHDRCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
