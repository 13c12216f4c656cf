#include "Quorvane/camera/RecordPlayBackStateManager.h"

#include "Quorvane/camera/FrameVekStateNotify.h"
#include "Quorvane/core/IStateNotify.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane {
namespace {

using S = PlayBackState;

class FakeEnvironment : public PlayBackEnvironment {
public:
    void ClearRecords() override {
        ++clears;
        records = 0;
    }
    std::uint32_t RecordCount() override { return records; }
    void NotifyBatch(const std::string& name) override { batch.push_back(name); }
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify> notify) override { last = std::move(notify); }

    std::uint32_t records = 0;
    int clears = 0;
    std::vector<std::string> batch;
    std::shared_ptr<FrameVekStateNotify> last;
};

const std::string& kStop = CommonNotifyName::frontend_play_states_stop_notify_;
const std::string& kRunOnce = CommonNotifyName::play_run_once_notify_;
const std::string& kPlayStates = CommonNotifyName::frontend_play_states_notify_;

// One row of the transition table: the state and play data before, the
// command, and what must hold after.
struct Row {
    S from;
    std::uint8_t command;
    PlayData before;
    S to;
    PlayData after;
    std::vector<std::string> notices;
    std::uint32_t records = 0;  // held before the recount clears them
};

PlayData With(std::uint32_t count, std::uint32_t index) {
    PlayData d;
    d.record_count = count;
    d.frame_index = index;
    return d;
}

template <class F>
PlayData Changed(PlayData d, F change) {
    change(d);
    return d;
}

TEST(PlayBackFSM, EveryRowOfTheTable) {
    const PlayData base = With(5, 3);
    const std::vector<std::string> none, playStates{kPlayStates}, stopRun{kStop, kRunOnce};
    const Row rows[] = {
        {S::LiveIdle, 1, base, S::Playback, Changed(base, [](PlayData& d) {
             d.playback_state = 1, d.slider_enable = true, d.back_state = 0, d.frame_index = 5;
             d.next_enable = false, d.back_enable = true;
         }), none},
        {S::LiveIdle, 1, With(0, 0), S::Playback, Changed(With(0, 0), [](PlayData& d) {
             d.playback_state = 1, d.back_state = 0, d.play_enable = false, d.slider_enable = false;
             d.next_enable = false, d.back_enable = false;
         }), none},
        {S::LiveIdle, 2, base, S::RecordingIdle, Changed(base, [](PlayData& d) { d.back_state = 2; }), none},
        {S::LiveIdle, 3, base, S::LiveSingleFrame, Changed(base, [](PlayData& d) { d.next_state = 1; }), none},
        {S::LiveIdle, 4, base, S::LiveRunning, Changed(base, [](PlayData& d) { d.next_enable = false, d.play_state = 1; }), playStates},
        {S::LiveIdle, 6, base, S::LiveIdle, Changed(base, [](PlayData& d) { d.record_count = 0; }), none, 7},
        {S::LiveIdle, 0, Changed(base, [](PlayData& d) { d.next_state = 1, d.play_state = 1, d.back_state = 2, d.play_enable = false; }),
         S::LiveIdle, base, none},
        {S::LiveIdle, 9, Changed(base, [](PlayData& d) { d.next_state = 1; }), S::LiveIdle, base, none},
        {S::LiveIdle, 5, base, S::LiveIdle, base, none},
        {S::Playback, 1, Changed(base, [](PlayData& d) { d.playback_state = 1, d.slider_enable = true, d.back_enable = false; }),
         S::LiveIdle, Changed(base, [](PlayData& d) { d.frame_index = 5; }), none},
        {S::Playback, 2, base, S::PlaybackStepBack, Changed(base, [](PlayData& d) { d.back_state = 1, d.frame_index = 2; }), none},
        {S::Playback, 2, Changed(base, [](PlayData& d) { d.frame_index = 2, d.next_enable = false; }), S::PlaybackStepBack,
         Changed(base, [](PlayData& d) { d.back_state = 1, d.frame_index = 1, d.back_enable = false; }), none},
        {S::Playback, 3, base, S::PlaybackStepNext, Changed(base, [](PlayData& d) { d.next_state = 1, d.frame_index = 4; }), none},
        {S::Playback, 3, Changed(base, [](PlayData& d) { d.frame_index = 4; }), S::PlaybackStepNext,
         Changed(base, [](PlayData& d) { d.next_state = 1, d.frame_index = 5, d.next_enable = false; }), none},
        {S::Playback, 3, Changed(base, [](PlayData& d) { d.frame_index = 5; }), S::PlaybackStepNext,
         Changed(base, [](PlayData& d) { d.next_state = 1, d.frame_index = 5; }), none},
        {S::Playback, 4, Changed(base, [](PlayData& d) { d.frame_index = 5; }), S::PlaybackPlaying,
         Changed(base, [](PlayData& d) { d.play_state = 1, d.frame_index = 1, d.back_enable = false, d.next_enable = false; }),
         playStates},
        {S::Playback, 6, base, S::Playback, Changed(base, [](PlayData& d) {
             d.record_count = 0, d.frame_index = 0, d.back_enable = d.next_enable = d.play_enable = false;
         }), none},
        {S::RecordingIdle, 1, base, S::Playback, Changed(base, [](PlayData& d) {
             d.playback_state = 1, d.slider_enable = true, d.back_state = 0, d.frame_index = 5, d.next_enable = false;
         }), none},
        {S::RecordingIdle, 2, base, S::LiveIdle, base, none},
        {S::RecordingIdle, 3, base, S::RecordingSingleFrame, Changed(base, [](PlayData& d) { d.next_state = 1; }), none},
        {S::RecordingIdle, 4, base, S::RecordingRunning, Changed(base, [](PlayData& d) { d.play_state = 1, d.next_enable = false; }),
         playStates},
        {S::RecordingIdle, 6, base, S::RecordingIdle, Changed(base, [](PlayData& d) { d.record_count = 0; }), none, 2},
        {S::LiveSingleFrame, 0, Changed(base, [](PlayData& d) { d.next_state = 1; }), S::LiveIdle, base, none},
        {S::LiveSingleFrame, 4, base, S::LiveSingleFrame, base, none},
        {S::LiveRunning, 1, Changed(base, [](PlayData& d) { d.play_state = 1; }), S::Playback, Changed(base, [](PlayData& d) {
             d.playback_state = 1, d.slider_enable = true, d.back_state = 0, d.frame_index = 5, d.next_enable = false;
         }), none},
        {S::LiveRunning, 2, base, S::RecordingRunning, Changed(base, [](PlayData& d) { d.back_state = 2; }), playStates},
        {S::LiveRunning, 4, Changed(base, [](PlayData& d) { d.play_state = 1, d.next_enable = false; }), S::LiveIdle, base, stopRun},
        {S::LiveRunning, 5, Changed(base, [](PlayData& d) { d.play_state = 1, d.next_enable = false; }), S::LiveIdle, base, stopRun},
        {S::LiveRunning, 6, base, S::LiveRunning, Changed(base, [](PlayData& d) { d.record_count = 0; }), none},
        {S::RecordingRunning, 1, Changed(base, [](PlayData& d) { d.play_state = 1; }), S::Playback, Changed(base, [](PlayData& d) {
             d.playback_state = 1, d.slider_enable = true, d.back_state = 0, d.frame_index = 5, d.next_enable = false;
         }), stopRun},
        {S::RecordingRunning, 2, Changed(base, [](PlayData& d) { d.back_state = 2; }), S::LiveRunning, base, stopRun},
        {S::RecordingRunning, 4, Changed(base, [](PlayData& d) { d.play_state = 1, d.next_enable = false; }), S::RecordingIdle, base,
         stopRun},
        {S::RecordingRunning, 5, Changed(base, [](PlayData& d) { d.play_state = 1, d.back_state = 2, d.next_enable = false; }),
         S::LiveIdle, base, none},
        {S::RecordingRunning, 6, base, S::RecordingRunning, Changed(base, [](PlayData& d) { d.record_count = 0; }), none},
        {S::RecordingSingleFrame, 0, Changed(base, [](PlayData& d) { d.next_state = 1; }), S::RecordingIdle, base, none},
        {S::PlaybackStepBack, 0, Changed(base, [](PlayData& d) { d.back_state = 1, d.next_state = 1; }), S::Playback,
         Changed(base, [](PlayData& d) { d.back_state = 0; }), none},
        {S::PlaybackStepNext, 0, Changed(base, [](PlayData& d) { d.back_state = 1, d.next_state = 1; }), S::Playback,
         Changed(base, [](PlayData& d) { d.back_state = 0; }), none},
        {S::PlaybackPlaying, 1, Changed(base, [](PlayData& d) { d.playback_state = 1, d.play_state = 1, d.slider_enable = true; }),
         S::LiveIdle, Changed(base, [](PlayData& d) { d.frame_index = 5; }), stopRun},
        {S::PlaybackPlaying, 4, Changed(base, [](PlayData& d) { d.play_state = 1, d.back_enable = d.next_enable = false; }),
         S::Playback, base, stopRun},
        {S::PlaybackPlaying, 5, Changed(base, [](PlayData& d) { d.play_state = 1, d.back_enable = d.next_enable = false; }),
         S::Playback, base, none},
        {S::PlaybackPlaying, 6, Changed(base, [](PlayData& d) { d.play_state = 1; }), S::Playback,
         Changed(base, [](PlayData& d) { d.record_count = 0, d.back_enable = d.next_enable = d.play_enable = false; }), none},
        {S::PlaybackPlaying, 2, base, S::PlaybackPlaying, base, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "state " << static_cast<int>(row.from) << " command "
                                          << static_cast<int>(row.command));
        FakeEnvironment environment;
        environment.records = row.records;
        PlayData data = row.before;
        PlayBackFSM machine(data, environment, row.from);
        machine.Process(row.command);
        EXPECT_EQ(machine.State(), row.to);
        EXPECT_TRUE(data == row.after);
        EXPECT_EQ(environment.batch, row.notices);
    }
}

class PlayBackManagerTest : public ::testing::Test {
protected:
    void SetUp() override { RecordPlayBackStateManager::StartUp(environment_); }
    void TearDown() override { RecordPlayBackStateManager::ShutDown(); }
    static RecordPlayBackStateManager& Manager() { return RecordPlayBackStateManager::Instance(); }
    static void Command(std::uint8_t command) {
        Manager().GetPlayData().play_command = command;
        Manager().ProcessEvent();
    }
    std::shared_ptr<FakeEnvironment> environment_ = std::make_shared<FakeEnvironment>();
};

TEST_F(PlayBackManagerTest, PlayThenPauseLive) {
    Command(4);
    EXPECT_EQ(Manager().GetState(), S::LiveRunning);
    auto state = Manager().GetFrameVekState();
    EXPECT_TRUE(std::get<0>(state).first);    // live running
    EXPECT_FALSE(std::get<1>(state).first);   // no replay
    EXPECT_TRUE(environment_->last->live_running);
    Command(4);
    EXPECT_EQ(Manager().GetState(), S::LiveIdle);
    EXPECT_TRUE(Manager().GetPublished().next_enable);
}

TEST_F(PlayBackManagerTest, StepBackInPlaybackCompletesAfterTheFrame) {
    Manager().GetPlayData().record_count = 5;
    Command(1);
    EXPECT_EQ(Manager().GetState(), S::Playback);
    EXPECT_EQ(Manager().GetPublished().frame_index, 5u);
    EXPECT_TRUE(Manager().GetPublished().back_enable);
    EXPECT_FALSE(Manager().GetPublished().next_enable);
    Command(2);
    EXPECT_EQ(Manager().GetPublished().frame_index, 4u);
    EXPECT_TRUE(Manager().GetPublished().next_enable);
    EXPECT_EQ(std::get<1>(Manager().GetFrameVekState()), (std::pair<bool, std::uint32_t>{true, 4u}));
    Manager().PostUpdateProcess();
    EXPECT_EQ(Manager().GetState(), S::Playback);
    EXPECT_EQ(Manager().GetPlayData().back_state, 0);
    EXPECT_EQ(Manager().GetPublished().back_state, 0);
}

TEST_F(PlayBackManagerTest, SingleRecordedFrameFromLive) {
    Command(2);
    Command(3);
    EXPECT_EQ(Manager().GetState(), S::RecordingSingleFrame);
    EXPECT_TRUE(std::get<0>(Manager().GetFrameVekState()).second);  // recording
    EXPECT_TRUE(Manager().single_frame_request_);
    Manager().PostUpdateProcess();
    EXPECT_EQ(Manager().GetState(), S::RecordingIdle);
}

TEST_F(PlayBackManagerTest, EventsMapToCommandsAndUnknownTypesRepeatTheStoredOne) {
    Manager().SetAndProcessEvent({6});  // play
    EXPECT_EQ(Manager().GetPlayData().play_command, 4);
    EXPECT_EQ(Manager().GetState(), S::LiveRunning);
    Manager().SetAndProcessEvent({7});  // the stored play command again: pause
    EXPECT_EQ(Manager().GetState(), S::LiveIdle);
    Manager().SetAndProcessEvent({0});
    EXPECT_EQ(Manager().GetState(), S::LiveRunning);
    Manager().SetAndProcessEvent({1});  // stop
    EXPECT_EQ(Manager().GetPlayData().play_command, 5);
    EXPECT_EQ(Manager().GetState(), S::LiveIdle);
}

TEST_F(PlayBackManagerTest, ClearingRecordsWhileReplayingStopsTheReplay) {
    environment_->records = 3;
    Manager().GetPlayData().record_count = 3;
    Command(1);
    Command(4);
    EXPECT_EQ(Manager().GetState(), S::PlaybackPlaying);
    Manager().SetAndProcessEvent({2});  // records cleared
    EXPECT_EQ(Manager().GetState(), S::Playback);
    EXPECT_EQ(environment_->clears, 1);
    EXPECT_EQ(Manager().GetPublished().record_count, 0u);
    EXPECT_FALSE(Manager().GetPublished().play_enable);

    Manager().ClearRecordPlayData();
    EXPECT_FALSE(Manager().GetPublished().slider_enable);
    Manager().ResetToInitState();
    EXPECT_EQ(Manager().GetState(), S::LiveIdle);
    EXPECT_TRUE(Manager().GetPublished() == PlayData{});
}

}  // namespace
}  // namespace Quorvane
