#include "Quorvane/camera/RecordPlayBackStateManager.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/FrameVekStateNotify.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <iterator>

template class Quorvane::utility::Module<Quorvane::RecordPlayBackStateManager>;

namespace Quorvane {
namespace {

using S = PlayBackState;

// The recording module and the hub. A state change while no hub runs (the
// core module's start before the actors, or their end) tells no one.
class ModuleEnvironment : public PlayBackEnvironment {
public:
    void ClearRecords() override { DataRecordManager::Instance().ClearRecordData(); }
    std::uint32_t RecordCount() override { return DataRecordManager::Instance().GetCurrentRecordDataSize(); }
    void NotifyBatch(const std::string& name) override {
        if (utility::Module<ActorManagerModule>::IsStartedUp()) {
            utility::Module<ActorManagerModule>::Instance().RouteMsg(std::uint32_t{EModuleTyp_BatchCmd},
                                                                     std::make_shared<IStateNotify>(name));
        }
    }
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify> notify) override {
        if (utility::Module<ActorManagerModule>::IsStartedUp()) {
            utility::Module<ActorManagerModule>::Instance().RouteMsg(std::uint32_t{EModuleTyp_ReConstruction},
                                                                     StateNotifySharePtr(std::move(notify)));
        }
    }
};

void Recount(PlayData& d, PlayBackEnvironment& e) {
    e.ClearRecords();
    d.record_count = e.RecordCount();
}

void EnterPlayback(PlayData& d) {
    d.playback_state = 1;
    d.slider_enable = true;
    d.back_state = 0;
    if (d.record_count != 0) {
        d.frame_index = d.record_count;
    } else {
        d.play_enable = false;
        d.slider_enable = false;
    }
    d.next_enable = false;
    d.back_enable = d.frame_index > 1;
}

void StopAndRunOnce(PlayBackEnvironment& e) {
    e.NotifyBatch(CommonNotifyName::frontend_play_states_stop_notify_);
    e.NotifyBatch(CommonNotifyName::play_run_once_notify_);
}

void PlayStatesNotice(PlayBackEnvironment& e) { e.NotifyBatch(CommonNotifyName::frontend_play_states_notify_); }

void EnableAll(PlayData& d) { d.back_enable = d.next_enable = d.play_enable = true; }

using D = PlayData&;
using E = PlayBackEnvironment&;

const PlayBackFSM::Transition kTransitions[] = {
    {S::LiveIdle, 1, S::Playback, [](D d, E) { EnterPlayback(d); }},
    {S::LiveIdle, 2, S::RecordingIdle, [](D d, E) { d.back_state = 2; }},
    {S::LiveIdle, 3, S::LiveSingleFrame, [](D d, E) { d.next_state = 1; }},
    // A live run publishes its play state as a recording does, and its stop
    // sends the stopped state once, so the desktop program follows both.
    {S::LiveIdle, 4, S::LiveRunning,
     [](D d, E e) {
         d.next_enable = false;
         d.play_state = 1;
         PlayStatesNotice(e);
     }},
    {S::LiveIdle, 6, S::LiveIdle, Recount},
    {S::LiveIdle, 0, S::LiveIdle,
     [](D d, E) {
         d.next_state = 0;
         d.play_state = 0;
         d.record_count_enable = false;
         d.back_state = 3;
         EnableAll(d);
     }},
    {S::Playback, 1, S::LiveIdle,
     [](D d, E) {
         d.playback_state = 0;
         d.slider_enable = false;
         EnableAll(d);
         d.back_state = 3;
         d.frame_index = d.record_count;
     }},
    {S::Playback, 2, S::PlaybackStepBack,
     [](D d, E) {
         d.back_state = 1;
         if (d.record_count != 0) {
             if (d.frame_index <= 2) {
                 d.frame_index = 1;
                 d.back_enable = false;
             } else {
                 --d.frame_index;
             }
             if (d.record_count > d.frame_index) {
                 d.next_enable = true;
             }
         }
     }},
    {S::Playback, 3, S::PlaybackStepNext,
     [](D d, E) {
         d.next_state = 1;
         if (d.frame_index < d.record_count) {
             if (d.frame_index + 1 < d.record_count) {
                 ++d.frame_index;
             } else {
                 d.frame_index = d.record_count;
                 d.next_enable = false;
             }
             if (d.frame_index > 1) {
                 d.back_enable = true;
             }
         }
     }},
    {S::Playback, 4, S::PlaybackPlaying,
     [](D d, E e) {
         d.play_state = 1;
         if (d.frame_index >= d.record_count) {
             d.frame_index = 1;
         }
         d.back_enable = false;
         d.next_enable = false;
         PlayStatesNotice(e);
     }},
    {S::Playback, 6, S::Playback,
     [](D d, E e) {
         Recount(d, e);
         d.frame_index = d.record_count;
         if (d.frame_index == 0) {
             d.back_enable = d.next_enable = d.play_enable = false;
         }
     }},
    {S::RecordingIdle, 1, S::Playback, [](D d, E) { EnterPlayback(d); }},
    {S::RecordingIdle, 2, S::LiveIdle, [](D d, E) { d.back_state = 3; }},
    {S::RecordingIdle, 3, S::RecordingSingleFrame, [](D d, E) { d.next_state = 1; }},
    {S::RecordingIdle, 4, S::RecordingRunning,
     [](D d, E e) {
         d.play_state = 1;
         d.next_enable = false;
         PlayStatesNotice(e);
     }},
    {S::RecordingIdle, 6, S::RecordingIdle, Recount},
    {S::LiveSingleFrame, 0, S::LiveIdle, [](D d, E) { d.next_state = 0; }},
    {S::LiveRunning, 1, S::Playback,
     [](D d, E) {
         d.play_state = 0;
         EnterPlayback(d);
     }},
    {S::LiveRunning, 2, S::RecordingRunning,
     [](D d, E e) {
         d.back_state = 2;
         PlayStatesNotice(e);
     }},
    {S::LiveRunning, 4, S::LiveIdle,
     [](D d, E e) {
         d.play_state = 0;
         d.next_enable = true;
         StopAndRunOnce(e);
     }},
    {S::LiveRunning, 5, S::LiveIdle,
     [](D d, E e) {
         d.play_state = 0;
         d.next_enable = true;
         StopAndRunOnce(e);
     }},
    {S::LiveRunning, 6, S::LiveRunning, Recount},
    {S::RecordingRunning, 1, S::Playback,
     [](D d, E e) {
         d.play_state = 0;
         EnterPlayback(d);
         StopAndRunOnce(e);
     }},
    {S::RecordingRunning, 2, S::LiveRunning,
     [](D d, E e) {
         d.back_state = 3;
         StopAndRunOnce(e);
     }},
    {S::RecordingRunning, 4, S::RecordingIdle,
     [](D d, E e) {
         d.next_enable = true;
         d.play_state = 0;
         StopAndRunOnce(e);
     }},
    {S::RecordingRunning, 5, S::LiveIdle,
     [](D d, E) {
         d.play_state = 0;
         d.back_state = 3;
         d.next_enable = true;
     }},
    {S::RecordingRunning, 6, S::RecordingRunning, Recount},
    {S::RecordingSingleFrame, 0, S::RecordingIdle, [](D d, E) { d.next_state = 0; }},
    {S::PlaybackStepBack, 0, S::Playback,
     [](D d, E) {
         d.back_state = 0;
         d.next_state = 0;
     }},
    {S::PlaybackStepNext, 0, S::Playback,
     [](D d, E) {
         d.next_state = 0;
         d.back_state = 0;
     }},
    {S::PlaybackPlaying, 1, S::LiveIdle,
     [](D d, E e) {
         d.back_state = 3;
         d.playback_state = 0;
         d.frame_index = d.record_count;
         d.play_state = 0;
         d.slider_enable = false;
         EnableAll(d);
         StopAndRunOnce(e);
     }},
    {S::PlaybackPlaying, 4, S::Playback,
     [](D d, E e) {
         d.play_state = 0;
         d.back_enable = d.frame_index > 1;
         d.next_enable = d.frame_index < d.record_count;
         StopAndRunOnce(e);
     }},
    {S::PlaybackPlaying, 5, S::Playback,
     [](D d, E) {
         d.back_enable = d.next_enable = true;
         d.play_state = 0;
     }},
    {S::PlaybackPlaying, 6, S::Playback,
     [](D d, E e) {
         d.back_enable = d.next_enable = true;
         d.play_state = 0;
         Recount(d, e);
         if (d.record_count == 0) {
             d.back_enable = d.next_enable = d.play_enable = false;
         }
     }},
};

}  // namespace

bool PlayData::operator==(const PlayData& o) const {
    return std::tie(record_count_enable, record_count, slider_enable, frame_index, play_enable, play_state,
                    next_enable, next_state, back_enable, back_state, playback_enable, playback_state,
                    play_command) ==
           std::tie(o.record_count_enable, o.record_count, o.slider_enable, o.frame_index, o.play_enable,
                    o.play_state, o.next_enable, o.next_state, o.back_enable, o.back_state, o.playback_enable,
                    o.playback_state, o.play_command);
}

const PlayBackFSM::Transition* PlayBackFSM::Find(PlayBackState state, std::uint8_t command) {
    if (command > 6) {
        command = 0;
    }
    for (const Transition& row : kTransitions) {
        if (row.from == state && row.command == command) {
            return &row;
        }
    }
    return nullptr;
}

bool PlayBackFSM::Process(std::uint8_t command) {
    const Transition* row = Find(state_, command);
    if (row == nullptr) {
        return false;
    }
    state_ = row->to;  // kept even when an effect's call to another module fails
    row->effect(data_, environment_);
    return true;
}

void PlayBackFSMWarrp::UpdatePlayControlCmd(PlayData& published, bool& singleFrameRequest) {
    const PlayData& d = data_;
    FrameVekState& f = frame_state_;
    if (d.play_command == 0) {
        f.replay_frame = true;
        f.replay_index = d.frame_index;
        data_.back_enable = d.frame_index > 1;
        data_.next_enable = d.frame_index < d.record_count;
    } else if (d.play_command <= 5) {
        f.recording = d.back_state == 2;
        if (d.playback_state == 1) {
            f.live_running = false;
            if (d.play_state == 1 || d.back_state == 1) {
                f.replay_frame = true;
                f.replay_index = d.frame_index;
            } else {
                f.replay_frame = d.next_state == 1;
                if (d.next_state == 1) {
                    f.replay_index = d.frame_index;
                }
            }
        } else {
            f.live_running = d.playback_state == 0 && d.play_state == 1;
            f.replay_frame = false;
            if (d.back_state == 1 || d.next_state == 1) {
                f.replay_index = d.frame_index;
            }
        }
    }
    published = data_;
    singleFrameRequest = d.playback_state == 0 && d.next_state == 1;
    environment_.NotifyReconstruction(std::make_shared<FrameVekStateNotify>(
        f.replay_frame, f.replay_index, f.live_running, f.recording, singleFrameRequest));
}

RecordPlayBackStateManager::RecordPlayBackStateManager(std::shared_ptr<PlayBackEnvironment> environment)
    : environment_(environment ? std::move(environment) : std::make_shared<ModuleEnvironment>()) {}

void RecordPlayBackStateManager::OnStartUp() { fsm_ = std::make_shared<PlayBackFSMWarrp>(play_data_, *environment_); }

void RecordPlayBackStateManager::OnShutDown() { fsm_.reset(); }

void RecordPlayBackStateManager::SetAndProcessEvent(const Event& event) {
    static constexpr std::uint8_t kCommandOfType[] = {0, 5, 6, 1, 2, 3, 4};
    if (event.type >= 1 && event.type < std::size(kCommandOfType)) {
        play_data_.play_command = kCommandOfType[event.type];
    }
    ProcessEvent();
}

void RecordPlayBackStateManager::ProcessEvent() {
    fsm_->Machine().Process(play_data_.play_command);
    fsm_->UpdatePlayControlCmd(published_, single_frame_request_);
}

void RecordPlayBackStateManager::PostUpdateProcess() {
    PlayBackFSMWarrp::FrameVekState& f = fsm_->State();
    for (std::uint8_t PlayData::*pending : {&PlayData::back_state, &PlayData::next_state}) {
        if (published_.*pending != 1) {
            continue;
        }
        published_.*pending = 0;
        fsm_->Machine().Process(0);  // frame done; the stored play command stays
        const PlayData& d = play_data_;
        f.live_running = d.playback_state == 0 && d.play_state == 1;
        f.replay_frame = d.playback_state == 1 && (d.back_state == 1 || d.next_state == 1 || d.play_state == 1);
    }
}

RecordPlayBackStateManager::FrameVekStateTuple RecordPlayBackStateManager::GetFrameVekState() {
    const auto& f = fsm_->State();
    return {{f.live_running, f.recording}, {f.replay_frame, f.replay_index}};
}

void RecordPlayBackStateManager::SetFrameVekState(const FrameVekStateTuple& state) {
    auto& f = fsm_->State();
    std::tie(f.live_running, f.recording) = std::get<0>(state);
    std::tie(f.replay_frame, f.replay_index) = std::get<1>(state);
}

void RecordPlayBackStateManager::ResetToInitState() {
    published_ = PlayData{};
    fsm_ = std::make_shared<PlayBackFSMWarrp>(play_data_, *environment_);
    NotifyFrameState();
}

void RecordPlayBackStateManager::NotifyFrameState() {
    const auto& f = fsm_->State();
    environment_->NotifyReconstruction(std::make_shared<FrameVekStateNotify>(
        f.replay_frame, f.replay_index, f.live_running, f.recording, single_frame_request_));
}

void RecordPlayBackStateManager::ClearRecordPlayData() {
    published_.frame_index = 0;
    published_.record_count = 0;
    if (published_.playback_state == 1) {
        published_.back_enable = published_.next_enable = published_.play_enable = published_.slider_enable = false;
    }
}

}  // namespace Quorvane
