#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <string>

namespace Quorvane::route {

// A control after whose work the whole sensor system restarts: on a layout
// with assist sensors they are told to reboot, and the control finishes once
// they and the master acknowledged.
class RebootForwardControlBase : public RunTimeControlBase {
protected:
    using RunTimeControlBase::RunTimeControlBase;

    // Under which correlation GUID the reboot goes out.
    enum class ForwardGuid { Control, New };

    // Tells the assist sensors to reboot; a command that cannot be made fails
    // the control with the failure text. Under a new GUID, answers to
    // anything sent before do not count.
    void ForwardReboot(ForwardGuid guid, const std::string& failure);
    // Takes an acknowledgement of the forwarded reboot; the last finishes the
    // control.
    void TakeRebootAnswer(const IStateNotify& notify);
    // Who has not acknowledged the reboot; the control's own wait while no
    // reboot is out.
    std::string DescribeRebootWait(const std::string& ownWait) const;
    // The assist sensors were told to reboot.
    bool RebootForwarded() const { return reboot_forwarded_; }

private:
    ControlAnswerCollector forward_answers_;
    bool reboot_forwarded_ = false;
};

}  // namespace Quorvane::route
