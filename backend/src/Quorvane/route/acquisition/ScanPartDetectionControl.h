#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/acquisition/ScanPointCloudGenControl.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The part-detection setting went through the modules: the frame rate and
// trigger distance that follow, or why it was not applied.
class ScanPartDetectionVekNotify : public SettingStepNotify {
public:
    ScanPartDetectionVekNotify(std::string name, std::string controlId);

    double module_fps = 0.0;
    std::uint64_t trigger_distance = 0;
};

// Applies a part-detection setting: core (model, agreement with the
// generation mode and uniform spacing, trigger values), reconstruction
// (trigger spacing, frame rate), point-cloud generation (generator), then
// reports.
class PartDetectionVekVisitor : public route::SettingWalkVisitor {
public:
    PartDetectionVekVisitor(std::string serializedParameter, std::string controlId);

    EModuleTyp GetNexVekModule() override;

    // Whether part detection runs: without uniform spacing exactly when
    // parts cut the clouds (mode 0); with it as asked, but always in mode 0.
    static bool ReconciledEnable(bool requested, bool uniformSpacing, std::int32_t generationMode);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::string serialized_parameter_;
    bool master_trigger_ = false;
    setting::PartDetectionSetting part_detection_ = setting::DefaultPartDetectionSetting();
    setting::TriggerSourceSetting trigger_;
    std::uint64_t trigger_distance_ = 0;
    std::uint8_t core_entries_ = 0;
    double module_fps_ = 0.0;
};

// Answers with the part-detection model and the models linked to it.
class SendScanPartDetectionResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanPartDetectionResultToFrontend(std::shared_ptr<command::ScanPartDetectionCmd> request,
                                          std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of how the point-cloud generator cuts parts, applied in this
// sensor's modules; on a main sensor with assist sensors the trigger
// distance then goes to the master and the frame rate to every assist
// sensor, whose answers it waits for.
class ScanPartDetectionControl final : public ForwardedSettingControl {
public:
    explicit ScanPartDetectionControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string part_detection_notify_name_;

private:
    void Forward(const SettingStepNotify& applied) override;

    std::shared_ptr<command::ScanPartDetectionCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
