/*
 * Drives a control through its stages: prepare, pause the master, clear the assist caches, clear
 * the synchronisation cache, work, resume the master, restore, end. Each stage posts a visitor or
 * sends a command and returns; UpdateControl takes the answer from the hub and starts the next
 * stage. Pausing, clearing and resuming belong to paused runs, and a direct control has only its
 * work. The run's identifier tells its own notifications from foreign ones, and a growing wait
 * number makes earlier time-outs void.
 */
#include "Quorvane/route/control/CommonControlBase.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/ClearMultiSyncCacheBufferVisitor.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ControlVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/runtime/UUID.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>

namespace Quorvane::route {
namespace {

const char* const kClearAssistCacheBufferGuid = "A7519DBB-6EE0-4757-8975-C7B457CC39BC";

std::atomic<std::int64_t>& WaitTimeoutMs() {
    static std::atomic<std::int64_t> timeout{CommonControlBase::kDefaultWaitTimeout.count()};
    return timeout;
}

// The test hooks; set before controls run, read in the hub.
struct ControlHooks {
    std::mutex mutex;  // guards both members
    CommonControlBase::WaitScheduler scheduler;
    std::function<std::string()> guid_source;
};

ControlHooks& Hooks() {
    static ControlHooks hooks;
    return hooks;
}

// These names complete the sentence "no answer in time from the ..." that OnWaitTimeout reports.
const char* StageName(CommonControlBase::Stage stage) {
    using Stage = CommonControlBase::Stage;
    switch (stage) {
        case Stage::PausingMaster:
            return "master pause";
        case Stage::ClearingAssistCaches:
            return "assist sensors clearing their caches";
        case Stage::ClearingSyncCache:
            return "synchronisation cache clearing";
        case Stage::ResumingMaster:
            return "master resume";
        default:
            return "control";
    }
}

}  // namespace

// Members initialise in the order of their declaration, not of this list. Both flags read the
// record that layout then moves from, so they must stay declared before layout.
CommonControlBase::CommonControlBase(SensorLayoutInfoType layoutRecord, bool runLogicDirectly)
    : is_main_sensor(std::get<0>(layoutRecord)),
      has_assist_sensors(!std::get<3>(layoutRecord).empty()),
      layout(std::move(layoutRecord)),
      run_logic_directly(runLogicDirectly) {}

bool CommonControlBase::MasterExists() {
    auto* settings = RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return false;
    }
    auto lock = settings->Lock();
    // The flag is copied into the return value before the lock goes out of scope.
    return settings->sensor_layout_.master_existed;
}

void CommonControlBase::SetWaitTimeout(std::chrono::milliseconds timeout) {
    WaitTimeoutMs() = timeout.count();
}

std::chrono::milliseconds CommonControlBase::WaitTimeout() {
    return std::chrono::milliseconds(WaitTimeoutMs().load());
}

// Six times the normal wait, so it follows SetWaitTimeout: a wait of 500 ms gives 3 s here.
std::chrono::milliseconds CommonControlBase::ModuleWaitTimeout() {
    return WaitTimeout() * 6;
}

void CommonControlBase::SetWaitScheduler(WaitScheduler scheduler) {
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    Hooks().scheduler = std::move(scheduler);
}

void CommonControlBase::SetGuidSource(std::function<std::string()> source) {
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    Hooks().guid_source = std::move(source);
}

// The hook is copied under the mutex and called after its release. The mutex is not recursive, so
// a hook that sets a hook would otherwise block itself.
std::string CommonControlBase::NewCorrelationGuid() {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(Hooks().mutex);
        source = Hooks().guid_source;
    }
    return source ? source() : utility::UUID::GenerateUUID();
}

// The number is raised first and the notification carries the new one. With wait_id_ at 4 the
// time-out carries 5, and once a later step raises the member to 6 that time-out no longer
// matches.
void CommonControlBase::ScheduleTimeout(std::chrono::milliseconds timeout) {
    ScheduleWaitNotify(timeout,
                       std::make_shared<ControlWaitTimeoutNotify>(control_run_time_guid, ++wait_id_));
}

void CommonControlBase::ScheduleWaitNotify(std::chrono::milliseconds timeout,
                                           std::shared_ptr<IStateNotify> notify) {
    WaitScheduler scheduler;
    {
        std::lock_guard<std::mutex> lock(Hooks().mutex);
        scheduler = Hooks().scheduler;
    }
    if (scheduler) {
        scheduler(timeout, std::move(notify));
    } else {
        NotifyHubAfter(timeout, std::move(notify));
    }
}

// A direct control gets no identifier from VekControl, so its first own wait creates one. An
// existing identifier is kept, because answers already on their way carry it.
void CommonControlBase::StartOwnWait(std::chrono::milliseconds timeout) {
    if (control_run_time_guid.empty()) {
        control_run_time_guid = NewCorrelationGuid();
    }
    own_wait_ = true;
    ScheduleTimeout(timeout);
}

// Unlike StartOwnWait this schedules no time-out, so the awaited work has to report its failures
// too or the control stays in its wait.
void CommonControlBase::AwaitOwnReport() {
    if (control_run_time_guid.empty()) {
        control_run_time_guid = NewCorrelationGuid();
    }
    own_wait_ = true;
    ++wait_id_;  // a time-out still pending from an earlier wait no longer counts
}

// Returns false for a notification that is not this run's work report, leaving it to the caller.
// An empty failure text means success.
bool CommonControlBase::EndOnOwnWorkReport(const IStateNotify& notify, const std::string& name) {
    if (notify.GetNotifyName() != name || stage_ != Stage::Working) {
        return false;
    }
    const auto* done = dynamic_cast<const ControlWorkNotify*>(&notify);
    if (done == nullptr || done->control_id != control_run_time_guid) {
        return false;
    }
    StopOwnWait();
    if (!done->failure.empty()) {
        FailControl(done->failure);
    } else {
        ToFinishControlLogic();
    }
    return true;
}

// The number is raised only if an own wait runs. ToFinishControlLogic calls this before it looks
// at the stage, and a late call during the master's resume must not void the time-out of that
// stage.
void CommonControlBase::StopOwnWait() {
    if (own_wait_) {
        own_wait_ = false;
        ++wait_id_;
    }
}

void CommonControlBase::FailControl(const std::string& reason) {
    // The first failure is the one that gets reported; later ones, and those that come when the
    // control is already ending, are dropped.
    if (!failure_.empty() || stage_ == Stage::Ending) {
        return;
    }
    failure_ = reason;
    spdlog::error("control {}: {}", control_run_time_guid, failure_);
    own_wait_ = false;
    ++wait_id_;
    answers.Stop();
    // A direct control has paused nothing and opened no camera batch, so it can end at once.
    if (run_logic_directly) {
        stage_ = Stage::Ending;
        RequestDestroySelf();
        return;
    }
    if (stage_ == Stage::Restoring) {
        return;  // the restoring step ends the control already
    }
    // Put back what was changed, without waiting for answers again.
    if (master_paused_) {
        master_paused_ = false;
        SendMasterState(1);
    }
    StartRestoring();
}

void CommonControlBase::VekControl() {
    if (run_logic_directly) {
        VekControlLogic();
        return;
    }
    // A further run of the same control (a follow-up step) first puts back
    // what the run before changed, so batches and pauses never nest.
    RestoreChanges();
    // Drawn only after the restoring above, so the resume command and the closing visitor still
    // carry the old run's identifier. From here on late answers to the old run match nothing.
    control_run_time_guid = NewCorrelationGuid();
    failure_.clear();
    answered_ = false;
    camera_batch_open_ = true;
    PostVisitor(std::make_shared<PreControlVisitor>(control_run_time_guid));
    EnterWait(Stage::Preparing);
}

void CommonControlBase::UpdateControl(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    // This is a reference into the notification, so name must not be read once notify has been
    // moved on.
    const std::string& name = notify->GetNotifyName();
    if (run_logic_directly) {
        const auto* timeout = dynamic_cast<const ControlWaitTimeoutNotify*>(notify.get());
        if (name == ControlNotifyName::control_wait_timeout_notify_ && timeout != nullptr) {
            // In a direct run a time-out counts only during an own wait, since no stage of this
            // class is waiting.
            if (IsOwnStep(*timeout) && timeout->wait_id == wait_id_ && own_wait_) {
                OnWaitTimeout(*timeout);
            }
            return;
        }
        UpdateControlLogic(std::move(notify));
        return;
    }
    if (name == ControlNotifyName::pre_control_vek_finish_notify_) {
        const auto* prepared = dynamic_cast<const PreVekFinishStateNotify*>(notify.get());
        // The stage test drops a repeated report, which would otherwise start the pause or the
        // work twice.
        if (prepared != nullptr && IsOwnStep(*prepared) && stage_ == Stage::Preparing) {
            OnPreparationDone(*prepared);
        }
    } else if (name == ControlNotifyName::post_control_vek_finish_notify_) {
        if (IsOwnStep(*notify) && stage_ == Stage::Restoring) {
            stage_ = Stage::Ending;
            RequestDestroySelf();
        }
    } else if (name == ControlNotifyName::control_wait_timeout_notify_) {
        const auto* timeout = dynamic_cast<const ControlWaitTimeoutNotify*>(notify.get());
        if (timeout != nullptr && IsOwnStep(*timeout) && timeout->wait_id == wait_id_) {
            OnWaitTimeout(*timeout);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        // While acknowledgements are due, replies of other backends are consumed here and do not
        // reach the derived control. In the other stages they belong to its work.
        if (AwaitingAcknowledgements()) {
            OnAcknowledgement(*notify);
        } else {
            UpdateControlLogic(std::move(notify));
        }
    } else if (name == CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_) {
        if (IsOwnStep(*notify) && stage_ == Stage::ClearingSyncCache && IsPausedRun()) {
            StartWork();
        }
    } else {
        UpdateControlLogic(std::move(notify));
    }
}

void CommonControlBase::ToFinishControlLogic() {
    StopOwnWait();
    if (run_logic_directly) {
        // A second call is ignored, so a direct control asks for its end once.
        if (stage_ == Stage::Ending) {
            return;
        }
        stage_ = Stage::Ending;
        RequestDestroySelf();
        return;
    }
    if (stage_ != Stage::Working) {
        return;  // already finishing, or failed and restoring
    }
    if (master_paused_) {
        StartMasterResume();
    } else {
        StartRestoring();
    }
}

// The control is not destroyed here, since its own methods are still running. The message carries
// its identity so that the right control is meant.
void CommonControlBase::RequestDestroySelf() {
    NotifyHub(
        std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, ControlIdentity()));
}

// The target gets one answer per run: the result, or the error if a failure was recorded. The flag
// is set before sending, so a second call, for instance after AbandonControl, does nothing.
void CommonControlBase::PreSelfDestory() {
    if (answered_) {
        return;
    }
    answered_ = true;
    if (failure_.empty()) {
        SendResultMsgToTarget();
    } else {
        SendErrorToTarget(failure_);
    }
}

void CommonControlBase::AbandonControl() {
    // Work that has not finished is answered as failed; a control that only
    // restores after its work answers its result.
    const bool unfinished = run_logic_directly
                                ? stage_ != Stage::Ending
                                : stage_ != Stage::Idle && stage_ != Stage::Ending &&
                                      stage_ != Stage::ResumingMaster && stage_ != Stage::Restoring;
    if (unfinished && failure_.empty()) {
        failure_ = "replaced by a newer request before it finished";
        spdlog::warn("control {}: {}", control_run_time_guid, failure_);
    }
    RestoreChanges();
    stage_ = Stage::Ending;
    own_wait_ = false;
    ++wait_id_;
    answers.Stop();
    // Answers directly, without a destroy request and without waiting for the restoring to report.
    PreSelfDestory();
}

void CommonControlBase::RestoreChanges() {
    // Each flag is cleared as its change is undone, so calling this again, or with nothing
    // changed, sends nothing.
    if (master_paused_) {
        master_paused_ = false;
        SendMasterState(1);
    }
    // Closed at the reconstruction at once, ahead of any later preparation.
    if (camera_batch_open_) {
        camera_batch_open_ = false;
        PostVisitor(std::make_shared<PostControlVisitor>(control_run_time_guid, EModuleTyp_ReConstruction));
    }
}

bool CommonControlBase::IsPausedRun() const {
    // All three must agree: with assist sensors and play_state_flag_8 set, a set play_state_flag_2
    // still lets the work start without a pause.
    return has_assist_sensors && play_state_flag_8 && !play_state_flag_2;
}

bool CommonControlBase::IsOwnStep(const IStateNotify& notify) const {
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    // Before the first identifier is drawn nothing counts as own; without the empty test a step
    // with an empty identifier would match.
    return step != nullptr && !control_run_time_guid.empty() && step->control_id == control_run_time_guid;
}

// ClearingSyncCache is left out because a visitor's notification ends it, not a reply of another
// sensor.
bool CommonControlBase::AwaitingAcknowledgements() const {
    return stage_ == Stage::PausingMaster || stage_ == Stage::ClearingAssistCaches ||
           stage_ == Stage::ResumingMaster;
}

void CommonControlBase::OnPreparationDone(const PreVekFinishStateNotify& notify) {
    // Both flags must be stored first, as IsPausedRun decides from them.
    play_state_flag_8 = notify.play_state_flag_8;
    play_state_flag_2 = notify.play_state_flag_2;
    if (IsPausedRun()) {
        StartMasterPause();
    } else {
        StartWork();
    }
}

void CommonControlBase::StartWork() {
    // Must precede VekControlLogic: work that finishes within that call runs into
    // ToFinishControlLogic, which ignores calls outside the Working stage, and the control would
    // never end.
    stage_ = Stage::Working;
    ++wait_id_;
    VekControlLogic();
}

void CommonControlBase::StartMasterPause() {
    // The two flags select whose answers are due: the master's here, the assist sensors' in
    // StartAssistCacheClear. Begin comes before the sending so that a quick answer is already
    // expected.
    answers.Begin(control_run_time_guid, layout, false, true);
    master_paused_ = true;
    SendMasterState(0);
    // A layout without a master has nobody to answer.
    if (answers.Complete()) {
        answers.Stop();
        StartAssistCacheClear();
        return;
    }
    EnterWait(Stage::PausingMaster);
}

void CommonControlBase::StartAssistCacheClear() {
    answers.Begin(control_run_time_guid, layout, true, false);
    command::ClearAssistCacheBufferCmd clear(kClearAssistCacheBufferGuid);
    clear.run_time_guid = control_run_time_guid;
    // This stamp came with an answer taken by OnAcknowledgement, which is why the caches are
    // cleared only after the pause.
    clear.master_time_stamp = master_time_stamp;
    answers.Send(CommandToText(clear));
    if (answers.Complete()) {
        answers.Stop();
        StartSyncCacheClear();
        return;
    }
    EnterWait(Stage::ClearingAssistCaches);
}

void CommonControlBase::StartSyncCacheClear() {
    PostVisitor(std::make_shared<ClearMultiSyncCacheBufferVisitor>(control_run_time_guid, master_time_stamp));
    EnterWait(Stage::ClearingSyncCache);
}

void CommonControlBase::StartMasterResume() {
    // Cleared up front because the resume goes out here; a time-out in this stage then does not
    // send it a second time.
    master_paused_ = false;
    answers.Begin(control_run_time_guid, layout, false, true);
    SendMasterState(1);
    if (answers.Complete()) {
        answers.Stop();
        StartRestoring();
        return;
    }
    EnterWait(Stage::ResumingMaster);
}

void CommonControlBase::StartRestoring() {
    // The visitor posted next closes the batch in all modules, so RestoreChanges must not close it
    // again.
    camera_batch_open_ = false;
    PostVisitor(std::make_shared<PostControlVisitor>(control_run_time_guid));
    EnterWait(Stage::Restoring);
}

// State 0 pauses the master and 1 lets it run again.
void CommonControlBase::SendMasterState(std::uint32_t state) {
    command::MasterSetMasterStateCmd master;
    master.run_time_guid = control_run_time_guid;
    master.master_state = state;
    answers.Send(CommandToText(master));
}

void CommonControlBase::EnterWait(Stage stage) {
    stage_ = stage;
    // From now on a time-out belongs to the stage and not to a wait of the derived control;
    // OnWaitTimeout tells them apart by this flag.
    own_wait_ = false;
    if (stage == Stage::Preparing || stage == Stage::ClearingSyncCache || stage == Stage::Restoring) {
        // Their visitors report a drop themselves; nothing else can lose them.
        ++wait_id_;
        return;
    }
    ScheduleTimeout(WaitTimeout());
}

void CommonControlBase::OnAcknowledgement(const IStateNotify& notify) {
    const std::optional<ControlAnswer> answer = answers.Take(notify);
    if (!answer) {
        return;
    }
    if (answer->master_time_stamp) {
        master_time_stamp = *answer->master_time_stamp;
    }
    if (!answers.Complete()) {
        return;
    }
    // Stopped before the next stage starts, since that stage may begin a new collection on the
    // same object.
    answers.Stop();
    switch (stage_) {
        case Stage::PausingMaster:
            StartAssistCacheClear();
            break;
        case Stage::ClearingAssistCaches:
            StartSyncCacheClear();
            break;
        case Stage::ResumingMaster:
            StartRestoring();
            break;
        default:
            break;
    }
}

void CommonControlBase::OnWaitTimeout(const ControlWaitTimeoutNotify&) {
    if (own_wait_) {
        FailControl("no answer in time from " + DescribeOwnWait());
        return;
    }
    const Stage expired = stage_;
    // Has to be read before the Stop below ends the collection. If sensor A stays silent while
    // caches are cleared, the text could end in "clearing their caches (A)".
    const std::string silent = answers.Silent();
    failure_ = std::string("no answer in time from the ") + StageName(expired) +
               (silent.empty() ? std::string() : " (" + silent + ")");
    answers.Stop();
    spdlog::error("control {}: {}", control_run_time_guid, failure_);
    // Put back what was changed, without waiting for answers again.
    if (master_paused_) {
        // False already when the resume itself timed out, so only the restoring follows. The
        // recorded failure then makes the answer an error although the work was done.
        master_paused_ = false;
        SendMasterState(1);
    }
    StartRestoring();
}

}  // namespace Quorvane::route
