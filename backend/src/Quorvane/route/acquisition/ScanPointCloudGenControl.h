#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The point-cloud setting went through the modules: the trigger values that
// follow from it, or why it was not applied.
class ScanPointCloudGenVekNotify : public SettingStepNotify {
public:
    ScanPointCloudGenVekNotify(std::string name, std::string controlId);

    std::uint64_t trigger_distance = 0;
    double module_fps = 0.0;
    std::uint64_t reverse_distance = 0;
    std::int32_t trace_mode = 0;
    bool door_control = false;
    // The trigger combination was refused: no trigger values, nothing to hand on.
    bool refused = false;
};

// What the camera takes for a point-cloud setting.
struct PointCloudTriggerValues {
    bool door_control = false;
    std::uint64_t reverse_distance = 0;
};

// Applies a point-cloud generation setting: core (model, refusals, agreement
// with trigger, uniform spacing and motion calibration), reconstruction
// (camera trigger), point-cloud generation (generator), then reports.
class PointCloudGenVekVisitor : public route::SettingWalkVisitor {
public:
    PointCloudGenVekVisitor(std::string serializedParameter, std::string controlId);

    // The door and reverse travel of a trigger record: the reverse setting
    // times 4 over the motion resolution (0 reads as 0.001); none with the
    // reason when the resolution or the result is no usable number.
    static std::optional<PointCloudTriggerValues> Derive(const setting::TriggerSourceSetting& record,
                                                         double motionResolution, bool externalTrigger,
                                                         std::string& failure);
    // The motion resolution of a rotary cloud: 360 over the divisor; none
    // when the divisor is not a positive number.
    static std::optional<double> RotaryResolution(double divisor);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::string serialized_parameter_;
    bool master_trigger_ = false;
    setting::SurfaceGenSetting surface_;
    setting::PartDetectionSetting part_detection_ = setting::DefaultPartDetectionSetting();
    setting::TriggerSourceSetting trigger_;
    double module_fps_ = 0.0;
    std::uint64_t trigger_distance_ = 0;
    bool external_trigger_ = false;
    double motion_resolution_ = 0.0;
    bool refused_ = false;
    PointCloudTriggerValues derived_;
};

// Answers with the point-cloud model, the models linked to it and the global
// motion calibration.
class SendScanPointCloudGenResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendScanPointCloudGenResultToFrontend(std::shared_ptr<command::ScanPointCloudGenCmd> request,
                                          std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// Hands a point-cloud setting to the other sensors under a fresh GUID: the
// master's commands (masterText of that GUID, when the layout has a master)
// and the frame rate to every assist sensor, and starts counting their
// answers. False with the reason when nothing could be sent.
// The master's text goes first unless assistFirst is set.
bool ForwardCloudSetting(ControlAnswerCollector& answers, const SensorLayoutInfoType& layout,
                         const std::string& assistCommandGuid, double moduleFps,
                         const std::function<std::string(const std::string& guid)>& masterText,
                         std::string& failure, bool assistFirst = false);

// A change of how point clouds are cut from the profile stream, applied in
// this sensor's modules; on a main sensor with assist sensors the trigger
// values then go to the master and the frame rate to every assist sensor,
// whose answers it waits for.
class ScanPointCloudGenControl final : public ForwardedSettingControl {
public:
    explicit ScanPointCloudGenControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string point_cloud_gen_vek_notify_;

private:
    void Forward(const SettingStepNotify& step) override;
    // A refused combination is answered with the settings as they now stand.
    bool ForwardsSetting(const SettingStepNotify& applied) const override {
        const auto* cloud = dynamic_cast<const ScanPointCloudGenVekNotify*>(&applied);
        return ForwardedSettingControl::ForwardsSetting(applied) && (cloud == nullptr || !cloud->refused);
    }

    std::shared_ptr<command::ScanPointCloudGenCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
