#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/IStateControlForProtocol.h"
#include "Quorvane/route/control/JobSyncExchange.h"

#include <string>

namespace Quorvane::route {

// A control that changes the current job and then has it followed: scanning
// stops first where the change asks for it; afterwards, with assist sensors,
// their job settings go out and their range, image size and y offset come
// back and are stored, every module takes the job over and, where the frame
// rates must follow, the master and the assists take the scan speed; then
// the control finishes. The follow-up is the same for the desktop
// program's controls and a protocol client's job switch (the two bases).
template <class Base>
class JobSyncControl : public Base {
protected:
    using Base::Base;

    // Stops scanning (it stays stopped after the change); ChangeJob follows
    // once the modules report the stop under this control's correlation GUID,
    // so a replaced control's stop starts nothing.
    void StopScanThenChangeJob();
    // The control's own change of the current job.
    virtual void ChangeJob() = 0;
    // Starts the follow-up once the job changed.
    void SyncJob();
    // Handles a notification of the follow-up; false when it is none of its.
    bool TakeJobSyncNotify(const IStateNotify& notify);
    // What the scan stop or the follow-up waits for; empty while neither runs.
    std::string DescribeJobSyncWait() const;
    // Ends the control, with or without the follow-up.
    void FinishJobSync();

private:
    enum class Step {
        Idle,
        StoppingScan,
        AssistProject,
        AssistExchange,
        StoringAssistData,
        SyncingModules,
        FrameRateExchange
    };

    void Await(Step step);
    void OnScanStopped(const IStateNotify& notify);
    void SyncModules(bool withAssists);
    void StartAssistExchange(const IStateNotify& notify);
    void StartFrameRateExchange(const IStateNotify& notify);
    void OnExchangeComplete();

    Step step_ = Step::Idle;
    JobSyncExchange exchange_;
};

extern template class JobSyncControl<RunTimeControlBase>;
extern template class JobSyncControl<IStateControlForProtocol>;
using JobSyncControlBase = JobSyncControl<RunTimeControlBase>;

}  // namespace Quorvane::route
