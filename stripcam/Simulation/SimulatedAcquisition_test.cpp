/*
 * Runs the simulated head as the library would: each test sets triggers through FpgaLogic, the
 * acquisition thread fills buffers of the strip device, and the test reads the records back and
 * compares their keys. The fixture queues four buffers and starts the stream before any test turns
 * global control on, and stops acquisition before it closes the stream. The head is reached
 * through Head() and outlives a test, so settings changed on it have to be put back. Tests of
 * timing freeze the FPGA's timer, which makes the number of due triggers exact however slowly the
 * test runs.
 */
#include "stripcam/Simulation/SimulatedAcquisition.h"

#include <gtest/gtest.h>

#include <vector>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/Laser.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Runnable/ImageLaneLayout.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK::Simulation {
namespace {

using Testing::Head;
using Testing::WaitUntil;

// Has to agree with the format set in SetUp(), since the record count is found by counting back
// from the buffer's end.
constexpr uint32_t kStripBufferBytes = 1024 * 640;

// The strip device opened as the strip stream opens it, read by the test.
class SimulatedAcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();
        fpga = CurrentFpgaLogic();
        ASSERT_TRUE(strip.Open("/dev/video1"));
        ASSERT_TRUE(strip.SetFmt(1024, 640));
        ASSERT_TRUE(strip.ReqBufs(4));
        ASSERT_TRUE(strip.StreamOn());
        ASSERT_TRUE(fpga->SetImageSize(2048, 1536));
        ASSERT_TRUE(fpga->SetCollectMode(0));
        ASSERT_TRUE(fpga->SetExpTime(0, 300, 4.175084f));
        ASSERT_TRUE(Foundation::SingletonHolder<DeviceManager>::Instance()->GetLaser()->Open());
    }
    void TearDown() override {
        Head().Fpga().FreezeTimer(std::nullopt);
        fpga->SetGlobalControl(0);
        // A frame on its way when acquisition stops is still written: into the
        // next test's buffers, unless the pass that made it has ended.
        Head().Acquisition().AwaitPass();
        // Only now can the stream go: acquisition is off and the last pass has ended, so no frame
        // is still being written into these buffers.
        strip.StreamOff();
        strip.Close();
        Head().Acquisition().SetStripFlushDelay(std::chrono::milliseconds(10));
    }
    // Reads filled buffers until `count` records arrived or `timeout` passed.
    std::vector<ProfileRecordHeader> Records(size_t count,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::vector<ProfileRecordHeader> records;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The count is checked between buffers and a buffer's records are all taken, so the result
        // can hold more than `count`; after a timeout it holds fewer, and callers have to check
        // the size.
        while (records.size() < count && std::chrono::steady_clock::now() < deadline) {
            auto* data = static_cast<uint8_t*>(strip.AwaitFilledBuffer(true, 100));
            if (data == nullptr) {
                continue;
            }
            // The last 8 bytes are the trailer with the record count, here at offset 655352.
            // Sampled mode keeps its count 4 bytes before the end, so that test reads its buffer
            // itself.
            const uint32_t limit = kStripBufferBytes - 8;
            WalkProfileRecords(
                data, limit, ReadLe32(data + limit), 2,
                [&](uint32_t, const ProfileRecordHeader& header) { records.push_back(header); });
            // The headers are copied by now. Without giving the buffer back, the four would run
            // out and later frames would be counted lost.
            EXPECT_TRUE(strip.QBuf(strip.Index()));
        }
        return records;
    }

    // Timer triggers every `spacingSetting` on a frozen timer: the timer
    // moves on a spacing at a time until the first frame shows the grid,
    // which starts where the head saw acquisition start.
    void StartOnAFrozenTimer(uint32_t spacingSetting, uint64_t& spacing, uint64_t& now,
                             std::vector<ProfileRecordHeader>& first) {
        now = 1000000;
        // Frozen before global control goes on, so that each timer value the head can see is
        // 1000000 plus whole spacings.
        Head().Fpga().FreezeTimer(now);
        ASSERT_TRUE(fpga->SetTriMode(0));
        ASSERT_TRUE(fpga->SetTriSpacing(spacingSetting));
        ASSERT_TRUE(fpga->SetGlobalControl(1));
        // The setting is not in timer ticks; the value read back is what gets added to the timer
        // and compared with time keys.
        spacing = fpga->GetTriSpacing();
        ASSERT_GT(spacing, 0u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (first.empty() && std::chrono::steady_clock::now() < deadline) {
            now += spacing;
            Head().Fpga().FreezeTimer(now);
            // The wait runs on the real clock, which the frozen timer does not stop, so a buffer
            // holding one record is still flushed within it.
            first = Records(1, std::chrono::milliseconds(200));
        }
        ASSERT_FALSE(first.empty());
    }

    std::shared_ptr<FpgaLogic> fpga;
    DevFOps::V4l2Fd strip;
};

TEST_F(SimulatedAcquisitionTest, EncoderModeMakesAFrameEverySpacingCounts) {
    ASSERT_TRUE(fpga->SetTriMode(1));
    ASSERT_TRUE(fpga->SetTriSpacing(25));
    ASSERT_TRUE(fpga->SetGlobalControl(1));
    // Counts advance because the scene's conveyor speed moves the belt; the test sets no encoder
    // count itself.
    const std::vector<ProfileRecordHeader> records = Records(20);
    ASSERT_GE(records.size(), 20u);
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].frame_key, records[i - 1].frame_key + 1);
        // Exactly 25 holds because a frame carries the count that triggered it, not the count
        // reached by the time it was rendered.
        EXPECT_EQ(records[i].encoder_key, records[i - 1].encoder_key + 25);
        EXPECT_GT(records[i].time_key, records[i - 1].time_key);
        EXPECT_EQ(records[i].point_count, 2048u);
    }
}

TEST_F(SimulatedAcquisitionTest, TimerTriggersLostToABacklogKeepTheTimersGrid) {
    uint64_t spacing = 0, now = 0;
    std::vector<ProfileRecordHeader> first;
    // A failed ASSERT in the helper only leaves the helper; this wrapper ends the test as well,
    // before `spacing` is used unset.
    ASSERT_NO_FATAL_FAILURE(StartOnAFrozenTimer(100, spacing, now, first));
    // Far more than the backlog the head makes up for, and half a spacing off its grid.
    const uint64_t late = now + 20000000 + spacing / 2;
    // At 20 ns a tick the 20000000 ticks are a jump of 0.4 s.
    Head().Fpga().FreezeTimer(late);
    std::vector<ProfileRecordHeader> records;
    // Frames triggered before the jump may still arrive first; they are read past until one is
    // later than the old timer value.
    while (records.empty() || records.back().time_key <= now) {
        std::vector<ProfileRecordHeader> more = Records(1);
        ASSERT_FALSE(more.empty());
        records.insert(records.end(), more.begin(), more.end());
    }
    EXPECT_GT(records.back().time_key, late - spacing);
    // A grid begun afresh at `late` would fail here: with a spacing of 5000, for instance, the
    // remainder would be 2500 instead of 0.
    EXPECT_EQ((records.back().time_key - first[0].time_key) % spacing, 0u) << records.back().time_key;
}

// A process that lost its cores for longer than 100 ms at a low rate: the
// frames come late, but every one of them and on the timer's grid.
TEST_F(SimulatedAcquisitionTest, ALowRatesBacklogIsMadeUpFrameByFrame) {
    uint64_t spacing = 0, now = 0;
    std::vector<ProfileRecordHeader> first;
    ASSERT_NO_FATAL_FAILURE(StartOnAFrozenTimer(10000, spacing, now, first));
    constexpr uint64_t kLateFrames = 30;
    // 5000000 ticks of 20 ns are 100 ms.
    ASSERT_GT(kLateFrames * spacing, 5000000u) << "later than 100 ms";
    // Counted from the last record's own key, so exactly 30 triggers are due, the last at the
    // frozen value itself. The timer then stands still and no further one can follow.
    Head().Fpga().FreezeTimer(first.back().time_key + kLateFrames * spacing);
    const std::vector<ProfileRecordHeader> records = Records(kLateFrames);
    ASSERT_EQ(records.size(), kLateFrames);
    // Starting from the record before the jump also shows that no frame is missing between it and
    // the backlog.
    ProfileRecordHeader previous = first.back();
    for (const ProfileRecordHeader& record : records) {
        EXPECT_EQ(record.frame_key, previous.frame_key + 1);
        EXPECT_EQ(record.time_key, previous.time_key + spacing);
        previous = record;
    }
}

TEST_F(SimulatedAcquisitionTest, ExternalEdgesTriggerOnlyWhileAcquisitionIsOn) {
    ASSERT_TRUE(fpga->SetTriMode(2));
    // The counter runs on from test to test, so only the difference counts.
    const uint64_t made = Head().Acquisition().FramesMade();
    Head().ExternalTriggerEdge(true);  // global control is off
    Head().ExternalTriggerEdge(false);
    ASSERT_TRUE(fpga->SetGlobalControl(1));
    for (int i = 0; i < 3; ++i) {
        Head().ExternalTriggerEdge(true);
        Head().ExternalTriggerEdge(false);  // falling edges make no frame
    }
    const std::vector<ProfileRecordHeader> records = Records(3);
    EXPECT_EQ(records.size(), 3u);
    // Records() stops once it has three; this also catches a frame made for the edge before
    // acquisition was on or for a falling edge.
    EXPECT_EQ(Head().Acquisition().FramesMade(), made + 3);
}

TEST_F(SimulatedAcquisitionTest, APartBufferIsHandedOverAfterTheFlushDelay) {
    Head().Acquisition().SetStripFlushDelay(std::chrono::milliseconds(30));
    ASSERT_TRUE(fpga->SetTriMode(3));
    ASSERT_TRUE(fpga->SetGlobalControl(1));
    // Taken before the trigger, so the measured time cannot come out shorter than the delay. There
    // is no upper bound, as a busy machine may add to it.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(fpga->ControlSoftwareTrigger());
    // One record does not fill the buffer, so only the flush delay can hand it over.
    const std::vector<ProfileRecordHeader> records = Records(1);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(30));
}

TEST_F(SimulatedAcquisitionTest, ImageCollectionSendsEachImagesLineRecordAsWell) {
    DevFOps::V4l2Fd video;
    // Later tests collect strips again, also when this one stops early.
    struct BackToStrips {
        std::shared_ptr<FpgaLogic> fpga;
        DevFOps::V4l2Fd& video;
        // Acquisition stops and its pass ends before the collect mode changes and the video stream
        // closes, so no image is under way to either. `video` is declared before `back` and so is
        // still alive here.
        ~BackToStrips() {
            fpga->SetGlobalControl(0);
            Head().Acquisition().AwaitPass();
            fpga->SetCollectMode(0);
            video.StreamOff();
            video.Close();
        }
    } back{fpga, video};
    ASSERT_TRUE(video.Open("/dev/video0"));
    // The extra row leaves room behind a full-sized image for the frame number read below at
    // PixelBytes().
    ASSERT_TRUE(video.SetFmt(Head().Acquisition().Profile().sensor_width,
                             Head().Acquisition().Profile().sensor_height + 1));
    ASSERT_TRUE(video.ReqBufs(2));
    ASSERT_TRUE(video.StreamOn());
    ASSERT_TRUE(fpga->SetCollectMode(1));
    ASSERT_TRUE(fpga->SetTriMode(3));
    ASSERT_TRUE(fpga->SetGlobalControl(1));
    ASSERT_TRUE(fpga->ControlSoftwareTrigger());
    uint8_t* image = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        image = static_cast<uint8_t*>(video.AwaitFilledBuffer(true, 10));
        return image != nullptr;
    }));
    const SimHeadProfile head = Head().Acquisition().Profile();
    // There was a single trigger, so the last frame is the one in this buffer, and its window
    // gives the image's true size.
    const auto frame = Head().Acquisition().LastFrame();
    ASSERT_TRUE(frame);
    const ImageLaneLayout layout{head.sensor_width, head.sensor_height, frame->window.width,
                                 frame->window.height};
    std::vector<uint8_t> scratch;
    ASSERT_TRUE(ReorderImageLanes(image, video.BufferLength(video.Index()), layout, scratch));
    const uint64_t imageFrame = ReadLe64(image + layout.PixelBytes());
    const std::vector<ProfileRecordHeader> records = Records(1);
    ASSERT_EQ(records.size(), 1u) << "no line record came with the image";
    // The shared frame number is what ties the line record to its image.
    EXPECT_EQ(records[0].frame_key, imageFrame);
    EXPECT_EQ(records[0].point_count, 2048u);
}

TEST_F(SimulatedAcquisitionTest, FramesWithoutAFreeBufferAreCountedLost) {
    // Cleared first, so that the wait below sees only losses of this test.
    ASSERT_EQ(fpga->ResetCallbackLostNum(), 0);
    ASSERT_TRUE(fpga->SetTriMode(0));
    ASSERT_TRUE(fpga->SetTriSpacing(100));
    ASSERT_TRUE(fpga->SetGlobalControl(1));  // nobody takes the four buffers back
    ASSERT_TRUE(WaitUntil([&] { return fpga->GetCallbackLostNum() > 0; }));
    ASSERT_TRUE(fpga->SetGlobalControl(0));
    EXPECT_GT(Head().Acquisition().FramesLost(), 0u);
}

TEST_F(SimulatedAcquisitionTest, SampledModeWritesFourBytePointsAndAFourByteCount) {
    ASSERT_TRUE(fpga->SetStripWriteMemMode(1));
    ASSERT_TRUE(fpga->SetTriMode(3));
    ASSERT_TRUE(fpga->SetGlobalControl(1));
    ASSERT_TRUE(fpga->ControlSoftwareTrigger());
    auto* data = static_cast<uint8_t*>(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return (data = static_cast<uint8_t*>(strip.AwaitFilledBuffer(true, 10))); }));
    // Were the count still written 8 bytes before the end, this word would not hold the 1.
    EXPECT_EQ(ReadLe32(data + kStripBufferBytes - 4), 1u);
    EXPECT_EQ(ReadProfileRecordHeader(data).point_count, 2048u);
    // SetUp() does not set the write mode, and Records() reads only the layout of mode 0.
    ASSERT_TRUE(fpga->SetStripWriteMemMode(0));
}

}  // namespace
}  // namespace QuorvaneSDK::Simulation
