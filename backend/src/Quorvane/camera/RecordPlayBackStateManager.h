#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Quorvane {

class FrameVekStateNotify;

// State of the record and play-back controls of the desktop program.
struct PlayData {
    bool record_count_enable = false;
    std::uint32_t record_count = 0;
    bool slider_enable = false;
    std::uint32_t frame_index = 0;  // 1 for the oldest record
    bool play_enable = true;
    std::uint8_t play_state = 0;
    bool next_enable = true;
    std::uint8_t next_state = 0;
    bool back_enable = true;
    std::uint8_t back_state = 3;  // 0/1 back, 2 recording, 3 record
    bool playback_enable = true;
    std::uint8_t playback_state = 0;
    std::uint8_t play_command = 0;

    bool operator==(const PlayData& other) const;
};

// What the play-back machine reaches outside itself; the module form uses the
// recording and the hub, tests use their own.
class PlayBackEnvironment {
public:
    virtual ~PlayBackEnvironment() = default;
    virtual void ClearRecords() = 0;
    virtual std::uint32_t RecordCount() = 0;
    // A plain notification to the batch module.
    virtual void NotifyBatch(const std::string& name) = 0;
    // The frame execution state to the reconstruction module.
    virtual void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify> notify) = 0;
};

enum class PlayBackState : std::uint8_t {
    LiveIdle,
    Playback,
    RecordingIdle,
    LiveSingleFrame,
    LiveRunning,
    RecordingRunning,
    RecordingSingleFrame,
    PlaybackStepBack,
    PlaybackStepNext,
    PlaybackPlaying,
};

// The table-driven machine over the live play data.
class PlayBackFSM {
public:
    using Effect = void (*)(PlayData&, PlayBackEnvironment&);
    struct Transition {
        PlayBackState from;
        std::uint8_t command;
        PlayBackState to;
        Effect effect;
    };

    PlayBackFSM(PlayData& data, PlayBackEnvironment& environment, PlayBackState initial = PlayBackState::LiveIdle)
        : state_(initial), data_(data), environment_(environment) {}

    // Runs the row of the current state and the command (commands other than
    // 1 to 6 as 0); false, with nothing changed, when there is none.
    bool Process(std::uint8_t command);
    PlayBackState State() const { return state_; }

    static const Transition* Find(PlayBackState state, std::uint8_t command);

private:
    PlayBackState state_;
    PlayData& data_;
    PlayBackEnvironment& environment_;
};

// The machine and the frame execution state it derives.
class PlayBackFSMWarrp {
public:
    struct FrameVekState {
        bool replay_frame = false;
        std::uint32_t replay_index = 0;
        bool live_running = false;
        bool recording = false;
    };

    PlayBackFSMWarrp(PlayData& data, PlayBackEnvironment& environment)
        : machine_(data, environment), data_(data), environment_(environment) {}

    PlayBackFSM& Machine() { return machine_; }
    FrameVekState& State() { return frame_state_; }

    // Derives the frame execution state from the play data, publishes the
    // data, sets the single-frame request and tells the reconstruction.
    void UpdatePlayControlCmd(PlayData& published, bool& singleFrameRequest);

private:
    PlayBackFSM machine_;
    PlayData& data_;
    PlayBackEnvironment& environment_;
    FrameVekState frame_state_;
};

// Decides frame by frame whether the sensor runs live, runs one frame,
// records, or replays recorded frames. Everything runs on the core actor's
// thread; nothing is locked.
class RecordPlayBackStateManager : public utility::Module<RecordPlayBackStateManager> {
public:
    struct Event {
        std::uint8_t type = 0;  // 1..6 map to play commands 5, 6, 1, 2, 3, 4
    };
    // ((live running, recording), (replay frame, replay index))
    using FrameVekStateTuple = std::tuple<std::pair<bool, bool>, std::pair<bool, std::uint32_t>>;

    void SetAndProcessEvent(const Event& event);
    void ProcessEvent();
    void PostUpdateProcess();
    FrameVekStateTuple GetFrameVekState();
    void SetFrameVekState(const FrameVekStateTuple& state);
    void ResetToInitState();
    void ClearRecordPlayData();

    PlayData& GetPlayData() { return play_data_; }
    const PlayData& GetPublished() const { return published_; }
    PlayBackState GetState() const { return fsm_->Machine().State(); }

    // Set by the switch-job command, read and cleared by the core actor.
    bool reset_frame_request_ = false;
    bool single_frame_request_ = false;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<RecordPlayBackStateManager>;
    // Without an environment the recording module and the hub are used.
    explicit RecordPlayBackStateManager(std::shared_ptr<PlayBackEnvironment> environment = nullptr);

    void NotifyFrameState();

    std::shared_ptr<PlayBackEnvironment> environment_;
    std::shared_ptr<PlayBackFSMWarrp> fsm_;
    PlayData published_;
    PlayData play_data_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::RecordPlayBackStateManager>;
