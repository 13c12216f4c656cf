#pragma once

#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace command {
class VekCommand;
}

namespace route {

// Carries out one of the desktop program's tool edits on the current job: the
// edit command runs its own steps in the logic and core modules, the reply is
// the command with its results, and the current frame's tools run again. No
// preparation step, no sensor layout work. Commands that are not tool edits
// are refused with an error reply and run nothing.
class ToolModifyControl final : public IStateControlForFrontend {
public:
    ToolModifyControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    // A newer request does not cut a running edit short: the edit's answer and
    // frame re-run follow its command through the modules.
    void AbandonControl() override;

protected:
    std::string DescribeOwnWait() const override { return "the tool edit in the logic and core modules"; }

private:
    std::shared_ptr<command::VekCommand> edit_;
    bool running_ = false;
};

}  // namespace route
}  // namespace Quorvane
