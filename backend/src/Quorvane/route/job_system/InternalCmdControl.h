#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class VekCommand;
}

// The internal command's core step is over; ran is false when its hook did
// not run (dropped on its way, or the hook failed).
class InternalCmdVekFinishNotify : public ControlStepNotify {
public:
    InternalCmdVekFinishNotify(std::string controlId, bool hookRan);
    bool ran;
};

// Calls an internal command's core hook once, in the core module.
class InternalCmdVekVisitor : public IModuleVisitor {
public:
    InternalCmdVekVisitor(std::shared_ptr<command::VekCommand> command, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Report(bool ran);

    std::shared_ptr<command::VekCommand> command_;
    std::string control_id_;
    bool reported_ = false;
};

namespace route {

// Runs an executable command sent with the internal group in the core module
// only, by its core hook, and sends no reply; when the core step is over the
// control removes itself.
class InternalCmdControl final : public IStateControlForFrontend {
public:
    InternalCmdControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override {}

    static const std::string internal_cmd_vek_finish_notify;

protected:
    std::string DescribeOwnWait() const override { return "the internal command in the core module"; }
};

}  // namespace route
}  // namespace Quorvane
