#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The laser setting applied in the modules, with the edited device's values.
class LaserSettingVekNotify : public SettingStepNotify {
public:
    LaserSettingVekNotify(std::string name, std::string controlId);

    bool handled_locally = false;
    std::uint32_t laser_mode = 0;
    float laser_power = 0.0f;
    // The edited device, the one whose laser the values are.
    std::string device_id;
};

// Applies a new laser setting: core (model, settings, the edited device's
// mode and power), reconstruction (this sensor's laser, when it is the
// edited device).
class LaserSetupToGlobalVekVisitor : public route::SettingWalkVisitor {
public:
    LaserSetupToGlobalVekVisitor(std::shared_ptr<command::LaserSetupCmd> request, std::string controlId);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::shared_ptr<command::LaserSetupCmd> request_;
    std::uint32_t laser_mode_ = 0;
    float laser_power_ = 0.0f;
    std::string device_id_;
};

// Answers with the laser model and the models linked to it.
class SendLaserSetupVekResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SendLaserSetupVekResultToFrontend(std::shared_ptr<command::LaserSetupCmd> request,
                                      std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// A change of the laser mode and power: applied in this sensor's modules,
// then on a sensor with assist sensors handed to every one of them under a
// fresh correlation GUID; all their answers end the request.
class LaserSetupControl final : public ForwardedSettingControl {
public:
    explicit LaserSetupControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string laser_setup_notify_name_;

protected:
    void Forward(const SettingStepNotify& applied) override;
    // A sensor with assist sensors hands on what it did not handle alone.
    bool ForwardsSetting(const SettingStepNotify& applied) const override;
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::LaserSetupCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
