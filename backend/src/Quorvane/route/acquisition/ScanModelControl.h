#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The scan mode reached the modules; what was applied, or why not.
class ScanModelVekNotify : public SettingStepNotify {
public:
    ScanModelVekNotify(std::string name, std::string controlId);

    std::uint64_t trigger_space = 0;
    std::int32_t scan_model = 0;
    std::int32_t trigger_source = 0;
    float point_space = 0.0f;
    double module_fps = 0.0;
    std::uint64_t reverse_distance = 0;
    std::int32_t reverse_mode = 0;
    bool door_control = false;
    std::int32_t applied_trigger_source = 0;
    std::int32_t spot_width_min = 0;
    std::int32_t spot_selection = 0;
    std::int32_t spot_width_max = 0;
    std::int32_t spot_threshold = 0;
    std::int32_t material_type = 0;
};

// The camera trigger values a scan mode brings along.
struct ScanModeTriggerValues {
    bool door_control = false;
    std::uint64_t reverse_distance = 0;
    // Trigger source, reverse mode and door reach the camera (time and encoder only).
    bool programs_trigger = false;
};

// Applies a new scan mode: core (model, settings, trigger corrections),
// reconstruction (camera and line parsing), synchronisation, point-cloud
// generation, batch (report).
class ScanModelGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanModelGlobalVekVisitor(std::shared_ptr<std::string> parameter, std::string controlId);

    // The door and reverse travel (counts) of a trigger record for a
    // motion-calibration step in mm per count (0 reads as 0.001); none with
    // the reason when the step or the travel is no usable number.
    static std::optional<ScanModeTriggerValues> Derive(const setting::TriggerSourceSetting& record,
                                                       double calibrationStep, bool surfaceExternalTrigger,
                                                       std::string& failure);
    // The trigger source surface mode keeps with the point-cloud generation.
    static std::int32_t SurfaceTriggerSource(const setting::SurfaceGenSetting& surface, std::int32_t source);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInSynchronisation() override;
    void ApplyInPointCloudGen() override;
    void ApplyInBatch() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override { return "the scan mode did not reach every module"; }

private:
    std::int32_t previous_scan_model_ = -1;
    std::int32_t new_scan_model_ = 1;
    bool full_image_ = false;
    std::shared_ptr<std::string> parameter_;
    std::uint64_t trigger_space_ = 0;
    double module_fps_ = 0.0;
    setting::AdvanceMaterialSettingRecord advance_material_;
    setting::TriggerSourceSetting trigger_record_;
    double motion_calibration_step_ = 0.0;
    bool surface_external_trigger_ = false;
    bool master_trigger_ = false;
    ScanModeTriggerValues applied_;
};

// Answers the desktop program with the scan-mode model, the models that
// depend on it and the profile display switches.
class SendScanModelResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanModelResultToFrontend(std::shared_ptr<command::ScanModelCmd> request,
                                  std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;

private:
    std::string scan_mode_text_;
    std::string show_setting_text_;
};

namespace route {

// The profile display switches as the replies of the scan settings carry
// them; empty while the desktop program's project is not held.
std::string ProfileShowSettingText();

// The batch module's share of a scan-mode change: its scan mode and the
// processing pattern that follows from it. Runs in the batch module.
void SetBatchScanMode(std::int32_t scanMode);

// A change of the scan mode (video, profile, surface): applied in this
// sensor's modules, then on a main sensor with assist sensors forwarded to
// them and its trigger part to the master, whose answers it waits for.
class ScanModelControl final : public ForwardedSettingControl {
public:
    explicit ScanModelControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_model_notify_name_;

protected:
    void Forward(const SettingStepNotify& applied) override;
    // Any sensor with assist sensors hands the scan mode on.
    // A change the sensor did not take is answered like any other, with the
    // settings as they now stand, and is not handed on.
    std::string ReportedFailure(const SettingStepNotify& /*applied*/) const override { return {}; }
    bool ForwardsSetting(const SettingStepNotify& applied) const override {
        return has_assist_sensors && applied.failure.empty();
    }
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::ScanModelCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
