/*
 * Drives the capture loop by hand: each test queues frames, images or clouds, calls FixedUpdate
 * and reads the outcome back. Results come from the module's run-time mat, losses from the
 * process-wide statistics counters, and a queue's remaining size tells how much a step took.
 * Settings must be changed and the live state started before a step, because frames queued without
 * it stay where they are. One test stands apart from the core fixture and checks how the camera's
 * own loss counts reach the statistics.
 */
#include "Quorvane/modules/CoreModuleTestSupport.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "common/runtime/DevicePlatform.h"

#include <opencv2/core/mat.hpp>

#include <cmath>
#include <fstream>
#include <set>

namespace {

using namespace Quorvane;
using Quorvane::testing::CoreModuleFixture;

// Both helpers read the module as the last step left it, so call them after FixedUpdate.
// Measured() is a running total of job runs and does not fall when the statistics are reset.
class CaptureLoop : public CoreModuleFixture {
protected:
    static std::uint64_t Measured() { return Core().GetFramesMeasured(); }
    // Returns a reference into the frame the module keeps, so read it before the next step
    // replaces that frame. EXPECT_TRUE is used because the ASSERT forms cannot return from a
    // function with a result; when the flag is false the failure is reported and the next line
    // still reads the first profile.
    static const scan::ProfileData& ProcessedTop() {
        const auto& group = std::get<0>(Core().GetRunTimeMat().processed_frame.second);
        EXPECT_TRUE(std::get<0>(group));
        return *std::get<1>(group).at(0);
    }
};

TEST_F(CaptureLoop, NothingIsTakenWhileNeitherLiveNorAskedForOneFrame) {
    for (std::uint64_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    // Neither StartLive nor single_frame_request_ comes before this step, so all three frames must
    // still be queued after it.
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
    // One step drains at most kMaxDrainedProfileFrames: of 600 frames it takes 500 and leaves 100,
    // which the second step finishes. The cap bounds how long one step can last when frames pile
    // up.
    EXPECT_EQ(Measured(), 500u);
    EXPECT_EQ(Queued(), 100u);
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 600u);
    EXPECT_EQ(Queued(), 0u);
    // The key's number is that of the last frame drained. Each frame of the batch is measured, yet
    // the run-time mat holds one frame at a time, so older results are overwritten.
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 600u) << "the newest frame is kept";
    EXPECT_EQ(ProcessedTop().profile_data_z32.size(), 2u);
}

TEST_F(CaptureLoop, EveryMeasuredFrameIsCollectedOnceByTheEnabledProtocolsUnderItsKey) {
    auto modbus =
        std::dynamic_pointer_cast<outpro::ModbusProtocol>(outpro::ProtocolManager::Instance().GetProtocol(
            outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
    ASSERT_TRUE(modbus) << "the new project's job has its set";
    std::vector<std::uint64_t> collected;
    modbus->image_source = [] { return std::make_shared<outpro::ModbusProtocol::Image>(); };
    modbus->image_sink = [&](std::shared_ptr<outpro::ModbusProtocol::ResultTuple>) {
        // The key is read inside the sink, while the loop hands the results over, so the list
        // holds the key in force for each collection and not the one left at the end.
        collected.push_back(std::get<0>(ProtocolFrameKey::Get()));
    };
    StartLive();
    ASSERT_TRUE(Enqueue(Frame(1)));
    Core().FixedUpdate();
    EXPECT_TRUE(collected.empty()) << "a disabled protocol collects nothing";
    // Enabled only after frame 1 has run, so collection begins with frame 2.
    modbus->protocol_enable = true;
    for (std::uint64_t n = 2; n <= 600; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    // 599 frames are waiting and a step takes 500, so two steps are needed: 500, then 99.
    Core().FixedUpdate();
    Core().FixedUpdate();
    ASSERT_EQ(Measured(), 600u);
    // 600 frames measured less the one that ran while the protocol was disabled.
    ASSERT_EQ(collected.size(), 599u);
    for (std::size_t i = 0; i < collected.size(); ++i) {
        // Index 0 holds frame 2, hence i + 2; a skipped, repeated or reordered frame would shift
        // the sequence and fail here.
        ASSERT_EQ(collected[i], i + 2) << "each frame once, in order, under its own key";
    }
    // The sink captures the local vector by reference, and the protocol object also belongs to the
    // manager, so the callbacks are cleared before the vector goes out of scope.
    modbus->image_source = nullptr;
    modbus->image_sink = nullptr;
}

TEST_F(CaptureLoop, TheToolEditHooksLiveAsLongAsTheLoop) {
    const job::ToolEditHooks& hooks = job::ToolEditHooks::Current();
    // Asserted and not merely expected, because both hooks are called below and an empty one
    // cannot be.
    ASSERT_TRUE(hooks.update_protocols);
    ASSERT_TRUE(hooks.update_block_data_collect);
    hooks.update_protocols();  // the current job's maps are rebuilt
    auto modbus =
        std::dynamic_pointer_cast<outpro::ModbusProtocol>(outpro::ProtocolManager::Instance().GetProtocol(
            outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
    ASSERT_TRUE(modbus);
    EXPECT_EQ(modbus->GetMapGroups().size(), 3u);
    hooks.update_block_data_collect();
    // The loop is ended before the module is shut down. Current() is then asked afresh, and both
    // hooks must be empty so that a later tool edit cannot call into a module that is gone.
    Core().EndMainLoop();
    CoreModule::ShutDown();
    EXPECT_FALSE(job::ToolEditHooks::Current().update_protocols);
    EXPECT_FALSE(job::ToolEditHooks::Current().update_block_data_collect);
}

TEST_F(CaptureLoop, OneFrameRequestTakesOneLiveFrameAndTellsTheBatchModule) {
    ASSERT_TRUE(Enqueue(Frame(1)));
    ASSERT_TRUE(Enqueue(Frame(2)));
    // The loop is not live here; this flag alone lets the step take a frame.
    PlayBack().single_frame_request_ = true;
    // Drops notices from the set-up, so the single one expected below can only stem from this
    // step.
    notices.clear();
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 1u);
    EXPECT_EQ(Queued(), 1u);
    // The step uses the request up. Were it left set, the second step below would take frame 2 as
    // well.
    EXPECT_FALSE(PlayBack().single_frame_request_);
    ASSERT_EQ(notices.size(), 1u);
    // The first part is the module mask the notice is addressed to, where 0 would mean the hub
    // itself. The braces make it a 32-bit value so that the pair's type matches the recorded one.
    EXPECT_EQ(notices[0],
              std::make_pair(std::uint32_t{EModuleTyp_BatchCmd}, CommonNotifyName::play_run_once_notify_));
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 1u) << "the request was for one frame";
}

TEST_F(CaptureLoop, ARequestInProgressHoldsFramesAndAReRunProcessesTheKeptFrame) {
    StartLive();
    ASSERT_TRUE(Enqueue(Frame(1)));
    // Stands for a request being handled: although the loop is live, the step must leave the queue
    // alone, and the frame is taken once the flag is down.
    Core().interaction_flag = true;
    Core().FixedUpdate();
    EXPECT_EQ(Queued(), 1u) << "nothing taken while a request is handled";
    Core().interaction_flag = false;
    Core().FixedUpdate();
    ASSERT_EQ(Measured(), 1u);

    ASSERT_TRUE(Enqueue(Frame(2)));
    // A re-run goes before the queue. Frame 1 is processed a second time, so the measured count
    // rises to 2 while frame 2 stays queued: the count is of runs, not of distinct frames.
    Core().re_run_flag = true;
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 2u);
    EXPECT_EQ(Queued(), 1u) << "the kept frame ran again, the queued one waits";
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 1u);
}

TEST_F(CaptureLoop, CodesBeyondTheLimitAreNoPoints) {
    StartLive();
    // The limit is inclusive: codes of 30000 and -30000 are still points, one step further out is
    // not. With the offset 2.0 and the pitch 0.01 they decode to 302 and -298, and code 0 gives
    // the offset itself.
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
    // The path is process-wide, so it is put back before the expectations run and later tests read
    // the usual source again.
    platform::DevicePlatform::SetUuidSourcePath(folder / "fixed-uuid");
    StartLive();
    std::set<std::string> seen;
    for (std::uint64_t n = 1; n <= 5; ++n) {
        ASSERT_TRUE(Enqueue(Frame(n)));
        // One step per frame, since the run-time mat shows only the newest identity; with all five
        // queued at once, four would go unseen.
        Core().FixedUpdate();
        seen.insert(Core().GetRunTimeMat().frame_guid);
    }
    platform::DevicePlatform::SetUuidSourcePath(previous);
    EXPECT_EQ(Measured(), 5u);
    // Five different identities from a source that repeats itself show that the module makes them
    // distinct on its own; the measured count shows that none of the frames was held back as
    // already seen.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(CaptureLoop, RecordedFramesArePlayedBackInOrderUpToTheEnd) {
    StartLive();
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{4});  // record while running
    ASSERT_TRUE(std::get<0>(PlayBack().GetFrameVekState()).second);
    for (std::uint64_t n = 1; n <= 10; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    // All ten frames are drained in a single step, so recording happens for each frame and not
    // once per step.
    ASSERT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 10u);
    EXPECT_EQ(PlayBack().GetPlayData().record_count, 10u);

    // Play back from the third record, advancing frame by frame.
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{3});  // to play-back
    PlayBack().GetPlayData().frame_index = 3;
    // The position is written again after this event, and the frame state is set directly, so the
    // step starts at record 3 whatever the events did to either.
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{6});  // play
    PlayBack().GetPlayData().frame_index = 3;
    // The first pair holds the live-side flags, its second one being the record flag checked
    // above; the second pair is the play flag and the record's position, which counts from 1.
    PlayBack().SetFrameVekState({{false, false}, {true, 3}});
    Core().FixedUpdate();
    EXPECT_EQ(std::get<0>(Core().GetRunTimeMat().processed_frame.first), 3u);
    // Playing record 3 moves the position on to 4, ready for the next step.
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
        // Positions count from 1 and ten frames are recorded, so 0 and 11 lie just outside either
        // end. The step must then measure nothing, not even the frame kept from before.
        const std::uint64_t before = Measured();
        PlayBack().SetFrameVekState({{false, false}, {true, index}});
        Core().FixedUpdate();
        EXPECT_EQ(Measured(), before) << index;
    }
}

TEST_F(CaptureLoop, AFrameNobodyTakesIsCountedAsDroppedOnlyWhileTheServerRuns) {
    StartLive();
    // A reference to the shared counter, so each load() below sees the value after the latest
    // step.
    auto& drops = TrackStatisManager::Instance().sdk_real_time_send_dropp_count;
    ASSERT_TRUE(Enqueue(Frame(1)));
    Core().FixedUpdate();
    EXPECT_EQ(drops.load(), 0u) << "no server, nothing to drop";

    Core().SetSDKServerState(true, true, false);  // no port, so no client either
    for (std::uint64_t n = 2; n <= 4; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    EXPECT_EQ(Measured(), 4u);
    // Frames 2 to 4 ran with the server on and no client, which gives 3; frame 1 ran before it was
    // started and is not among them.
    EXPECT_EQ(drops.load(), 3u);
    // Sent to nobody is not lost on the road: the status line counts no SDK drop.
    EXPECT_EQ(TrackStatisManager::Instance().sdk_send_without_client.load(), 3u);
    // Sends without a client are taken out of the send drops: 3 - 3 = 0.
    EXPECT_EQ(Core().CountFrameRoad().sdk_dropped, 0u);
}

TEST_F(CaptureLoop, EachStageCountsItsOwnDrops) {
    auto& statistics = TrackStatisManager::Instance();
    // The counters are set by hand and no step is run, so this checks only the arithmetic of
    // CountFrameRoad.
    statistics.profile_call_back_trigger = 100;
    statistics.profile_reconstruction_trigger = 80;
    statistics.profile_reconstruction_trigger_drop = 12;  // the hand-off's and the reconstruction queue's
    statistics.parse_handoff_drop = 7;
    statistics.camera_strip_drop = 1;
    statistics.profile_measure_drop_trigger = 2;
    statistics.sdk_real_time_send_dropp_count = 9;
    statistics.sdk_send_without_client = 5;
    const FrameRoadCounts counts = Core().CountFrameRoad();
    EXPECT_EQ(counts.frames_in, 100u);
    EXPECT_EQ(counts.profiles_out, 80u);
    EXPECT_EQ(counts.camera_dropped, 1u);
    EXPECT_EQ(counts.parse_handoff_dropped, 7u);
    // The raw counter also includes the hand-off's drops, which have their own field: 12 - 7 = 5.
    // Without the subtraction those seven would be counted twice in the total.
    EXPECT_EQ(counts.reconstruction_dropped, 5u);
    EXPECT_EQ(counts.capture_queue_dropped, 2u);
    // Likewise 9 send drops less the 5 that had no client leave 4.
    EXPECT_EQ(counts.sdk_dropped, 4u);
    // 1 + 7 + 5 + 2 + 4 = 19, each loss counted at one stage only.
    EXPECT_EQ(counts.Dropped(), 19u);
}

// The head's own loss counts, which only the camera knows.
class CountingCamera : public NonCameraSDK {
public:
    // The three overrides return different numbers, so a count copied into the wrong statistic
    // shows up.
    std::uint64_t GetTriggerDrop() override { return 3; }
    std::uint64_t GetProfileCallbackDrop() override { return 5; }
    std::uint64_t GetStripReleaseNum() override { return 7; }
};

// Needs no core module: RefreshCameraCounts is static and works on the camera and statistics
// modules set up here.
TEST(CameraCounts, TheCountsTakeTheCamerasOwnLosses) {
    Quorvane::testing::CameraModules modules("Q2105");
    CoreModule::RefreshCameraCounts();  // no camera bound yet: nothing to read
    EXPECT_EQ(modules.Statistics().camera_trigger_drop.load(), 0u);
    modules.Camera().UseCamera(std::make_shared<CountingCamera>());
    CoreModule::RefreshCameraCounts();
    EXPECT_EQ(modules.Statistics().camera_trigger_drop.load(), 3u);
    EXPECT_EQ(modules.Statistics().profile_call_back_drop.load(), 5u);
    EXPECT_EQ(modules.Statistics().camera_strip_drop.load(), 7u);
}

TEST_F(CaptureLoop, TheCaptureLoopsTotalsRestartWithThePipelinesCounters) {
    StartLive();
    for (std::uint64_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(Enqueue(Frame(n)));
    Core().FixedUpdate();
    ASSERT_EQ(Core().CountFrameRoad().frames_taken, 3u);
    // A job switch or a statistics reset starts the counts again.
    TrackStatisManager::Instance().ResetAll();
    // A step with an empty queue, after which the loop's totals start from the reset.
    // CountFrameRoad is const and cannot move that starting point itself.
    Core().FixedUpdate();
    FrameRoadCounts counts = Core().CountFrameRoad();
    EXPECT_EQ(counts.frames_taken, 0u);
    EXPECT_EQ(counts.frames_measured, 0u);
    ASSERT_TRUE(Enqueue(Frame(4)));
    Core().FixedUpdate();
    counts = Core().CountFrameRoad();
    EXPECT_EQ(counts.frames_taken, 1u);
    EXPECT_EQ(counts.frames_measured, 1u);
    // The reported count is the running total less its value at the reset, 4 - 3 = 1; the total
    // itself is never set back.
    EXPECT_EQ(Measured(), 4u) << "the loop's own running total runs on";
}

TEST_F(CaptureLoop, AFrameTheMergeRefusesEndsTheStepBeforeTheJob) {
    StartLive();
    auto empty = Frame(1);
    // Clears the data pointer in the frame's first entry. This has to happen before the frame is
    // queued, as the step works on the same object.
    std::get<2>(empty->second.begin()->second).reset();
    ASSERT_TRUE(Enqueue(empty));
    Core().FixedUpdate();
    EXPECT_EQ(Queued(), 0u) << "the frame was taken";
    EXPECT_EQ(Measured(), 0u);
    EXPECT_FALSE(Core().output_pending_flag);
    const FrameRoadCounts counts = Core().CountFrameRoad();
    EXPECT_EQ(counts.frames_taken, 1u);
    // A refused frame counts as taken and as refused but not as measured, so it can still be
    // accounted for although no job ran and no output is pending.
    EXPECT_EQ(counts.capture_refused, 1u);
}

TEST_F(CaptureLoop, AnImageIsPackedOnlyWithItsLightPoints) {
    {
        // The field is written under the settings lock, and the block releases it before
        // UpdateSettings announces the change. Scan model 0 makes the loop read the image queue,
        // as 2 does the cloud queue in the tests below.
        const auto lock = Settings().Lock();
        Settings().ScanModel = 0;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    StartLive();
    auto& images = *FrameMemoryManager::Instance().image_queue_;
    const auto image = std::make_shared<cv::Mat>(2, 4, CV_8UC1, cv::Scalar(7));
    // The missing third element is the light-point list. The step leaves no packed image and no
    // pending output for it.
    ASSERT_TRUE(images.try_enqueue(std::make_shared<ImageFrame>(1, image, nullptr)));
    Core().FixedUpdate();
    EXPECT_FALSE(Core().GetRunTimeMat().packed_image) << "no light points, nothing to show";
    EXPECT_FALSE(Core().output_pending_flag);

    // Four points, one for each column of the 2 by 4 image.
    const auto points = std::make_shared<scan::ImgLightPointList>(4);
    ASSERT_TRUE(images.try_enqueue(std::make_shared<ImageFrame>(2, image, points)));
    Core().FixedUpdate();
    ASSERT_TRUE(Core().GetRunTimeMat().packed_image);
    EXPECT_FALSE(Core().GetRunTimeMat().packed_image->empty());
    EXPECT_EQ(std::get<0>(*Core().GetRunTimeMat().image_frame), 2u);
    EXPECT_EQ(Measured(), 0u) << "images run no job";
}

TEST_F(CaptureLoop, CloudHeightsAreDecodedAndCountedByTheJobState) {
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    StartLive();
    // Builds a one-row grid cloud whose two height codes sit on either side of the limit: 31999 is
    // the last real height, 5.0 + 31999 * 0.001 = 36.999, and 32000 marks an empty point.
    const auto cloud = [](std::uint64_t number) {
        auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
        mesh->width_ = 2;
        mesh->height_ = 1;
        mesh->is_16bit_type_ = true;
        mesh->x_pitch_ = mesh->y_pitch_ = 0.1;
        mesh->z_pitch_ = 0.001;
        mesh->z_offset_ = 5.0;
        mesh->heights16_ = {31999, 32000};
        auto frame = std::make_shared<CoreModule::PointCloudFrame>();
        std::get<0>(*frame) = {{"sequence", FrameMemoryManager::PointCloudSequenceType{}, 1}, number};
        std::get<1>(*frame)["00000000"] = std::make_tuple(0u, 0u, mesh);
        return frame;
    };
    const std::int32_t jobStates[] = {1, 4};
    // Kept outside the loop so that each cloud gets its own number; the check on the key then
    // proves the result is from this pass and not left from the one before.
    std::uint64_t number = 0;
    for (std::int32_t jobState : jobStates) {
        {
            const auto lock = Settings().Lock();
            Settings().JobState = jobState;
        }
        const std::uint64_t before = Core().GetRunTimeMat().processed_cloud_count;
        ASSERT_TRUE(FrameMemoryManager::Instance().sampled_point_cloud_queue_->try_enqueue(cloud(++number)));
        Core().FixedUpdate();
        const auto& post = Core().GetRunTimeMat().post_processed_cloud;
        ASSERT_TRUE(post) << jobState;
        EXPECT_EQ(std::get<0>(*post).second, number);
        const auto& mesh = std::get<5>(*post).first;
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->heights_.size(), 2u);
        EXPECT_FLOAT_EQ(mesh->heights_[0], static_cast<float>(5.0 + 31999 * 0.001));
        EXPECT_EQ(mesh->heights_[1], static_cast<float>(scan::InvalidValue));
        EXPECT_TRUE(std::get<3>(*post)) << "packed for the desktop program";
        EXPECT_EQ(Core().GetRunTimeMat().active_show_guid, Core().GetRunTimeMat().post_process_guid);
        // A job without tools counts a cloud only while the job state is 4.
        EXPECT_EQ(Core().GetRunTimeMat().processed_cloud_count, before + (jobState == 4 ? 1 : 0)) << jobState;
    }
}

// A cloud with rows left empty by lost frames: what its tools measured is
// shown invalid, never as a result.
TEST_F(CaptureLoop, ACloudThatLostRowsMakesItsToolsOutputsInvalid) {
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    StartLive();
    const auto job = job::JobManager::Instance().GetDefaultJob();
    ASSERT_TRUE(job);
    const auto tool = tools::testing::MakeTestTool();
    ASSERT_TRUE(job->AppendTool(tool));
    // The pass with 0 lost rows is the control: the same cloud and tool must then keep a valid
    // output.
    for (const std::int32_t lost : {0, 3}) {
        SCOPED_TRACE(lost);
        auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
        mesh->width_ = 2;
        mesh->height_ = 1;
        mesh->x_pitch_ = mesh->y_pitch_ = 0.1;
        mesh->z_pitch_ = 0.001;
        mesh->heights16_ = {100, 200};
        mesh->rows_lost_ = lost;
        auto frame = std::make_shared<CoreModule::PointCloudFrame>();
        std::get<0>(*frame) = {{"sequence", FrameMemoryManager::PointCloudSequenceType{}, 1}, 1};
        std::get<1>(*frame)["00000000"] = std::make_tuple(0u, 0u, mesh);
        // Sets the output to valid (0) before each pass, so that a 1 afterwards can only have been
        // set by this step.
        tool->OutputValue()->SetValid(0);
        const std::uint64_t before = Core().GetRunTimeMat().processed_cloud_count;
        ASSERT_TRUE(FrameMemoryManager::Instance().sampled_point_cloud_queue_->try_enqueue(frame));
        Core().FixedUpdate();
        // The count rises in both passes, so the invalid output does not come from a job that was
        // skipped.
        ASSERT_EQ(Core().GetRunTimeMat().processed_cloud_count, before + 1) << "the job ran on the cloud";
        EXPECT_EQ(tool->OutputValue()->GetValid(), lost > 0 ? 1 : 0);
    }
}

// Without uniform spacing the clouds come as scattered 16-bit points; the
// merge and the packers read their double form, which the step builds.
TEST_F(CaptureLoop, ScatteredCloudPointsAreDecodedBeforeTheMerge) {
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
        Settings().SampleMethod = 0;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    StartLive();
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    // A scattered cloud travels in the frame's third element and its merged form is read from
    // element 6; the grid clouds of the other tests use elements 1 and 5.
    cloud->is_grid_ = false;
    cloud->x_count_ = 3;
    cloud->y_count_ = 1;
    cloud->x_pitch_ = 0.5;
    cloud->y_pitch_ = 0.25;
    cloud->z_pitch_ = 0.01;
    cloud->x_min_ = -10.0;
    cloud->x_max_ = 10.0;
    cloud->y_min_ = 0.0;
    cloud->y_max_ = 2.0;
    cloud->z_min_ = 0.0;
    cloud->z_max_ = 50.0;
    cloud->offset_x_ = 4.0;
    cloud->offset_z_ = 5.0;
    // x from offset_x_, y from the centre of the y range, z from offset_z_.
    cloud->points16_ = {{2, -2, 100}, {32000, 32000, 32000}, {-4, 0, 1500}};
    auto frame = std::make_shared<CoreModule::PointCloudFrame>();
    std::get<0>(*frame) = {{"sequence", FrameMemoryManager::PointCloudSequenceType{}, 1}, 1};
    std::get<2>(*frame)["00000000"] = std::make_tuple(0u, 0u, cloud);
    ASSERT_TRUE(FrameMemoryManager::Instance().sampled_point_cloud_queue_->try_enqueue(frame));
    Core().FixedUpdate();

    const auto& post = Core().GetRunTimeMat().post_processed_cloud;
    ASSERT_TRUE(post);
    const auto& merged = std::get<6>(*post).first;
    ASSERT_TRUE(merged) << "the sensor's cloud is the top side";
    ASSERT_EQ(merged->points64_.size(), 3u);
    // First point: x = 4 + 2 * 0.5 = 5, y = 1 - 2 * 0.25 = 0.5 with 1 as the centre of 0 to 2, z =
    // 5 + 100 * 0.01 = 6. Third point: x = 4 - 4 * 0.5 = 2, y = 1, z = 5 + 1500 * 0.01 = 20. The
    // point coded 32000 stays in its place as an invalid one, so the indices still match the
    // input.
    const struct {
        double x, y, z;
    } expected[] = {
        {5.0, 0.5, 6.0}, {scan::InvalidValue, scan::InvalidValue, scan::InvalidValue}, {2.0, 1.0, 20.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(merged->points64_[i].x_, expected[i].x);
        EXPECT_DOUBLE_EQ(merged->points64_[i].y_, expected[i].y);
        EXPECT_DOUBLE_EQ(merged->points64_[i].z_, expected[i].z);
    }
    EXPECT_TRUE(std::get<3>(*post) && !std::get<3>(*post)->empty()) << "packed for the desktop program";
}

TEST_F(CaptureLoop, GapFillOnFillsThePostProcessedCloud) {
    {
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
        Settings().SampleMethod = 1;
        // The table is keyed like the cloud's entry in the frame below. The spacing turns the
        // filter's length into points: 0.3 / 0.1 = 3, so the gap of two empty points is short
        // enough to fill.
        Settings().PointSpacingTable["00000000"].spacing = 0.1;
        Settings().FilterGapFillingX_.Enabled = true;
        Settings().FilterGapFillingX_.Value = 0.3;  // three points
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    // Two settings changed, so each is announced under its own identifier.
    Settings().UpdateSettings(scan::ScanCommonGuid::FilterGapFillingXGuid_);
    StartLive();
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = 5;
    mesh->height_ = 1;
    mesh->x_pitch_ = mesh->y_pitch_ = 0.1;
    mesh->z_pitch_ = 0.5;  // heights the merge carries exactly
    // The gap lies between 100 and 130, which differ by 30 * 0.5 = 15 mm. The last point is empty
    // too, but has no neighbour on its right and must stay empty.
    mesh->heights16_ = {100, 32000, 32000, 130, 32000};
    auto frame = std::make_shared<CoreModule::PointCloudFrame>();
    std::get<0>(*frame) = {{"sequence", FrameMemoryManager::PointCloudSequenceType{}, 1}, 1};
    std::get<1>(*frame)["00000000"] = std::make_tuple(0u, 0u, mesh);
    ASSERT_TRUE(FrameMemoryManager::Instance().sampled_point_cloud_queue_->try_enqueue(frame));
    Core().FixedUpdate();
    const auto& post = Core().GetRunTimeMat().post_processed_cloud;
    ASSERT_TRUE(post);
    const auto& filtered = std::get<5>(*post).first;
    ASSERT_TRUE(filtered);
    // A rise of 15 mm is a step: the gap takes the lower side.
    EXPECT_EQ(filtered->heights16_, (std::vector<std::int16_t>{100, 100, 100, 130, 32000}));
    ASSERT_EQ(filtered->heights_.size(), 5u);
    // The filled point must show in the decoded heights as well as in the codes: 100 * 0.5 = 50,
    // while the unfilled last point decodes to the invalid value.
    EXPECT_FLOAT_EQ(filtered->heights_[1], 50.0F);
    EXPECT_EQ(filtered->heights_[4], static_cast<float>(scan::InvalidValue));
}

}  // namespace
