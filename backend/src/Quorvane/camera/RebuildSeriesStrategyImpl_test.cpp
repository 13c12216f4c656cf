/*
 * Feeds hand-made raw buffers to the two strategies and compares the queued packets and loss
 * counters with the expected ones. A table covers the order of frames, gaps, stale records and
 * cycles across buffers; separate tests cover repeated frames, a full queue, cut records and the
 * FPGA path. The camera modules have to exist first, as the strategies reach the queues, counters
 * and last frame number through them.
 */
#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"

#include "Quorvane/camera/CameraTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

using testing::AppendRecord;
using testing::CameraModules;
using testing::FramesBuffer;
using testing::MakeRawBuffer;
using Frames = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // (frame number, time stamp)
using Packets = std::vector<std::vector<std::uint64_t>>;              // frame numbers per packet

// Frame numbers of every packet the strategy queued, oldest first.
template <class Queue>
Packets TakePackets(Queue& queue) {
    Packets packets;
    // This type ties the helper to the queue of the processor strategy. Dequeuing also empties it,
    // so a later check starts from nothing.
    std::shared_ptr<scan::ImgParsedLightLinePacket> packet;
    while (queue.try_dequeue(packet)) {
        std::vector<std::uint64_t> frames;
        for (const auto& record : packet->second.second) {
            frames.push_back(std::get<0>(record));
        }
        packets.push_back(frames);
    }
    return packets;
}

// One row of the table: the state before, the buffers and the outcome.
struct SequenceCase {
    const char* name;
    std::uint8_t exposures;
    std::uint64_t last_frame;      // the camera manager's last frame number before the buffers
    std::uint64_t min_time_stamp;  // records older than this are stale
    // Given to the same strategy one after another, so a cycle may continue from one to the next.
    std::vector<Frames> buffers;
    Packets packets;
    // Expected number of frames lost in transport, not of those skipped while waiting for a cycle
    // to begin.
    std::uint64_t lost;
};

TEST(RebuildSeriesStrategyImpl, FrameSequences) {
    // In the restart row, frame 2 follows the last frame 1 without a gap, but 2 % 2 is 0, so it is
    // skipped and not counted as lost. Frame 3 starts a cycle, and frame 7 waits in the first slot
    // until 8 arrives with the second buffer. In the lost-frame row, frame 4 is missing: the loss
    // is 1, the begun cycle with frame 3 is given up, and 5 starts a new one because 5 % 2 is 1.
    const SequenceCase cases[] = {
        {"one exposure", 1, 0, 0, {{{1, 10}, {2, 11}, {3, 12}}}, {{1}, {2}, {3}}, 0},
        {"two exposures",
         2,
         0,
         0,
         {{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
         {{1, 2}, {3, 4}, {5, 6}},
         0},
        {"cycle spans two buffers after a restart",
         2,
         1,
         0,
         {{{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, {{8, 8}}},
         {{3, 4}, {5, 6}, {7, 8}},
         0},
        {"lost frame restarts the cycle",
         2,
         0,
         0,
         {{{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}},
         {{1, 2}, {5, 6}},
         1},
        {"records out of order", 1, 0, 0, {{{3, 3}, {1, 1}, {2, 2}}}, {{1}, {2}, {3}}, 0},
        {"stale records are dropped and keep the last frame",
         1,
         0,
         100,
         {{{1, 50}, {2, 150}, {3, 160}}},
         {{2}, {3}},
         1},
        {"frame numbers going back count nothing", 1, 10, 0, {{{5, 5}, {6, 6}}}, {{5}, {6}}, 0},
        {"three exposures",
         3,
         0,
         0,
         {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{5, 5}, {6, 6}, {7, 7}}},
         {{1, 2, 3}, {4, 5, 6}},
         0},
        {"empty buffer", 2, 0, 0, {{}}, {}, 0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every row, so queued packets and counters of one row do not reach the
        // next.
        CameraModules modules("Q2205-tx48-arm_rebuild");
        ArmRebuildSeriesStrategyImpl strategy;
        strategy.ResetParam(c.exposures, c.min_time_stamp, 0.01, 0.02);
        // Set by hand because ResetParam() does not touch it; the first record of the row is
        // compared with this number.
        modules.Camera().last_frame_id_ = c.last_frame;
        for (const Frames& frames : c.buffers) {
            strategy.ParseLightLineData(FramesBuffer(frames, {64, 128}, 2));
        }
        EXPECT_EQ(TakePackets(*modules.Memory().parsed_light_line_queue_), c.packets);
        EXPECT_EQ(modules.Statistics().camera_profile_transport_drop.load(), c.lost);
        // No row fills the queue, so a packet missing from the result cannot be explained by a
        // refused one.
        EXPECT_EQ(modules.Statistics().profile_reconstruction_trigger_drop.load(), 0u);
    }
}

TEST(RebuildSeriesStrategyImpl, RepeatedFrameNumberKeepsTheFirstRecord) {
    CameraModules modules("Q2205-tx48-arm_rebuild");
    ArmRebuildSeriesStrategyImpl strategy;
    strategy.ResetParam(1, 0, 0, 0);
    std::vector<char> bytes;
    AppendRecord(bytes, 1, 1, 0, {64}, 2);
    // The same frame number with three points instead of one, so the number of points tells which
    // record was kept.
    AppendRecord(bytes, 1, 1, 0, {64, 128, 192}, 2);
    strategy.ParseLightLineData(MakeRawBuffer(2, bytes));
    std::shared_ptr<scan::ImgParsedLightLinePacket> packet;
    ASSERT_TRUE(modules.Memory().parsed_light_line_queue_->try_dequeue(packet));
    EXPECT_EQ(std::get<3>(packet->second.second.at(0)).size(), 1u);
    EXPECT_FALSE(modules.Memory().parsed_light_line_queue_->try_dequeue(packet));
}

TEST(RebuildSeriesStrategyImpl, FullQueueLosesThePacketOncePerExposure) {
    CameraModules modules("Q2205-tx48-arm_rebuild");
    FrameMemoryManager& memory = modules.Memory();
    auto filler = std::make_shared<scan::ImgParsedLightLinePacket>();
    std::size_t queued = 0;
    // Fills the queue through the same token the strategy uses, until an enqueue is refused. One
    // shared filler object is enough, as its content does not matter.
    while (memory.parsed_light_line_queue_->try_enqueue(*memory.parsed_light_line_token_, filler)) {
        ++queued;
    }
    EXPECT_EQ(queued, 5120u);

    ArmRebuildSeriesStrategyImpl strategy;
    strategy.ResetParam(3, 0, 0, 0);
    // Frames 1 to 3 complete a packet that the full queue refuses, which adds 3 to the counter.
    // Frame 4 goes into the first slot of a new packet.
    strategy.ParseLightLineData(FramesBuffer({{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {64}, 2));
    EXPECT_EQ(modules.Statistics().profile_reconstruction_trigger_drop.load(), 3u);

    // Room again: frame 4 began the next cycle, which now completes.
    memory.ClearCacheBuffer();
    // Frame 4 waited in the strategy's own packet, not in the queue, so clearing the queue did not
    // remove it. Frames 5 and 6 complete it, and 7 begins a cycle that stays unfinished.
    strategy.ParseLightLineData(FramesBuffer({{5, 5}, {6, 6}, {7, 7}}, {64}, 2));
    EXPECT_EQ(TakePackets(*memory.parsed_light_line_queue_), (Packets{{4, 5, 6}}));
}

TEST(RebuildSeriesStrategyImpl, MalformedRecordEndsTheBufferAndIsCounted) {
    CameraModules modules("Q2205-tx48-arm_rebuild");
    ArmRebuildSeriesStrategyImpl strategy;
    strategy.ResetParam(1, 0, 0, 0);
    std::vector<char> bytes;
    AppendRecord(bytes, 1, 1, 0, {64}, 2);
    AppendRecord(bytes, 2, 2, 0, {64, 64}, 2);
    bytes.resize(bytes.size() - 1);  // the second record's last point is cut
    // The header claims three records.
    strategy.ParseLightLineData(MakeRawBuffer(3, bytes));
    EXPECT_EQ(TakePackets(*modules.Memory().parsed_light_line_queue_), (Packets{{1}}));
    // The second record fails, and the third exists in the header alone; both count, which makes 3
    // - 1 = 2.
    EXPECT_EQ(modules.Statistics().camera_buffer_malformed_drop.load(), 2u);
}

TEST(RebuildSeriesStrategyImpl, FpgaStrategyQueuesCalibratedCodes) {
    CameraModules modules("Q2105");
    FpgaRebuildSeriesStrategyImpl strategy;
    EXPECT_TRUE(strategy.IsFpgaRebuild());
    strategy.ResetParam(0, 0, 0.01, 0.02);  // 0 exposures is taken as 1
    EXPECT_EQ(strategy.GetExposureCount(), 1);
    // Packs the five values checked below into one word: column from bit 0, row from bit 12,
    // brightness from bit 23, the x code from bit 31 and the z code from bit 47. The values
    // differ, so a mixed-up field would show.
    const std::uint64_t word = 12 | 34ull << 12 | 56ull << 23 | 700ull << 31 | 800ull << 47;
    strategy.ParseLightLineData(FramesBuffer({{1, 1}}, {word}, 8));
    std::shared_ptr<scan::FpgaParsedLightLinePacket> packet;
    ASSERT_TRUE(modules.Memory().recon_parsed_light_line_queue_->try_dequeue(packet));
    const scan::LightPointFPGA& point = std::get<3>(packet->second.second.at(0)).at(0);
    EXPECT_EQ(point.column, 12);
    EXPECT_EQ(point.row, 34);
    EXPECT_EQ(point.brightness, 56);
    // The codes are expected as packed, not multiplied by the resolutions 0.01 and 0.02 given
    // above.
    EXPECT_EQ(point.x_code, 700);
    EXPECT_EQ(point.z_code, 800);
    std::shared_ptr<scan::ImgParsedLightLinePacket> other;
    // The processor strategy's queue must stay empty, as its reader expects another point type.
    EXPECT_FALSE(modules.Memory().parsed_light_line_queue_->try_dequeue(other));
}

}  // namespace
}  // namespace Quorvane
