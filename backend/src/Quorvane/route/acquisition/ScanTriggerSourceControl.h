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

// What the camera and the master take for a trigger setting.
struct TriggerDerivedValues {
    std::uint64_t delay = 0;
    std::uint64_t reverse_distance = 0;
    bool door_control = false;
};

// The trigger setting reached the modules; carries what was applied, or why
// it was not.
class TriggerSourceVekNotify : public SettingStepNotify {
public:
    TriggerSourceVekNotify(std::string name, std::string controlId);

    TriggerDerivedValues derived;
    std::int32_t delay_mode = 0;
    std::int32_t reverse_mode = 0;
    std::uint64_t trigger_spacing = 0;
    std::int32_t trigger_mode = 0;
    double frame_rate = 0.0;
    float point_space = 0.0f;
};

// Applies a new trigger setting: core (model, refusal, settings),
// reconstruction (camera), point-cloud generation, batch (external-signal
// debugging, report).
class ScanTriggerSourceStateToGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    ScanTriggerSourceStateToGlobalVekVisitor(std::string serializedParameter, bool hasAssistSensors,
                                             std::string controlId);

    // The camera values of a trigger record, for a motion-calibration step in
    // mm per count (0 reads as 0.001); none with the reason in `failure` when
    // the step or the result is no usable number.
    static std::optional<TriggerDerivedValues> Derive(const setting::TriggerSourceSetting& record,
                                                      double calibrationStep, bool forcedDoor,
                                                      std::string& failure);
    // Whether the scan and point-cloud configuration allows a trigger mode.
    static bool ModeAllowed(std::int32_t scanMode, const setting::SurfaceGenSetting& surface,
                            std::int32_t triggerMode);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    void ApplyInBatch() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override { return "the trigger setting did not reach the modules"; }

private:
    std::string serialized_parameter_;
    bool has_assist_sensors_ = false;
    setting::TriggerSourceSetting record_;
    setting::SurfaceGenSetting surface_;
    setting::PartDetectionSetting part_detection_ = setting::DefaultPartDetectionSetting();
    double calibration_step_ = 0.0;
    std::uint64_t scan_trigger_spacing_ = 0;
    double frame_rate_ = 0.0;
    bool forced_door_ = false;
    bool refused_ = false;
    TriggerDerivedValues derived_;
};

// Answers the desktop program with the models related to the trigger model.
class SendScanTriggerSourceStateVekResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanTriggerSourceStateVekResultToFrontend(std::shared_ptr<command::ScanTriggerSourceCmd> request,
                                                  std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of the trigger source: applied in this sensor's modules, then on a
// main sensor with assist sensors forwarded to them and, per trigger mode, to
// the master, whose answers it waits for.
class ScanTriggerSourceControl final : public ForwardedSettingControl {
public:
    explicit ScanTriggerSourceControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string scan_trigger_source_vek_finished_notify_;
    static const std::string scan_trigger_source_state_notify_name_;

protected:
    void Forward(const SettingStepNotify& applied) override;
    // Any sensor with assist sensors hands the trigger setting on.
    bool ForwardsSetting(const SettingStepNotify& applied) const override {
        return has_assist_sensors && applied.GetNotifyName() == scan_trigger_source_state_notify_name_;
    }
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::ScanTriggerSourceCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
