/*
 * Runs one control request as a chain of stages, each left on a matching notice or on a timeout.
 * VekControl posts the preparation; if its answer asks for a paused run, the master is paused, the
 * assist caches and then the synchronisation cache are cleared, and only then does VekControlLogic
 * run. ToFinishControlLogic walks back through master resume and restoring to the request for
 * destruction, and PreSelfDestory sends the one answer. The run id ties notices to the current
 * run, the wait id ties timers to the current wait. With run_logic_directly set, the stages are
 * skipped.
 */
#include "Quorvane/route/CommonControlBase.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/core/UUID.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/ClearMultiSyncCacheBufferVisitor.h"
#include "Quorvane/route/ControlStepNotify.h"
#include "Quorvane/route/ControlVisitors.h"
#include "Quorvane/route/RouteMessages.h"
#include "Quorvane/route/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <atomic>

namespace Quorvane::route {
namespace {

// The first two identify commands sent from here; the last two are compared with the guid of
// incoming acknowledgements.
const char* const kMasterSetMasterStateGuid = "48E6B20F-6407-4E9F-B322-C8E74AD9E41F";
const char* const kClearAssistCacheBufferGuid = "A7519DBB-6EE0-4757-8975-C7B457CC39BC";
const char* const kMasterSettingNotifyGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";

// One value shared by all controls, atomic so that it can be set while another thread reads it.
// EnterWait reads it at the start of a wait, so a change leaves timers already posted as they are.
std::atomic<std::int64_t>& WaitTimeoutMs() {
    static std::atomic<std::int64_t> timeout{15000};
    return timeout;
}

// The text completes the message of OnWaitTimeout, as in "no answer in time from the master
// pause".
const char* StageName(CommonControlBase::Stage stage) {
    using Stage = CommonControlBase::Stage;
    switch (stage) {
        case Stage::Preparing: return "preparation in the modules";
        case Stage::PausingMaster: return "master pause";
        case Stage::ClearingAssistCaches: return "assist sensors clearing their caches";
        case Stage::ClearingSyncCache: return "synchronisation cache clearing";
        case Stage::ResumingMaster: return "master resume";
        case Stage::Restoring: return "restoring step in the modules";
        default: return "control";
    }
}

// A missing member reads as null and so gives an empty string, as does one of another type. The
// value must be an object, which OnAcknowledgement checks first.
std::string StringMember(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string();
}

}  // namespace

// Members are initialised in the order of their declaration, so has_assist_sensors, which reads
// layoutRecord, has to be declared before layout, which moves from it.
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
    // Held until the flag has been read for the return.
    auto lock = settings->Lock();
    return settings->sensor_layout_.master_existed;
}

void CommonControlBase::SetWaitTimeout(std::chrono::milliseconds timeout) { WaitTimeoutMs() = timeout.count(); }

std::chrono::milliseconds CommonControlBase::WaitTimeout() { return std::chrono::milliseconds(WaitTimeoutMs().load()); }

void CommonControlBase::VekControl() {
    if (run_logic_directly) {
        VekControlLogic();
        return;
    }
    // A further run of the same control (a follow-up step) first puts back
    // what the run before changed, so batches and pauses never nest.
    RestoreChanges();
    // Drawn only after RestoreChanges, whose messages must still carry the id of the run they
    // undo.
    control_run_time_guid = utility::UUID::GenerateUUID();
    failure_.clear();
    // Lets PreSelfDestory answer once more, for the new run.
    answered_ = false;
    camera_batch_open_ = true;
    PostVisitor(std::make_shared<PreControlVisitor>(control_run_time_guid));
    EnterWait(Stage::Preparing);
}

void CommonControlBase::UpdateControl(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    if (run_logic_directly) {
        UpdateControlLogic(std::move(notify));
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == ControlNotifyName::pre_control_vek_finish_notify_) {
        const auto* prepared = dynamic_cast<const PreVekFinishStateNotify*>(notify.get());
        // Id and stage must both fit: a late notice from an earlier run fails on the id, a
        // repeated one on the stage.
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
        // Timers are not cancelled. If preparation waits under id 1 and StartWork raises the id to
        // 2, the timer carrying 1 still arrives and is ignored here.
        if (timeout != nullptr && IsOwnStep(*timeout) && timeout->wait_id == wait_id_) {
            OnWaitTimeout(*timeout);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        // While acknowledgements are awaited, backend requests go to OnAcknowledgement alone; at
        // other times they belong to the control's own logic.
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
    if (run_logic_directly) {
        RequestDestroySelf();
        return;
    }
    // Only working controls may finish, so a second call finds a later stage and does not start
    // the way back twice.
    if (stage_ != Stage::Working) {
        return;  // already finishing, or failed and restoring
    }
    if (master_paused_) {
        StartMasterResume();
    } else {
        StartRestoring();
    }
}

// Only posts a notice with the identity of this control; nothing is released here.
void CommonControlBase::RequestDestroySelf() {
    NotifyHub(std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, ControlIdentity()));
}

void CommonControlBase::PreSelfDestory() {
    if (answered_) {
        return;
    }
    // Set before sending, so a run is answered at most once, whether it ends by itself or through
    // AbandonControl.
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
    const bool unfinished = stage_ != Stage::Idle && stage_ != Stage::Ending && stage_ != Stage::ResumingMaster &&
                            stage_ != Stage::Restoring;
    // A failure noted earlier survives when the control is already restoring, so a timed-out run
    // still answers with its error.
    if (unfinished && !run_logic_directly) {
        failure_ = "replaced by a newer request before it finished";
        spdlog::warn("control {}: {}", control_run_time_guid, failure_);
    }
    RestoreChanges();
    stage_ = Stage::Ending;
    // Makes any timer still under way outdated.
    ++wait_id_;
    PreSelfDestory();
}

// Each flag is cleared as its change is undone, so a repeated call sends nothing. No answer is
// waited for, which lets VekControl and AbandonControl go on at once.
void CommonControlBase::RestoreChanges() {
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

// The two flags come with the preparation notice, so the result means something only after
// OnPreparationDone has copied them.
bool CommonControlBase::IsPausedRun() const { return has_assist_sensors && play_state_flag_8 && !play_state_flag_2; }

bool CommonControlBase::IsOwnStep(const IStateNotify& notify) const {
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    // Without the test for an empty id, a notice with an empty id would match a control that has
    // not run yet.
    return step != nullptr && !control_run_time_guid.empty() && step->control_id == control_run_time_guid;
}

// These stages wait for other backends; the remaining waits end with notices that carry the run id
// as a ControlStepNotify.
bool CommonControlBase::AwaitingAcknowledgements() const {
    return stage_ == Stage::PausingMaster || stage_ == Stage::ClearingAssistCaches || stage_ == Stage::ResumingMaster;
}

void CommonControlBase::OnPreparationDone(const PreVekFinishStateNotify& notify) {
    play_state_flag_8 = notify.play_state_flag_8;
    play_state_flag_2 = notify.play_state_flag_2;
    if (IsPausedRun()) {
        StartMasterPause();
    } else {
        StartWork();
    }
}

void CommonControlBase::StartWork() {
    // Set before the logic runs, because logic that finishes at once calls ToFinishControlLogic,
    // which does nothing outside Working.
    stage_ = Stage::Working;
    // Work has no time limit: this outdates the timer of the last wait and no new one is posted.
    ++wait_id_;
    VekControlLogic();
}

void CommonControlBase::StartMasterPause() {
    // Without a master, master_paused_ stays false, so finishing skips the resume as well.
    if (!MasterExists()) {
        StartAssistCacheClear();
        return;
    }
    expect_master_acknowledgement = true;
    master_acknowledged = false;
    assist_acknowledgements.clear();
    // Noted before the command goes out, so a timeout or an abandoned control resumes the master
    // even if its acknowledgement never came.
    master_paused_ = true;
    SendMasterState(0);
    EnterWait(Stage::PausingMaster);
}

void CommonControlBase::StartAssistCacheClear() {
    // From here a late master acknowledgement is no longer recorded and cannot move the stage on.
    expect_master_acknowledgement = false;
    master_acknowledged = false;
    assist_acknowledgements.clear();
    // A disabled assist sensor does not run and never answers.
    for (const auto& [deviceId, entry] : std::get<3>(layout)) {
        // With two enabled sensors and one disabled, the map gets two entries, and both must turn
        // true.
        if (std::get<0>(entry)) {
            assist_acknowledgements[deviceId] = false;
        }
    }
    command::DataCommand clear(kClearAssistCacheBufferGuid, "ClearAssistCacheBufferCmd", "ClearAssistCacheBufferCmd!",
                               10);
    clear.run_time_guid = control_run_time_guid;
    Json::Value value;
    clear.ConvertToJsonValue(value);
    value["master_time_stamp"] = Json::UInt64(master_time_stamp);
    SendToOtherBackends(utility::JsonToStdString(value));
    // With no sensor to answer, no acknowledgement could be recorded and the wait would end only
    // by timeout.
    if (assist_acknowledgements.empty()) {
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
    // Cleared first, so a timeout or AbandonControl during the resume does not send state 1 a
    // second time.
    master_paused_ = false;
    if (!MasterExists()) {
        StartRestoring();
        return;
    }
    expect_master_acknowledgement = true;
    master_acknowledged = false;
    assist_acknowledgements.clear();
    SendMasterState(1);
    EnterWait(Stage::ResumingMaster);
}

void CommonControlBase::StartRestoring() {
    // The visitor posted next closes the batch, so RestoreChanges must not close it again.
    camera_batch_open_ = false;
    PostVisitor(std::make_shared<PostControlVisitor>(control_run_time_guid));
    EnterWait(Stage::Restoring);
}

// State 0 pauses the master and 1 resumes it. The reply has to bring back the run id as
// feed_back_cmd_run_time_guid to be accepted.
void CommonControlBase::SendMasterState(std::uint32_t state) {
    command::DataCommand master(kMasterSetMasterStateGuid, "MasterSetMasterStateCmd", "MasterSetMasterStateCmd", 4);
    master.run_time_guid = control_run_time_guid;
    Json::Value value;
    master.ConvertToJsonValue(value);
    value["master_state"] = state;
    SendToOtherBackends(utility::JsonToStdString(value));
}

void CommonControlBase::EnterWait(Stage stage) {
    stage_ = stage;
    // The raised id travels in the timer, so only the timer of the latest wait can match wait_id_.
    NotifyHubAfter(WaitTimeout(), std::make_shared<ControlWaitTimeoutNotify>(control_run_time_guid, ++wait_id_));
}

void CommonControlBase::OnAcknowledgement(const IStateNotify& notify) {
    const auto* request = dynamic_cast<const BackendRequstNotify*>(&notify);
    Json::Value value;
    if (request == nullptr || !request->request || request->request->empty() ||
        !utility::ParseJsonText(*request->request, value) || !value.isObject()) {
        return;
    }
    if (StringMember(value, "feed_back_cmd_run_time_guid") != control_run_time_guid) {
        return;
    }
    const std::string guid = StringMember(value, "guid");
    bool recorded = false;
    if (guid == kMasterSettingNotifyGuid && expect_master_acknowledgement) {
        const std::string extension = StringMember(value, "ext_str");
        Json::Value stamp;
        // ext_str is itself JSON text. If it holds no usable time stamp, the acknowledgement still
        // counts and master_time_stamp keeps its former value.
        if (!extension.empty() && utility::ParseJsonText(extension, stamp) && stamp.isObject() &&
            stamp["master_time_stamp"].isUInt64()) {
            master_time_stamp = stamp["master_time_stamp"].asUInt64();
        }
        master_acknowledged = true;
        recorded = true;
    } else if (guid == kAssistSettingNotifyGuid) {
        const auto entry = assist_acknowledgements.find(StringMember(value, "device_id"));
        // Answers from devices not in the map, such as disabled ones, are not recorded.
        if (entry != assist_acknowledgements.end()) {
            entry->second = true;
            recorded = true;
        }
    }
    // With sensors A and B, the answer of A leaves B false and returns here; the answer of B
    // completes the set and starts the next stage.
    if (!recorded || !AcknowledgementsComplete()) {
        return;
    }
    switch (stage_) {
        case Stage::PausingMaster: StartAssistCacheClear(); break;
        case Stage::ClearingAssistCaches: StartSyncCacheClear(); break;
        case Stage::ResumingMaster: StartRestoring(); break;
        default: break;
    }
}

// An empty map counts as complete, so in the master stages the master's answer alone decides.
bool CommonControlBase::AcknowledgementsComplete() const {
    if (expect_master_acknowledgement && !master_acknowledged) {
        return false;
    }
    for (const auto& [deviceId, acknowledged] : assist_acknowledgements) {
        if (!acknowledged) {
            return false;
        }
    }
    return true;
}

void CommonControlBase::OnWaitTimeout(const ControlWaitTimeoutNotify&) {
    const Stage expired = stage_;
    failure_ = std::string("no answer in time from the ") + StageName(expired);
    spdlog::error("control {}: {}", control_run_time_guid, failure_);
    // Restoring is the last wait; starting it again could repeat without end, so the control ends
    // here, with failure_ as its answer.
    if (expired == Stage::Restoring) {
        stage_ = Stage::Ending;
        RequestDestroySelf();
        return;
    }
    // Put back what was changed, without waiting for answers again.
    if (master_paused_) {
        master_paused_ = false;
        SendMasterState(1);
    }
    StartRestoring();
}

}  // namespace Quorvane::route
