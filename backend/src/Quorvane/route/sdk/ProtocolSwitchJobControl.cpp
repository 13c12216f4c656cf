/*
 * Switches the job by the controller's index, then hands over to the job synchronisation of the
 * base class. switching_ marks the first phase: while it is set the control waits for the core's
 * switch report, afterwards other notifications drive the synchronisation.
 */
#include "Quorvane/route/sdk/ProtocolSwitchJobControl.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "Quorvane/route/control/JobIndexSwitchVisitor.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane::route {

ProtocolSwitchJobControl::ProtocolSwitchJobControl(SensorLayoutInfoType layout)
    : JobSyncControl<IStateControlForProtocol>(std::move(layout), false) {}

void ProtocolSwitchJobControl::VekControlLogic() {
    if (dynamic_cast<const ProtocolSwitchJobControlInfo*>(protocol_control_info.get()) == nullptr) {
        FailControl("the job switch started without its request");
        return;
    }
    ChangeJob();
}

// The cast result is used untested, so this relies on VekControlLogic having checked the record's
// class first.
void ProtocolSwitchJobControl::ChangeJob() {
    const auto* request = dynamic_cast<const ProtocolSwitchJobControlInfo*>(protocol_control_info.get());
    PostVisitor(std::make_shared<JobIndexSwitchVisitor>(request->job_index, true));
    // Set before the wait begins, because DescribeOwnWait picks its text by this flag.
    switching_ = true;
    AwaitOwnReport();
}

void ProtocolSwitchJobControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    if (notify->GetNotifyName() == CommonNotifyName::switch_job_vek_finish_notify_) {
        // A repeated switch report finds the flag cleared and is dropped, so one switch starts
        // SyncJob once.
        if (switching_) {
            // An index no job has leaves the job as it was; it is followed all the same.
            switching_ = false;
            SyncJob();
        }
        return;
    }
    TakeJobSyncNotify(*notify);
}

std::string ProtocolSwitchJobControl::DescribeOwnWait() const {
    return switching_ ? "the job switch in the core module" : DescribeJobSyncWait();
}

}  // namespace Quorvane::route
