/*
 * Carries a play or stop request through the core, reconstruction and point-cloud modules, and
 * switches the camera's full-image mode in a second visitor. The core step records the state
 * before the change and whether assist sensors exist; the later steps decide by these fields, so
 * it has to come first. The reconstruction step either tells the assists to follow or switches the
 * camera itself. The point-cloud step restarts generation and ends the request, with or without a
 * finish notice.
 */
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane {

const char* const PlayTriggerVisitor::kAssistFollowGuid = "4EE18DCF-739D-4F8D-82BB-61E40173E242";

std::string PlayTriggerVisitor::MasterStateText(const std::string& runTimeGuid, bool play) {
    command::MasterSetMasterStateCmd state;
    state.run_time_guid = runTimeGuid;
    state.master_state = play ? 1 : 0;
    Json::Value command;
    state.ConvertToJsonValue(command);
    Json::Value commands(Json::arrayValue);
    commands.append(std::move(command));
    return utility::JsonToStdString(commands);
}

PlayTriggerVisitor::PlayTriggerVisitor(std::uint32_t requestedState, bool fromProtocolClient)
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::play_trigger_vistor_vek_finish_notify_),
      requested_state_(requestedState),
      from_protocol_client_(fromProtocolClient) {}

namespace {

// Gives null for a module that has not started or is already destroyed, so callers can leave out
// its part without calling Instance().
template <class M>
M* RunningOrNull() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed()
               ? &utility::Module<M>::Instance()
               : nullptr;
}

// Without a running play-back manager the sensor counts as not playing, which makes current_state_
// 0.
bool LivePlay() {
    auto* playBack = RunningOrNull<RecordPlayBackStateManager>();
    return playBack != nullptr && std::get<0>(playBack->GetFrameVekState()).first;
}

bool LayoutHasAssists() {
    auto* settings = RunningOrNull<APPSettingManager>();
    if (settings == nullptr) {
        return false;
    }
    // The lock lives until the return value has been worked out, so the list is not read
    // unguarded.
    const auto lock = settings->Lock();
    return !settings->sensor_layout_.assist_sensors.empty();
}

// The core module's side: the play-back machine decides whether the capture
// loop takes live frames, so it follows the requested state.
void SwitchLivePlay(bool start) {
    using PlayBack = utility::Module<RecordPlayBackStateManager>;
    if (!PlayBack::IsStartedUp() || PlayBack::IsDestroyed()) {
        return;
    }
    auto& playBack = PlayBack::Instance();
    // Event 6 is sent for starting and for stopping alike and does not say which is wanted, so it
    // may go out only when the state differs from the request.
    if (std::get<0>(playBack.GetFrameVekState()).first == start) {
        return;
    }
    playBack.SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    using Settings = utility::Module<setting::CoreSettingManager>;
    // The play-back machine has already handled the event here; without the settings only their
    // copy of the play state is left out.
    if (!Settings::IsStartedUp() || Settings::IsDestroyed()) {
        return;
    }
    // Read after the event, so that the settings receive the values that follow from the new
    // state.
    const PlayData& data = playBack.GetPlayData();
    auto& settings = Settings::Instance();
    const auto lock = settings.Lock();
    setting::PlayStateSetting& play = settings.PlayState;
    play.record_count_enable = data.record_count_enable;
    play.record_count = static_cast<std::int32_t>(data.record_count);
    play.slider_enable = data.slider_enable;
    play.frame_index = static_cast<std::int32_t>(data.frame_index);
    play.play_enable = data.play_enable;
    play.play_state = data.play_state;
    play.next_enable = data.next_enable;
    play.next_state = data.next_state;
    play.back_enable = data.back_enable;
    play.back_state = data.back_state;
    play.playback_enable = data.playback_enable;
    play.playback_state = data.playback_state;
    play.play_command = data.play_command;
}

// The play-state parameters the desktop program reads follow the settings.
void RefreshPlayStateModel() {
    if (auto* models = RunningOrNull<project::GlobalParameterManager>()) {
        if (auto model =
                models->GetParameterModelByGuid(project::GlobalParameterModelCommonGuid::PlayStateModelGuid_)) {
            model->UpdateSettingToParameter();
        }
    }
}

}  // namespace

void PlayTriggerVisitor::Step(EModuleTyp module) {
    // Only 1 means start; any other value is handled as a stop.
    const bool start = requested_state_ == 1;
    if (module == EModuleTyp_Core) {
        // Has to be read before SwitchLivePlay, since the later steps compare the request with the
        // state before the change. Request 1 on a stopped sensor gives current_state_ 0 and, if
        // the machine follows, now_playing_ true.
        current_state_ = LivePlay() ? 1 : 0;
        SwitchLivePlay(start);
        now_playing_ = LivePlay();
        // Compares the states actually read before and after, not the request, so the parameters
        // are refreshed only when the machine really moved.
        if (now_playing_ != (current_state_ == 1)) {
            RefreshPlayStateModel();
        }
        // The statistics start afresh only on the change from stopped to live; a repeated start
        // keeps them.
        if (now_playing_ && current_state_ == 0) {
            if (auto* track = RunningOrNull<TrackStatisManager>()) {
                track->ResetAll();
            }
        }
        has_assist_sensors_ = LayoutHasAssists();
        return;
    }
    if (module == EModuleTyp_ReConstruction) {
        FollowInReconstruction(start);
        return;
    }
    if (module != EModuleTyp_PointCloudGen) {
        return;
    }
    if (auto* generator = RunningOrNull<PointCloudGenModule>()) {
        generator->restart_requested_ = true;
        generator->DirtyUpdate();
    }
    Post(EModuleTyp_BatchCmd, std::make_shared<IStateNotify>(CommonNotifyName::play_run_once_notify_));
    // With assists, a protocol client and a change from 0 to 1, the notice is left out. If the
    // state was already 1, FollowInReconstruction has told the assists nothing, so there is no
    // answer to wait for and the request finishes below.
    if (has_assist_sensors_ && from_protocol_client_ && requested_state_ != current_state_) {
        EndWithoutNotice();  // the control finishes on the assists' answers
        return;
    }
    // This is kDone unless the reconstruction step tried to enable the camera control and failed.
    Finish(camera_result_);
}

// Takes one of two ways, never both: with assist sensors it passes the change on and leaves the
// camera control alone, without them it switches the camera here. The first way compares the
// request with current_state_ from the core step, the second with the camera's own control state.
void PlayTriggerVisitor::FollowInReconstruction(bool start) {
    if (has_assist_sensors_) {
        if (requested_state_ == current_state_) {
            return;
        }
        // The same flag makes the point-cloud step leave the finish to the control, so the two
        // conditions must stay in line.
        if (from_protocol_client_) {
            Post(0, std::make_shared<ProtocalPlayStateVekNotify>(start));
        }
        if (auto* hub = RunningOrNull<ActorManagerModule>()) {
            hub->RouteMsg(main_backend_to_other_backend_json_v,
                          std::make_shared<std::string>(MasterStateText(kAssistFollowGuid, start)));
        }
        return;
    }
    auto& recon = ReConstructionLightLineModule::Instance();
    // The camera's own state decides, so a camera out of step with play-back is still corrected:
    // with current_state_ 1, camera control 0 and request 1, the control is enabled.
    const bool running = recon.GetCameraGlobalControlState() != 0;
    if (start == running) {
        return;
    }
    if (start) {
        // The counters are cleared before the control is enabled; afterwards, the first counts of
        // the new run could be lost.
        recon.RestTriggerLost();
        recon.ResetStripReleaseNum();
        recon.ResetProfileCallbackDrop();
        if (auto* track = RunningOrNull<TrackStatisManager>()) {
            track->ResetAll();
        }
        camera_result_ = recon.EnableCameraGlobalControl() ? kDone : kRefused;
        return;
    }
    // The control goes off before the cache is cleared, so that data arriving in between does not
    // stay in it for the next run.
    recon.DisableCameraGlobalControl();
    recon.ClearCacheBuffer();
    recon.EnableDataCapture();
}

EModuleTyp PlayTriggerVisitor::NextModule(EModuleTyp module) const {
    return NextOnCoreReconstructionPointCloudRoute(module);
}

FullImageModelVekVisitor::FullImageModelVekVisitor(bool fullImage)
    : SdkVisitor(EModuleTyp_ReConstruction, CommonNotifyName::full_image_model_change_finish_notify_),
      full_image_(fullImage) {}

void FullImageModelVekVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_ReConstruction) {
        return;
    }
    auto& recon = ReConstructionLightLineModule::Instance();
    // Entering the full-image mode does not ask whether the reconstruction is ready; only the way
    // back does.
    if (full_image_) {
        Finish(recon.SetCameraFullImageMode() ? kDone : kRefused);
        return;
    }
    // The measuring window comes from the reconstruction, which a head
    // without its calibration does not have: the camera keeps its own.
    const bool done = !recon.IsReconstructionReady() || recon.ResetCameraFullImageMode(false);
    // While the reconstruction is not ready, the reset is not even called and the request still
    // counts as done.
    Finish(done ? kDone : kRefused);
}

EModuleTyp FullImageModelVekVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
