#include "Quorvane/modules/CoreModuleTestSupport.h"

#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/sdk_server/SDKServerManager.h"

#include <cmath>
#include <fstream>
#include <set>

namespace {

using namespace Quorvane;
using Quorvane::testing::CoreModuleFixture;

class CaptureLoop : public CoreModuleFixture {
protected:
    static std::uint64_t Measured() { return Core().GetFramesMeasured(); }
    static const scan::ProfileData& ProcessedTop() {
        const auto& group = std::get<0>(Core().GetRunTimeMat().processed_frame.second);
        EXPECT_TRUE(std::get<0>(group));
        return *std::get<1>(group).at(0);
    }
};

TEST_F(CaptureLoop, NothingIsTakenWhileNeitherLiveNorAskedForOneFrame) {
    for (std::uint64_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    EXPECT_EQ(Queued(), 3u);
    EXPECT_EQ(Measured(), 0u);
    EXPECT_FALSE(Core().play_control_flag);
}

TEST_F(CaptureLoop, LiveProfilesAreWorkedOffFiveHundredAtATime) {
    StartLive();
    for (std::uint64_t n = 1; n <= 600; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 500u);
    EXPECT_EQ(Queued(), 100u);
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 600u);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 600u) << "the newest frame is kept";
    EXPECT_EQ(ProcessedTop().profile_data_z32.size(), 2u);
}

TEST_F(CaptureLoop, OneFrameRequestTakesOneLiveFrameAndTellsTheBatchModule) {
    ASSERT_TRUE(Enqueue(Frame(1)));
    ASSERT_TRUE(Enqueue(Frame(2)));
    PlayBack().single_frame_request_ = true;
    notices.clear();
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 1u);
    EXPECT_EQ(Queued(), 1u);
    EXPECT_FALSE(PlayBack().single_frame_request_);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              std::make_pair(std::uint32_t{EModuleTyp_BatchCmd}, CommonNotifyName::play_run_once_notify_));
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 1u) << "the request was for one frame";
}

TEST_F(CaptureLoop, CodesBeyondTheLimitAreNoPoints) {
    StartLive();
    ASSERT_TRUE(Enqueue(Frame(1, {30001, -30001, 30000, -30000, 0})));
    Core().FixedUpdate();
    const auto& z = ProcessedTop().profile_data_z32;
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(z[0], scan::InvalidValue);
    EXPECT_EQ(z[1], scan::InvalidValue);
    EXPECT_DOUBLE_EQ(z[2], static_cast<float>(2.0 + 30000 * 0.01));
    EXPECT_DOUBLE_EQ(z[3], static_cast<float>(2.0 - 30000 * 0.01));
    EXPECT_DOUBLE_EQ(z[4], 2.0);
}

TEST_F(CaptureLoop, EveryFrameGetsItsOwnIdentityEvenFromARepeatingSource) {
    // A source that hands out the same identifier must not hold frames back.
    const std::string previous = platform::DevicePlatform::GetUuidSourcePath();
    std::ofstream(folder / "fixed-uuid") << "0f0e0d0c-0b0a-4908-8706-050403020100\n";
    platform::DevicePlatform::SetUuidSourcePath(folder / "fixed-uuid");
    StartLive();
    std::set<std::string> seen;
    for (std::uint64_t n = 1; n <= 5; ++n) {
        ASSERT_TRUE(Enqueue(Frame(n)));
        Core().FixedUpdate();
        seen.insert(Core().GetRunTimeMat().frame_guid);
    }
    platform::DevicePlatform::SetUuidSourcePath(previous);
    EXPECT_EQ(Measured(), 5u);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(CaptureLoop, RecordedFramesArePlayedBackInOrderUpToTheEnd) {
    StartLive();
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{4});  // record while running
    ASSERT_TRUE(std::get<0>(PlayBack().GetFrameVekState()).second);
    for (std::uint64_t n = 1; n <= 10; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    ASSERT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 10u);
    EXPECT_EQ(PlayBack().GetPlayData().record_count, 10u);

    // Play back from the third record, advancing frame by frame.
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{3});  // to play-back
    PlayBack().GetPlayData().frame_index = 3;
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{6});  // play
    PlayBack().GetPlayData().frame_index = 3;
    PlayBack().SetFrameVekState({{false, false}, {true, 3}});
    Core().FixedUpdate();
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 3u);
    EXPECT_EQ(PlayBack().GetPlayData().frame_index, 4u);

    // The tenth record is the last: the position stays and playing stops.
    PlayBack().GetPlayData().frame_index = 10;
    PlayBack().SetFrameVekState({{false, false}, {true, 10}});
    Core().FixedUpdate();
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 10u);
    EXPECT_EQ(PlayBack().GetPlayData().frame_index, 10u);
    EXPECT_EQ(PlayBack().GetPlayData().play_state, 0u) << "the end stops the play";

    // Outside 1..record size nothing plays.
    for (std::uint32_t index : {0u, 11u}) {
        const std::uint64_t before = Measured();
        PlayBack().SetFrameVekState({{false, false}, {true, index}});
        Core().FixedUpdate();
        EXPECT_EQ(Measured(), before) << index;
    }
}

TEST_F(CaptureLoop, AFrameNobodyTakesIsCountedAsDroppedOnlyWhileTheServerRuns) {
    StartLive();
    auto& drops = TrackStatisManager::Instance().sdk_real_time_send_dropp_count;
    ASSERT_TRUE(Enqueue(Frame(1)));
    Core().FixedUpdate();
    EXPECT_EQ(drops.load(), 0u) << "no server, nothing to drop";

    Core().SetSDKServerState(true, true, false);  // no port, so no client either
    for (std::uint64_t n = 2; n <= 4; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 4u);
    EXPECT_EQ(drops.load(), 3u);
}

TEST_F(CaptureLoop, AFrameTheMergeRefusesEndsTheStepBeforeTheJob) {
    StartLive();
    auto empty = Frame(1);
    std::get<2>(empty->second.begin()->second).reset();
    ASSERT_TRUE(Enqueue(empty));
    Core().FixedUpdate();
    EXPECT_EQ(Queued(), 0u) << "the frame was taken";
    EXPECT_EQ(Measured(), 0u);
    EXPECT_FALSE(Core().output_pending_flag);
    const FrameRoadCounts counts = Core().CountFrameRoad();
    EXPECT_EQ(counts.frames_taken, 1u);
    EXPECT_EQ(counts.capture_refused, 1u);
}

}  // namespace
