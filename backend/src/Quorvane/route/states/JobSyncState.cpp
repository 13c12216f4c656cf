/*
 * Walks the hub from the opened project to run time as a chain of short steps. A step posts a
 * visitor, a notification or a command and returns; the notification that reports its result
 * enters through ProcessStateNotify and starts the next step. One timer serves all waits, and
 * waiting_ says what it currently stands for, so both have to change together. The scan settings
 * and the frame rate go out in two exchanges that share the acknowledgement table and the run-time
 * guid, while two flags tell which one is open. When a wait times out, the step that was due next
 * is started anyway.
 */
#include "Quorvane/route/states/JobSyncState.h"

#include <spdlog/spdlog.h>
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/CommonControlBase.h"
#include "Quorvane/route/control/DesktopClientGuard.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/states/SyncInitInfoVisitors.h"
#include "common/runtime/UUID.h"

#include <cmath>
#include <limits>

namespace Quorvane::route {
namespace {

const char* const kJobSyncStateHandShakeGuid = "63EC74E3-0206-4FE0-89C0-6C14007EEF54";
const char* const kScanAllParamsSyncForAssistGuid = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";
const char* const kAssistSensorFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";
const char* const kExceptAcceleratedSensorRecoverGuid = "858024C2-7D6D-4588-86BB-AB8EDE23D6D5";
const char* const kRecoverControlClass = "ExceptAcceleratedSensorRecoverControl";
constexpr std::int32_t kRecoverGroup = 49;
constexpr std::uint8_t kAssistSensor = 1;

// The frame rate the assist sensors take: the next whole number, saturated
// to what the command carries; none for a rate that is not a number.
std::uint64_t WholeFrameRate(double rate) {
    // Infinity also ends here and gives 0, not the saturated maximum.
    if (!std::isfinite(rate) || rate <= 0.0) {
        return 0;
    }
    // This is 2^64, which a double holds exactly, while the largest 64-bit integer, one less, it
    // does not. Converting a value from this limit upwards would be undefined, so the comparison
    // has to come before the cast.
    const double limit = std::ldexp(1.0, 64);
    // A rate of 49.2 becomes 50, and 50.0 stays 50.
    const double whole = std::ceil(rate);
    return whole >= limit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(whole);
}

}  // namespace

// The other members read layout_ and not the parameter, which has been moved from by then; this
// relies on layout_ being declared first. The list of assists is taken as it stands, even if it
// names this sensor; OpenExchange leaves that id out.
JobSyncState::JobSyncState(SensorLayoutInfoType layout)
    : layout_(std::move(layout)),
      main_sensor_(std::get<0>(layout_)),
      has_assist_sensors_(!std::get<3>(layout_).empty()),
      own_id_(std::get<1>(layout_)) {
    for (const auto& [assistId, assist] : std::get<3>(layout_)) {
        assist_ids_.push_back(assistId);
    }
}

JobSyncState::~JobSyncState() = default;

// Only a main sensor starts a wait here. Another sensor announces the state and then leaves
// project events and finished initial data without a next step.
void JobSyncState::VekState() {
    utility::Module<ActorManagerModule>::Instance().RouteMsg(switch_to_job_sync_state_v);
    if (main_sensor_) {
        // The core actor opens the project when it starts.
        Wait(Waiting::Project, SyncWaitTimeout::JobSync());
    }
}

// Sets the reason together with the timer, because OnWaitTimeout picks its reaction from waiting_
// alone.
void JobSyncState::Wait(Waiting what, std::chrono::milliseconds timeout) {
    waiting_ = what;
    wait_.Arm(timeout);
}

void JobSyncState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    // The name and the text may refer into the notification, so it is moved away only in branches
    // that no longer read them.
    const std::string& name = notify->GetNotifyName();
    const std::string* text = NotifyText(*notify);
    if (name == CommonNotifyName::project_new_finished_notify_ ||
        name == CommonNotifyName::project_open_finished_notify_) {
        OnProjectEvent(name == CommonNotifyName::project_new_finished_notify_);
    } else if (name == SyncInitInfoNotifyName::sync_init_info_vek_finished_notify_) {
        OnInitInfoDone();
    } else if (name == CommonNotifyName::switch_to_run_time_state_notify_) {
        OnSwitchToRunTime(std::move(notify));
    } else if (name == SyncInitInfoNotifyName::sync_all_assist_init_info_vek_finished_notify_) {
        // The report can come after its wait has timed out, when the timer may already serve
        // something else. The timer is therefore stopped only if it still belongs to this step;
        // the sensor's own data are posted either way.
        if (waiting_ == Waiting::AssistInitInfo) {
            wait_.Cancel();
            waiting_ = Waiting::Nothing;
        }
        PostInitInfo();
    } else if (name == CommonNotifyName::gen_assist_and_master_info_finished_notify_) {
        // The name alone does not prove the class: a plain notification carrying this name has no
        // parameter text and is ignored.
        if (const auto* info = dynamic_cast<const GenAssistAndMasterInfoFinishedNotify*>(notify.get())) {
            OnAssistAndMasterInfo(*info);
        }
    } else if (name == CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_) {
        PostSyncJobInfo(has_assist_sensors_);
    } else if (name == CommonNotifyName::need_master_and_assist_adjust_fps_notify_) {
        if (const auto* adjust = dynamic_cast<const MultiSensorNeedAdjustFpsNotify*>(notify.get())) {
            OnAdjustFrameRate(*adjust);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (text != nullptr) {
            OnBackendRequest(*text);
        }
    } else if (name == CommonNotifyName::frontend_request_notify_) {
        // The null check has to stand first, since the admission check is given the dereferenced
        // text.
        if (text != nullptr && AdmitDesktopRequest(*notify, *text)) {
            OnFrontendRequest(*text);
        }
    } else if (wait_.IsOwnTimeout(*notify)) {
        OnWaitTimeout();
    } else if (current_control_) {
        // Takes what no branch above claimed, including time-outs that do not belong to wait_.
        // Names handled above do not reach the control, and without a control the notification is
        // dropped.
        current_control_->UpdateControl(std::move(notify));
    }
}

// Also called by OnWaitTimeout with false, so a project that was never reported counts as opened,
// not new. A real report that comes later runs through here again and overwrites new_project_.
void JobSyncState::OnProjectEvent(bool newProject) {
    new_project_ = newProject;
    if (!main_sensor_) {
        return;
    }
    if (waiting_ == Waiting::Project) {
        wait_.Cancel();
        waiting_ = Waiting::Nothing;
    }
    if (has_assist_sensors_) {
        // The logic actor asks the assist sensors for their initial data.
        NotifyWorkers(EModuleTyp_Logic,
                      std::make_shared<IStateNotify>(CommonNotifyName::project_new_or_open_finished_notify_));
        // Forgets the answers of an earlier round, so that a time-out names the assists silent in
        // this one.
        assists_reported_.clear();
        Wait(Waiting::AssistInitInfo, SyncWaitTimeout::JobSync());
        return;
    }
    PostInitInfo();
}

// With assists this runs long after the project event, either on the report that their data are in
// or on the time-out; that is why new_project_ is kept in a member.
void JobSyncState::PostInitInfo() {
    PostVisitor(std::make_shared<SyncInitInfoVekVisitor>(new_project_));
}

// The path splits here: without assists the job goes straight to the modules, with them the
// information for the other sensors is generated first and comes back to OnAssistAndMasterInfo.
void JobSyncState::OnInitInfoDone() {
    if (!main_sensor_) {
        return;
    }
    if (!has_assist_sensors_) {
        PostSyncJobInfo(false);
        return;
    }
    PostVisitor(std::make_shared<GenAssistAndMasterInfoVisitor>());
}

void JobSyncState::PostSyncJobInfo(bool hasAssistSensors) {
    auto visitor = std::make_shared<SyncJobInfoToAllModulesVekVisitor>(EModuleTyp_Logic);
    visitor->has_assist_sensors = hasAssistSensors;
    visitor->SetSensorLayout(layout_);
    PostVisitor(std::move(visitor));
}

// Without a control the first request switches and later ones do nothing. With a control the
// request itself is sent round again, so the switch happens on the first offer that finds the
// control gone.
void JobSyncState::OnSwitchToRunTime(std::shared_ptr<IStateNotify> notify) {
    if (!current_control_) {
        if (!switch_sent_) {
            switch_sent_ = true;
            // Stops a wait still running, so that it cannot report an error once the switch is
            // under way.
            wait_.Cancel();
            waiting_ = Waiting::Nothing;
            utility::Module<ActorManagerModule>::Instance().RouteMsg(switch_run_time_state_v);
        }
        return;
    }
    // The switch waits for the control, offered again a little later so it
    // does not spin through the hub, and not longer than a wait lasts.
    if (waiting_ != Waiting::ControlToEnd) {
        // Armed on the first refusal only. Arming it again on each offer would restart the time,
        // and a control that never ends could hold up the switch for ever.
        Wait(Waiting::ControlToEnd, SyncWaitTimeout::JobSync());
    }
    NotifyHubAfter(SyncWaitTimeout::RetryDelay(), std::move(notify));
}

void JobSyncState::OnAssistAndMasterInfo(const GenAssistAndMasterInfoFinishedNotify& notify) {
    // Set before anything can fail, because CompleteExchange posts the next step only for an
    // exchange marked as open.
    settings_exchange_open_ = true;
    OpenExchange();
    if (notify.parameter_text.empty()) {
        // Empty settings would take the assists out of the matrix: none are
        // sent, and the synchronisation goes on with what the assists have.
        spdlog::error("job sync: no scan settings for the other sensors, they keep theirs");
        // Posts the visitor for the assists' current data although nothing was sent, which keeps
        // the chain going.
        CompleteExchange();
        return;
    }
    auto cmd = MakeCommandAs<command::ScanAllParamsSyncForAssistCmd>(kScanAllParamsSyncForAssistGuid);
    if (!cmd) {
        spdlog::error("job sync: the scan settings command cannot be made");
        CompleteExchange();
        return;
    }
    // The answers carry this guid back as feed_back_cmd_run_time_guid. OpenExchange makes a new
    // one, so it has to run before the command is filled.
    cmd->run_time_guid = pending_run_time_guid_;
    cmd->ret_param_serialize_string = notify.parameter_text;
    SendToOtherBackends(CommandToText(*cmd));
    CheckCompletion();  // with nobody to wait for it is complete at once
}

void JobSyncState::OnAdjustFrameRate(const MultiSensorNeedAdjustFpsNotify& notify) {
    frame_rate_exchange_open_ = true;
    OpenExchange();
    // The master's commands are made by their class, not by the factory.
    auto distance = std::make_shared<command::MasterSetTriggerDistanceCmd>();
    auto rate = MakeCommandAs<command::AssistSensorFpsCmd>(kAssistSensorFpsGuid);
    // Checked before either command is sent, so a failure here sends neither of the two.
    if (!rate) {
        spdlog::error("job sync: the frame-rate commands cannot be made");
        CompleteExchange();
        return;
    }
    distance->run_time_guid = pending_run_time_guid_;
    distance->trigger_distance = notify.trigger_distance;
    SendToOtherBackends(CommandToText(*distance));
    // Both commands carry the same guid, so one answer from a device acknowledges the exchange for
    // it.
    rate->run_time_guid = pending_run_time_guid_;
    rate->fps = WholeFrameRate(notify.frame_rate);
    SendToOtherBackends(CommandToText(*rate));
    CheckCompletion();
}

// Starts a round with nobody acknowledged. On sensor M with the assists A and B the table holds A
// and B as false; if M is the only listed assist the table stays empty. The new guid makes answers
// to earlier rounds count for nothing.
void JobSyncState::OpenExchange() {
    acknowledgements_.clear();
    for (const auto& assistId : assist_ids_) {
        if (assistId != own_id_) {
            acknowledgements_[assistId] = false;
        }
    }
    master_acknowledged_ = false;
    master_awaited_ = CommonControlBase::MasterExists();
    pending_run_time_guid_ = utility::UUID::GenerateUUID();
    Wait(Waiting::Exchange, SyncWaitTimeout::JobSync());
}

void JobSyncState::OnBackendRequest(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = ReadCommandText(text);
    if (!cmd) {
        return;
    }
    if (cmd->guid == kJobSyncStateHandShakeGuid) {
        const auto* answer = dynamic_cast<const command::JobSyncStateHandShakeCmd*>(cmd.get());
        // An answer from another device type or with an empty text is passed over and leaves the
        // sender among the silent ones.
        if (answer != nullptr && answer->device_type == kAssistSensor && !answer->ext_str.empty()) {
            // Used only to name the missing assists after a time-out; the wait itself ends with
            // the report that all initial data are in.
            assists_reported_.insert(answer->device_id);
            PostVisitor(std::make_shared<SyncAllAssistInitInfoVekVisitor>(answer->ext_str, assist_ids_,
                                                                          answer->device_id));
        }
    } else if (const auto* master = dynamic_cast<const command::MasterSettingNotifyCmd*>(cmd.get())) {
        // The guid stays set after an exchange, so a late answer can still match. CheckCompletion
        // then stops at the two closed flags, and the next OpenExchange resets the mark.
        if (master->feed_back_cmd_run_time_guid == pending_run_time_guid_) {
            master_acknowledged_ = true;
        }
        CheckCompletion();
    } else if (const auto* assist = dynamic_cast<const command::AssistSettingNotifyCmd*>(cmd.get())) {
        OnAssistAnswer(assist->device_id, assist->feed_back_cmd_run_time_guid, assist->ext_str);
        CheckCompletion();
    }
}

void JobSyncState::OnAssistAnswer(const std::string& deviceId, const std::string& runTimeGuid,
                                  const std::string& extText) {
    if (runTimeGuid != pending_run_time_guid_) {
        return;
    }
    // An id not in the table is added as answered and so cannot hold up the exchange.
    acknowledgements_[deviceId] = true;
    // Each value is replaced only if the answer contains it. If A sends a y offset of 2.5 and then
    // an answer without text, 2.5 stays, also into later exchanges.
    const AssistInfoText::Current info = AssistInfoText::ReadCurrent(extText);
    if (info.measure) {
        assist_measure_areas_[deviceId] = *info.measure;
    }
    if (info.image_size) {
        assist_image_sizes_[deviceId] = *info.image_size;
    }
    if (info.y_offset) {
        assist_y_offsets_[deviceId] = *info.y_offset;
    }
}

void JobSyncState::CheckCompletion() {
    if (!settings_exchange_open_ && !frame_rate_exchange_open_) {
        return;  // a late answer to a finished exchange
    }
    // An empty table passes at once, so an exchange without other assists depends on the master
    // alone, and without a master completes directly.
    for (const auto& [deviceId, answered] : acknowledgements_) {
        if (!answered) {
            return;
        }
    }
    if (master_awaited_ && !master_acknowledged_) {
        return;
    }
    CompleteExchange();
}

// The common end for a full set of answers, a time-out and a command that could not be made. After
// a time-out waiting_ is already Nothing, so the timer is left alone.
void JobSyncState::CompleteExchange() {
    if (waiting_ == Waiting::Exchange) {
        wait_.Cancel();
        waiting_ = Waiting::Nothing;
    }
    if (settings_exchange_open_) {
        // Closed as the result goes out, so a further answer cannot post it twice.
        settings_exchange_open_ = false;
        auto visitor = std::make_shared<SyncAllAssistCurInfoVekVisitor>();
        visitor->SetAssistSensorsInfo(assist_measure_areas_, assist_image_sizes_, assist_y_offsets_);
        PostVisitor(std::move(visitor));
    }
    if (frame_rate_exchange_open_) {
        frame_rate_exchange_open_ = false;
        NotifyWorkers(EModuleTyp_Logic, std::make_shared<IStateNotify>(
                                            CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    }
    acknowledgements_.clear();
    master_acknowledged_ = false;
    master_awaited_ = false;
}

std::vector<std::string> JobSyncState::SilentInExchange() const {
    std::vector<std::string> silent;
    for (const auto& [deviceId, answered] : acknowledgements_) {
        if (!answered) {
            silent.push_back(deviceId);
        }
    }
    if (master_awaited_ && !master_acknowledged_) {
        silent.emplace_back("master");
    }
    return silent;
}

void JobSyncState::OnWaitTimeout() {
    // The reason is copied and reset before the reaction runs, because the reaction may arm the
    // next wait: OnProjectEvent sets AssistInitInfo, which a reset afterwards would wipe out.
    const Waiting what = waiting_;
    waiting_ = Waiting::Nothing;
    switch (what) {
        case Waiting::Project:
            ReportSyncWaitError("job synchronisation: project", {"core module"});
            OnProjectEvent(false);
            break;
        case Waiting::AssistInitInfo: {
            std::vector<std::string> silent;
            for (const auto& assistId : assist_ids_) {
                if (assists_reported_.count(assistId) == 0) {
                    silent.push_back(assistId);
                }
            }
            ReportSyncWaitError("job synchronisation: initial data of the assist sensors", std::move(silent));
            PostInitInfo();
            break;
        }
        case Waiting::Exchange:
            // Reported before CompleteExchange, which clears both the flag that picks the text and
            // the table the silent devices are read from.
            ReportSyncWaitError(settings_exchange_open_ ? "job synchronisation: scan settings"
                                                        : "job synchronisation: frame rate",
                                SilentInExchange());
            CompleteExchange();
            break;
        case Waiting::ControlToEnd:
            ReportSyncWaitError("job synchronisation: switch to run time", {"the recovery control"});
            // The switch request is still going round; its next offer finds no control and goes
            // through.
            current_control_.reset();
            break;
        case Waiting::Nothing:
            break;
    }
}

void JobSyncState::OnFrontendRequest(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = ReadCommandText(text);
    if (!cmd || cmd->group != kRecoverGroup || cmd->guid != kExceptAcceleratedSensorRecoverGuid) {
        return;
    }
    const FrontendControlMaker make = FrontendControlRegistry::Find(kRecoverControlClass);
    // Null if no maker is registered or if it makes a control of another class.
    auto control = make ? std::dynamic_pointer_cast<IStateControlForFrontend>(make(layout_, cmd)) : nullptr;
    if (!control) {
        spdlog::error("job sync: {} is not available on this sensor", kRecoverControlClass);
        return;
    }
    // Replaced only once the new control exists, so a failed request leaves the earlier one
    // installed. The control gets its command before it is run.
    current_control_ = control;
    control->InitCmd(cmd);
    control->VekControl();
}

}  // namespace Quorvane::route
