/*
 * Turns the notifications that reach the worker actors into calls on their modules: loop pace,
 * play and record state, connection, active tool. The states keep hardly any data of their own;
 * what they change lies in module singletons and the shared core settings. A frame rate
 * notification is answered differently by each worker. The end of job synchronisation runs across
 * two of them: on the main sensor the core state reports to the logic worker, if need be only
 * after playing has been started, and the logic state then marks the synchronisation finished.
 */
#include "Quorvane/route/states/WorkerStates.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"

namespace Quorvane {
namespace {

constexpr std::uint32_t kLogicRunTimeRate = 15;
// The core and reconstruction loops run a little faster than the frames come.
constexpr std::uint32_t kFrameRateMargin = 8;

// Yields null unless both the name and the actual type fit, so callers use the result as test and
// access in one. The pointer refers into the notification and must not outlive it.
const FrameRateNotify* AsFrameRate(const IStateNotify& notify) {
    return notify.GetNotifyName() == CommonNotifyName::frame_rate_notify_
               ? dynamic_cast<const FrameRateNotify*>(&notify)
               : nullptr;
}

// A rate of 40 becomes 48. Above 4294967287 the sum would wrap round, 4294967295 + 8 giving 7, and
// slow the loop to a crawl, so such a rate is returned unchanged.
std::uint32_t WithMargin(std::uint32_t rate) {
    return rate > std::numeric_limits<std::uint32_t>::max() - kFrameRateMargin ? rate
                                                                               : rate + kFrameRateMargin;
}

// The flag is set first, so the board message update already finds it.
void MarkJobSyncFinished() {
    auto& logic = utility::Module<LogicModule>::Instance();
    logic.job_sync_finished_ = true;
    logic.UpdateBoardMessage();
}

}  // namespace

namespace logic {

// An assist sensor is finished on entry. The main sensor waits for run_time_state_sync_finished_,
// which its core state sends.
void RunTimeState::VekState() {
    if (!utility::Module<LogicModule>::Instance().is_main_sensor_) {
        MarkJobSyncFinished();
    }
}

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    if (AsFrameRate(*notify) != nullptr) {
        utility::Module<LogicModule>::Instance().SetFPSLimit(kLogicRunTimeRate);
    } else if (notify->GetNotifyName() == CommonNotifyName::run_time_state_sync_finished_) {
        MarkJobSyncFinished();
    }
}

}  // namespace logic

namespace core {

void JobSyncState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (const auto* rate = notify ? AsFrameRate(*notify) : nullptr) {
        utility::Module<CoreModule>::Instance().SetFPSLimit(rate->frame_rate);
    }
}

void RunTimeState::ReportSynchronised() const {
    route::NotifyWorkers(EModuleTyp_Logic,
                         std::make_shared<IStateNotify>(CommonNotifyName::run_time_state_sync_finished_));
}

// Starts playing if the project asks for it and nothing plays yet; the report then waits for the
// play trigger's finish notification. With no project, no such wish or playing already under way,
// the main sensor reports at once.
void RunTimeState::VekState() {
    bool playAtStart = false;
    if (auto* project = route::RunningModule<project::AppProject>()) {
        playAtStart = project->runing_when_start_up;
    }
    if (playAtStart) {
        auto* playBack = route::RunningModule<RecordPlayBackStateManager>();
        // Without a playback manager this counts as not playing, so the trigger is still posted.
        const bool playing = playBack != nullptr && std::get<0>(playBack->GetFrameVekState()).first;
        if (!playing) {
            // Its end comes back here, and the run time is reported then.
            auto play = std::make_shared<PlayTriggerVisitor>(1);
            // Has to be set before the post, because the move gives the visitor away.
            play->notify_module_mask_ = EModuleTyp_Core;
            route::PostVisitor(std::move(play));
            return;
        }
    }
    if (is_main_sensor_) {
        ReportSynchronised();
    }
}

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (const auto* rate = AsFrameRate(*notify)) {
        utility::Module<CoreModule>::Instance().SetFPSLimit(WithMargin(rate->frame_rate));
    } else if (name == CommonNotifyName::clear_record_data_notify_) {
        ClearRecordData();
    } else if (name == CommonNotifyName::active_tool_notify_) {
        if (const auto* active = dynamic_cast<const ActiveToolNotify*>(notify.get())) {
            auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
            const auto lock = settings.Lock();
            settings.ActiveTool = active->tool_run_time_guid;
        }
    } else if (name == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
        // Not limited to the main sensor or to the play at start: a repeated report only makes the
        // logic state set the same flag again.
        ReportSynchronised();
    }
}

// Records and playback data are cleared independently, each if its manager is there. Only the
// position reset further down needs both the playback manager and the settings.
void RunTimeState::ClearRecordData() {
    if (auto* records = route::RunningModule<DataRecordManager>()) {
        records->ClearRecordData();
    }
    auto* playBack = route::RunningModule<RecordPlayBackStateManager>();
    if (playBack != nullptr) {
        playBack->ClearRecordPlayData();
    }
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (playBack == nullptr || settings == nullptr) {
        return;
    }
    const auto lock = settings->Lock();
    setting::PlayStateSetting& play = settings->PlayState;
    // Anything but playback that is running right now keeps its position. The reset sets
    // play_state to 0, so a second clear returns here.
    if (play.playback_state != 1 || play.play_state != 1) {
        return;
    }
    // Playing back: the position starts again at the first record.
    play.record_count = 0;
    play.record_count_enable = 0;
    play.frame_index = 0;
    play.slider_enable = 0;
    play.play_state = 0;
    // Mirrors the settings into the playback manager's data, so both sides agree. The enable
    // fields are numbers in the settings and become flags through the comparison with 0.
    PlayData& data = playBack->GetPlayData();
    data.record_count_enable = play.record_count_enable != 0;
    data.record_count = 0;
    data.slider_enable = play.slider_enable != 0;
    data.frame_index = 0;
    data.play_enable = play.play_enable != 0;
    data.play_state = play.play_state;
    data.next_enable = play.next_enable != 0;
    data.next_state = play.next_state;
    data.back_enable = play.back_enable != 0;
    data.back_state = play.back_state;
    data.playback_enable = play.playback_enable != 0;
    data.playback_state = play.playback_state;
    data.play_command = play.play_command;
    // Comes last, when the data is complete, and runs with the settings lock still held.
    playBack->ProcessEvent();
}

}  // namespace core

namespace batch {

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    auto& module = utility::Module<BatchCmdModule>::Instance();
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::frontend_connected_state_notify_) {
        if (const auto* connection = dynamic_cast<const FrontendConnectStateNotify*>(notify.get())) {
            module.SetFrontendConnected(connection->connected);
        }
    } else if (name == CommonNotifyName::frontend_get_project_notify_) {
        module.SetProjectFetched(true);
    } else if (name == CommonNotifyName::frontend_play_states_notify_) {
        module.ChangePlayStateBatch(true);
    } else if (name == CommonNotifyName::frontend_play_states_stop_notify_) {
        module.ChangePlayStateBatch(false);
    } else if (name == CommonNotifyName::play_run_once_notify_) {
        module.SetPlayOnceRequest(true);
    } else if (name == CommonNotifyName::active_tool_notify_) {
        if (const auto* active = dynamic_cast<const ActiveToolNotify*>(notify.get())) {
            module.SetActiveTool(active->tool_run_time_guid);
            // The guard goes back to 0 with each tool notification, even if the tool is the same
            // as before.
            module.UpdateRealtimeCmdGuard(0);
        }
    }
}

}  // namespace batch

namespace sync {

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    const auto* rate = notify ? AsFrameRate(*notify) : nullptr;
    if (rate == nullptr) {
        return;
    }
    auto& module = utility::Module<MultiSensorSyncModule>::Instance();
    // The announced rate counts only with assist sensors to keep in step; a single sensor gets the
    // fixed rate.
    module.SetFPSLimit(module.HasAssistSensor() ? rate->frame_rate
                                                : MultiSensorSyncModule::kSingleSensorFrameRate);
}

}  // namespace sync

namespace pcg {

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    auto& module = utility::Module<PointCloudGenModule>::Instance();
    if (const auto* rate = AsFrameRate(*notify)) {
        module.SetFPSLimit(module.generation_enabled_ ? rate->frame_rate
                                                      : PointCloudGenModule::kIdleFrameRate);
        // Kept even while idle: at 40 without generation the loop runs at 20, but 40 is
        // remembered.
        module.frame_rate_ = rate->frame_rate;
    } else if (notify->GetNotifyName() == CommonNotifyName::frontend_connected_state_notify_) {
        if (const auto* connection = dynamic_cast<const FrontendConnectStateNotify*>(notify.get())) {
            module.SetFrontendConnectState(connection->connected);
        }
    }
}

}  // namespace pcg
}  // namespace Quorvane
