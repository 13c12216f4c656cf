#include "Quorvane/route/job_system/PlayStateControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

const char* const kPlayStateCmdGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7";
// Codes the play-back machine knows; 5 and 6 are raised inside the backend.
constexpr std::uint8_t kEventJump = 0;
constexpr std::uint8_t kEventPlaybackSwitch = 1;
constexpr std::uint8_t kEventStep = 3;
constexpr std::uint8_t kEventPlay = 4;

// The request's frame index may only name a frame of the recording.
std::uint32_t FrameIndexInRecording(std::uint32_t requested, std::uint32_t recorded) {
    if (recorded == 0) {
        return 0;
    }
    return std::clamp<std::uint32_t>(requested, 1, recorded);
}

void ResetCapture(ReConstructionLightLineModule& recon) {
    recon.DisableDataCapture();
    recon.DisableCameraGlobalControl();
    recon.ClearCacheBuffer();
    recon.EnableDataCapture();
}

}  // namespace

PlayStateVekNotify::PlayStateVekNotify(std::string controlId)
    : ControlStepNotify(route::PlayStateControl::play_state_notify_name_, std::move(controlId)) {}

PlayStateToGlobalVekVisitor::PlayStateToGlobalVekVisitor(std::shared_ptr<std::string> playStateText,
                                                         bool hasOtherDevices, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      has_other_devices_(hasOtherDevices),
      play_state_text_(std::move(playStateText)),
      control_id_(std::move(controlId)) {}

void PlayStateToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    try {
        if (first_core_pass) {
            ApplyRequest();
        } else {
            StoreAndReport();
        }
    } catch (const std::exception& error) {
        failure_ = error.what();
        if (!first_core_pass) {
            Report(failure_);
        }
    }
}

void PlayStateToGlobalVekVisitor::PostUpdate() {
    try {
        if (cur_module_ == EModuleTyp_Core) {
            TakeMachineRecord();
        } else if (cur_module_ == EModuleTyp_ReConstruction) {
            FollowInReconstruction();
        } else if (cur_module_ == EModuleTyp_PointCloudGen) {
            FollowInPointCloudGen();
        }
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
}

EModuleTyp PlayStateToGlobalVekVisitor::GetNexVekModule() {
    switch (cur_module_) {
        case EModuleTyp_Core:
            if (first_core_pass) {
                first_core_pass = false;
                return EModuleTyp_ReConstruction;
            }
            return EModuleTyp_None;
        case EModuleTyp_ReConstruction:
            return EModuleTyp_PointCloudGen;
        case EModuleTyp_PointCloudGen:
            return EModuleTyp_Core;
        default:
            return EModuleTyp_None;
    }
}

void PlayStateToGlobalVekVisitor::OnDropped() {
    // A device without one of the middle modules still stores the state.
    if (!first_core_pass && cur_module_ != EModuleTyp_Core && cur_module_ != EModuleTyp_None) {
        auto rest = std::make_shared<PlayStateToGlobalVekVisitor>(*this);
        rest->init_module_ = EModuleTyp_Core;
        route::PostVisitor(std::move(rest));
        return;
    }
    Report("the play state did not reach the modules");
}

void PlayStateToGlobalVekVisitor::ApplyRequest() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* models = route::RunningModule<project::GlobalParameterManager>();
    auto* machine = route::RunningModule<RecordPlayBackStateManager>();
    if (settings == nullptr || models == nullptr || machine == nullptr) {
        failure_ = "the play-back modules do not run";
        return;
    }
    Json::Value json;
    if (!play_state_text_ || !utility::ParseJsonText(*play_state_text_, json) || !json.isObject() ||
        !json["guid"].isString()) {
        return;
    }
    model_guid = json["guid"].asString();
    auto model = models->GetParameterModelByGuid(model_guid);
    bool read = false;
    try {
        read = model && model->ConvertJsonToParameter(json);
    } catch (const std::exception& error) {
        // A model that cannot read the text changes nothing, as one that
        // answers false.
        spdlog::warn("play state: model {} cannot read the request: {}", model_guid, error.what());
    }
    if (!read) {
        return;
    }
    model->UpdateParameterToSetting();
    settings->UpdateSettings(model_guid);
    {
        auto lock = settings->Lock();
        record = route::PlayRecordFromSettings(settings->PlayState);
    }
    requested_running = record.running;
    // The machine's own data, not its last published copy: recording and
    // playing move the count and the position between two requests.
    const PlayData current = machine->GetPlayData();
    PlayData requested = route::PlayRecordToPlayData(record);
    // Only a jump carries a frame position of its own, and only within the
    // recording; the recording's size is never the request's to say.
    requested.record_count_enable = current.record_count_enable;
    requested.record_count = current.record_count;
    if (record.event_code == kEventJump) {
        requested.frame_index = FrameIndexInRecording(record.frame_index, current.record_count);
    } else {
        requested.slider_enable = current.slider_enable;
        requested.frame_index = current.frame_index;
    }
    machine->GetPlayData() = requested;
    machine->ProcessEvent();
}

void PlayStateToGlobalVekVisitor::TakeMachineRecord() {
    if (auto* machine = route::RunningModule<RecordPlayBackStateManager>()) {
        record = route::PlayRecordFromPlayData(machine->GetPublished());
    }
}

void PlayStateToGlobalVekVisitor::FollowInReconstruction() const {
    if (!failure_.empty()) {
        return;
    }
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        return;
    }
    if (record.playback_on != 0) {
        if (record.playback_on == 1 && !has_other_devices_ && record.event_code == kEventPlaybackSwitch &&
            requested_running) {
            ResetCapture(*recon);
        }
        return;
    }
    if (has_other_devices_) {
        return;  // the master drives the layout's capture
    }
    if (record.event_code == kEventPlay) {
        if (record.running) {
            if (auto* statistics = route::RunningModule<TrackStatisManager>()) {
                statistics->ResetAll();
            }
            recon->EnableCameraGlobalControl();
        } else {
            ResetCapture(*recon);
        }
        return;
    }
    if (record.step_requested) {
        recon->ClearCacheBuffer();
        recon->IsSingleFrame() = true;
        recon->SingleFrameVek();
        recon->EnableDataCapture();
    }
}

void PlayStateToGlobalVekVisitor::FollowInPointCloudGen() const {
    // A live run that starts begins a fresh cloud; the record is the machine's,
    // also when the request itself could not be read.
    if (record.playback_on != 0 || !record.running || record.event_code != kEventPlay) {
        return;
    }
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        generator->restart_requested_ = true;
        generator->DirtyUpdate();
    }
}

void PlayStateToGlobalVekVisitor::StoreAndReport() {
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        {
            auto lock = settings->Lock();
            route::PlayRecordToSettings(record, settings->PlayState);
        }
        auto* models = route::RunningModule<project::GlobalParameterManager>();
        if (auto model = models != nullptr && !model_guid.empty()
                             ? models->GetParameterModelByGuid(model_guid)
                             : nullptr) {
            model->UpdateSettingToParameter();
        }
    } else if (failure_.empty()) {
        failure_ = "the core settings do not run";
    }
    Report(failure_);
}

void PlayStateToGlobalVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    auto notify = std::make_shared<PlayStateVekNotify>(control_id_);
    notify->playback_on = record.playback_enabled && record.playback_on == 1;
    notify->running = record.running;
    notify->model_guid = model_guid;
    notify->event_code = record.event_code;
    notify->failure = failure;
    route::NotifyHub(std::move(notify));
}

SendPlayStateVekResultToFrontend::SendPlayStateVekResultToFrontend(
    std::shared_ptr<command::PlayStateCmd> request, std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core),
      request_(std::move(request)),
      request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendPlayStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    try {
        std::string failure;
        std::string modelText = route::PublishedPlayStateModelText(failure);
        if (modelText.empty()) {
            Answer(failure);
            return;
        }
        command::PlayStateCmd reply(kPlayStateCmdGuid);
        reply.run_time_guid = request_run_time_guid_;
        *reply.play_state_str = std::move(modelText);
        answered_ = true;
        route::SendToFrontend(route::CommandToText(reply));
    } catch (const std::exception& error) {
        Answer(error.what());
    }
}

void SendPlayStateVekResultToFrontend::OnDropped() {
    Answer("the play state could not be read back");
}

void SendPlayStateVekResultToFrontend::Answer(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("play state reply: {}", failure);
    if (request_) {
        route::SendFrontendError(*request_, request_run_time_guid_, failure);
    }
}

namespace route {

const std::string PlayStateControl::play_state_notify_name_ = "83A845BB-57C0-430B-984B-E3B1AB371FAF";

PlayStateControl::PlayStateControl(SensorLayoutInfoType layout)
    : IStateControlForFrontend(std::move(layout), true) {}

void PlayStateControl::VekControlLogic() {
    control_run_time_guid = NewCorrelationGuid();
    request_ = std::dynamic_pointer_cast<command::PlayStateCmd>(command);
    if (!request_) {
        FailControl("the request is not a play-state command");
        return;
    }
    request_run_time_guid = request_->run_time_guid;
    PostVisitor(std::make_shared<PlayStateToGlobalVekVisitor>(request_->play_state_str, has_assist_sensors,
                                                              control_run_time_guid));
    AwaitOwnReport();
}

void PlayStateControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == play_state_notify_name_) {
        const auto* applied = dynamic_cast<const PlayStateVekNotify*>(notify.get());
        if (applied != nullptr && applied->control_id == control_run_time_guid && !master_answer_.Running()) {
            OnApplied(*applied);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (master_answer_.Take(*notify) && master_answer_.Complete()) {
            master_answer_.Stop();
            ToFinishControlLogic();
        }
    }
}

void PlayStateControl::OnApplied(const PlayStateVekNotify& applied) {
    StopOwnWait();
    if (!applied.failure.empty()) {
        FailControl(applied.failure);
        return;
    }
    if (!has_assist_sensors) {
        ToFinishControlLogic();
        return;
    }
    if (applied.event_code == kEventStep && !applied.playback_on) {
        command::MasterSoftWareTriggerCmd trigger;
        trigger.software_trigger = true;
        DriveMaster(trigger);
    } else if (applied.event_code == kEventPlay && !applied.playback_on) {
        command::MasterSetMasterStateCmd state;
        state.master_state = applied.running ? 1 : 0;
        DriveMaster(state);
    } else if (applied.event_code == kEventPlaybackSwitch && applied.playback_on) {
        command::MasterSetMasterStateCmd state;
        state.master_state = 0;
        DriveMaster(state);
    } else {
        ToFinishControlLogic();
    }
}

void PlayStateControl::DriveMaster(const command::Command& masterCommand) {
    // The master's commands of this control carry an empty run-time GUID,
    // and its answer is matched on that.
    master_answer_.Begin(std::string(), layout, false, true);
    Json::Value value;
    masterCommand.ConvertToJsonValue(value);
    value["run_time_guid"] = std::string();
    master_answer_.Send(utility::JsonToStdString(value));
    // A layout without a master has nobody to answer.
    if (master_answer_.Complete()) {
        master_answer_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string PlayStateControl::DescribeOwnWait() const {
    return master_answer_.Running() ? master_answer_.Silent() : "the modules applying the play state";
}

void PlayStateControl::SendResultMsgToFrontend() {
    if (!request_) {
        request_ = std::dynamic_pointer_cast<command::PlayStateCmd>(command);
    }
    if (!request_) {
        SendErrorToTarget("the request is not a play-state command");
        return;
    }
    PostVisitor(std::make_shared<SendPlayStateVekResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
