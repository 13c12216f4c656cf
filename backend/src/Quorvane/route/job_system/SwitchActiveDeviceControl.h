#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Makes the device the one whose settings the desktop program edits and
// sees: the scan parameters' current device and the display in core, the
// image source in batch.
class SwitchActiveDeviceVekVisitor : public IModuleVisitor {
public:
    SwitchActiveDeviceVekVisitor(std::string targetDeviceId, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override { Report("the device switch did not reach the core and batch modules"); }

    const std::string target_device_id;

private:
    void SwitchInCore();
    void Report(const std::string& failure);

    std::string control_id_;
    bool reported_ = false;
};

// Answers with the active device's per-device models and the display.
class SwitchActiveDeviceResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    SwitchActiveDeviceResultToFrontend(std::shared_ptr<command::Command> request,
                                       std::string requestRunTimeGuid);

    // The models the reply carries, in their order.
    static const std::vector<std::string>& ReplyModelGuids();

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// The desktop program's choice of the device of a layout it works on: this
// sensor or one of its assist sensors, which follow the switch.
class SwitchActiveDeviceControl final : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string switch_active_device_vek_notify_;

protected:
    std::string DescribeOwnWait() const override;

private:
    bool IsLayoutDevice(const std::string& deviceId) const;
    void OnSwitched();

    ControlAnswerCollector forward_acks_;
    std::string target_device_id_;
};

}  // namespace route
}  // namespace Quorvane
