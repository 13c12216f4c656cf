#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/IStateControl.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {
class PreVekFinishStateNotify;
class ControlWaitTimeoutNotify;

namespace route {

// The common machinery of main-sensor controls: a preparation step in the
// modules before the control's own work and a restoring step after it, and,
// on a main sensor with assist sensors whose synchronised run is live, the
// master paused and every sensor's caches cleared before the work and the
// master resumed after it. A wait for the master or assist sensors, or for
// module work that can be lost without a report, ends after its time-out
// with an error answer and what was changed put back. Runs only in the
// hub's handlers.
class CommonControlBase : public IStateControl {
public:
    CommonControlBase(SensorLayoutInfoType layout, bool runLogicDirectly);

    void VekControl() override;
    void UpdateControl(std::shared_ptr<IStateNotify> notify) override;
    void RequestDestroySelf() override;
    // Answers the requester once: the control's result, or the error that
    // ended the request.
    void PreSelfDestory() override;
    void AbandonControl() override;

    // The control's own work, and its handling of the notifications the base
    // does not consume.
    virtual void VekControlLogic() = 0;
    virtual void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) = 0;
    virtual void SendResultMsgToTarget() = 0;
    // The answer when the request failed.
    virtual void SendErrorToTarget(const std::string& reason) = 0;
    // Called by the control when its work is done.
    virtual void ToFinishControlLogic();

    // How long any one wait lasts; configurable so that tests need not wait
    // for the real value.
    static constexpr std::chrono::milliseconds kDefaultWaitTimeout{5000};
    static void SetWaitTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds WaitTimeout();
    // A wait for work in this sensor's modules, whose frame loops may run
    // slowly while the camera restarts: a multiple of WaitTimeout().
    static std::chrono::milliseconds ModuleWaitTimeout();

    enum class Stage {
        Idle,
        Preparing,
        PausingMaster,
        ClearingAssistCaches,
        ClearingSyncCache,
        Working,
        ResumingMaster,
        Restoring,
        Ending,
    };
    Stage GetStage() const { return stage_; }
    const std::string& GetFailure() const { return failure_; }
    // The GUID this run's master and assist commands and step reports carry.
    const std::string& GetCorrelationGuid() const { return control_run_time_guid; }

    // A master only answers when the layout has one.
    static bool MasterExists();

    // Test hooks, reset by passing an empty function: what delivers a wait's
    // time-out notification (the hub's delayed send), and where correlation
    // GUIDs come from (random UUIDs).
    using WaitScheduler = std::function<void(std::chrono::milliseconds, std::shared_ptr<IStateNotify>)>;
    static void SetWaitScheduler(WaitScheduler scheduler);
    static void SetGuidSource(std::function<std::string()> source);
    static std::string NewCorrelationGuid();
    // Delivers the notification to the hub after the timeout, through the
    // scheduler above when one is set.
    static void ScheduleWaitNotify(std::chrono::milliseconds timeout, std::shared_ptr<IStateNotify> notify);

protected:
    // The control's own waits (for its visitors, the master or the assist
    // sensors) end like the base's: after the time-out the request fails
    // with an error that says what stayed silent, and what was changed is
    // put back. A new wait replaces the one before.
    void StartOwnWait(std::chrono::milliseconds timeout = WaitTimeout());
    // Waits for the control's own visitor with no time-out: one whose every
    // branch, throw and drop reports.
    void AwaitOwnReport();
    void StopOwnWait();
    // What the control's own wait is for, named in its time-out error.
    virtual std::string DescribeOwnWait() const { return "the work in the modules"; }
    // Ends the control on the report of its own work (a ControlWorkNotify of
    // that name under this run's GUID): with the report's failure, or as
    // finished. False, nothing done, for any other notification.
    bool EndOnOwnWorkReport(const IStateNotify& notify, const std::string& name);
    // The control stops the sensor for good: the master paused before its
    // work is not resumed after it.
    void LeaveMasterStopped() { master_paused_ = false; }
    // Ends the request with an error answer once what was changed is put back;
    // only the first failure counts.
    void FailControl(const std::string& reason);

    bool is_main_sensor;
    bool has_assist_sensors;
    // Identifies this run's exchanges with the master, the assist sensors and
    // the modules; new at every VekControl.
    std::string control_run_time_guid;
    SensorLayoutInfoType layout;
    bool play_state_flag_8 = false;
    bool play_state_flag_2 = false;
    // The master's and the assist sensors' answers to the pause, cache-clear
    // and resume commands.
    ControlAnswerCollector answers;
    std::uint64_t master_time_stamp = 0;
    bool run_logic_directly;

private:
    bool IsPausedRun() const;
    bool IsOwnStep(const IStateNotify& notify) const;
    bool AwaitingAcknowledgements() const;
    void OnPreparationDone(const PreVekFinishStateNotify& notify);
    void OnAcknowledgement(const IStateNotify& notify);
    void OnWaitTimeout(const ControlWaitTimeoutNotify& notify);
    void StartWork();
    void StartMasterPause();
    void StartAssistCacheClear();
    void StartSyncCacheClear();
    void StartMasterResume();
    void StartRestoring();
    // Resumes a paused master and closes an open camera batch without
    // waiting for either.
    void RestoreChanges();
    void SendMasterState(std::uint32_t state);
    void EnterWait(Stage stage);
    void ScheduleTimeout(std::chrono::milliseconds timeout);

    Stage stage_ = Stage::Idle;
    std::uint64_t wait_id_ = 0;
    // The preparation opened a camera batch that no restoring step closed yet.
    bool camera_batch_open_ = false;
    // The master was told to pause and not yet to resume.
    bool master_paused_ = false;
    // The running wait is the control's own (StartOwnWait).
    bool own_wait_ = false;
    std::string failure_;
    bool answered_ = false;
};

}  // namespace route
}  // namespace Quorvane
