#pragma once

#include "Quorvane/route/control/CommonControlBase.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class Command;
}

namespace route {

// A control serving one desktop request: it keeps the command and the
// request's run-time GUID and answers the desktop program when it ends.
class IStateControlForFrontend : public CommonControlBase {
public:
    using CommonControlBase::CommonControlBase;

    // Takes the request; a follow-up request of the same control replaces
    // the earlier one.
    virtual void InitCmd(std::shared_ptr<command::Command> cmd);
    void SendResultMsgToTarget() override { SendResultMsgToFrontend(); }
    void SendErrorToTarget(const std::string& reason) override;
    virtual void SendResultMsgToFrontend() = 0;

    const std::shared_ptr<command::Command>& GetCommand() const { return command; }

protected:
    std::shared_ptr<command::Command> command;
    std::string request_run_time_guid;
};

// Base of most desktop-request controls: always with preparation and
// restoring steps.
class RunTimeControlBase : public IStateControlForFrontend {
public:
    explicit RunTimeControlBase(SensorLayoutInfoType layoutRecord)
        : IStateControlForFrontend(std::move(layoutRecord), false) {}
};

}  // namespace route
}  // namespace Quorvane
