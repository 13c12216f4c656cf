#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/assist/ForwardedSenderCheck.h"
#include "Quorvane/route/states/IActorState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane {
class IStateControl;
namespace command {
class Command;
}

namespace route {

// Turns requests into controls at run time, one control at a time: a desktop
// request selects its control by the command's group (and GUID), a command
// forwarded by the main sensor selects an assist control, and every other
// notification goes to the current control. On a main sensor the run-time
// container holds it; elsewhere it is the hub's run-time state. A request
// that makes no control is answered with an error at once.
class RunTimeState : public ProcessExternalRequestNotifyState {
public:
    explicit RunTimeState(SensorLayoutInfoType layoutRecord);
    ~RunTimeState() override;

    void InitState() override;
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
    bool IsNotifyNeedDisableLogic(std::shared_ptr<IStateNotify> notify) override;

    void AssistSensorParseCommand(std::shared_ptr<command::Command> cmd);

    const std::shared_ptr<IStateControl>& CurrentControl() const { return current_control; }
    // Forwarded commands dropped because another backend sent them.
    std::uint64_t DroppedForwardedCommands() const { return forwarded_sender.Dropped(); }

private:
    void DispatchFrontendRequest(const std::string& text);
    bool ContinueCurrentControl(const std::shared_ptr<command::Command>& cmd);
    void UnpackForwardedCommands(const std::string& text);
    void UnpackForwardedCommand(const Json::Value& value);
    void CheckRunTimeSynchronisation(const std::string& text);
    void OnControlReset(const IStateNotify& notify);
    // Installs the control; a control it replaces puts back what it changed
    // and answers before the new one starts.
    void InstallControl(std::shared_ptr<IStateControl> control);

    SensorLayoutInfoType layout;
    ForwardedSenderCheck forwarded_sender;
    std::string device_id;
    std::shared_ptr<IStateControl> current_control;
};

}  // namespace route
}  // namespace Quorvane
