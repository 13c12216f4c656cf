/*
 * Checks which frames end up in queued packets, which are counted as lost, and how the worker is
 * created and stopped. Except in the life cycle test, the worker thread is not started: the tests
 * call ParseSampledBuffer directly, so results can be read as soon as it returns. The settings are
 * written before the first parse, because that call finds no packet yet and takes them then.
 */
#include "Quorvane/recon/SampledImgLightLineParseThread.h"

#include "Quorvane/camera/CameraTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

using testing::CameraModules;
using testing::FramesBuffer;
using Frames = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // (frame number, time stamp)
using Packets = std::vector<std::vector<std::uint64_t>>;

// Drains the queue and reduces each packet to its frame numbers, in slot order. Packets taken here
// are gone, so a later call sees only newer ones.
Packets TakePackets(FrameMemoryManager& memory) {
    Packets packets;
    std::shared_ptr<scan::SampledProfilePacket> packet;
    while (memory.sampled_profile_queue_->try_dequeue(packet)) {
        std::vector<std::uint64_t> frames;
        for (const auto& slot : packet->second.second) {
            EXPECT_TRUE(std::get<3>(slot).received);
            frames.push_back(std::get<0>(slot));
        }
        packets.push_back(frames);
    }
    return packets;
}

// One run of the parser: the settings and last frame to start from, the records to feed, and the
// results expected. The lost field counts frame numbers missing from the sequence, not records
// that arrived and were dropped.
struct SampledCase {
    const char* name;
    std::uint8_t exposures;
    std::uint64_t last_frame;
    std::uint64_t min_time_stamp;
    Frames frames;
    Packets packets;
    std::uint64_t lost;
    std::uint64_t last_after;
};

TEST(SampledImgLightLineParseThread, FrameSequences) {
    // In the last case frames 1 and 2 fill two slots, then 4 shows that 3 is missing. Frame 4 is
    // dropped although 4 % 3 is 1, and 5 and 6 cannot open a cycle, so the only packet is 7, 8, 9.
    const SampledCase cases[] = {
        {"one exposure", 1, 6, 0, {{7, 7}, {8, 8}, {9, 9}}, {{7}, {8}, {9}}, 0, 9},
        {"two exposures", 2, 0, 0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{1, 2}, {3, 4}}, 0, 4},
        {"cycle starts at an odd frame", 2, 1, 0, {{2, 2}, {3, 3}, {4, 4}}, {{3, 4}}, 0, 4},
        {"the record that shows a gap is dropped", 1, 5, 0, {{8, 8}, {9, 9}}, {{9}}, 2, 9},
        {"stale record keeps the last frame", 1, 0, 100, {{1, 50}, {1, 150}, {2, 160}}, {{1}, {2}}, 0, 2},
        {"three exposures across a gap",
         3,
         0,
         0,
         {{1, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}},
         {{7, 8, 9}},
         1,
         9},
    };
    for (const SampledCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraModules modules("Q2410");
        SampledImgLightLineParseThread::CreateIns();
        SampledImgLightLineParseThread& worker = *SampledImgLightLineParseThread::GetIns();
        worker.exposure_group_size_ = c.exposures;
        worker.min_time_stamp_ = c.min_time_stamp;
        modules.Camera().last_frame_id_ = c.last_frame;
        worker.ParseSampledBuffer(FramesBuffer(c.frames, {1u | 200u << 8}, 4));
        EXPECT_EQ(TakePackets(modules.Memory()), c.packets);
        EXPECT_EQ(modules.Statistics().camera_profile_transport_drop.load(), c.lost);
        EXPECT_EQ(modules.Camera().last_frame_id_, c.last_after);
        // CreateIns keeps an existing instance, so without this the next case would inherit the
        // slot index, packet and settings of this one.
        SampledImgLightLineParseThread::DestroyIns();
    }
}

// Frame 1 is older than the minimum stamp and frame 5 does not follow 0, so only frame 6 is
// queued, from the slot both had used.
TEST(SampledImgLightLineParseThread, ASlotReusedAfterADroppedRecordHoldsOnlyItsOwnValues) {
    CameraModules modules("Q2410");
    SampledImgLightLineParseThread::CreateIns();
    SampledImgLightLineParseThread& worker = *SampledImgLightLineParseThread::GetIns();
    worker.exposure_group_size_ = 1;
    worker.min_time_stamp_ = 100;
    modules.Camera().last_frame_id_ = 0;
    // The stale record and the gap record are parsed into slot 0 and dropped.
    worker.ParseSampledBuffer(
        FramesBuffer({{1, 50}, {5, 150}, {6, 160}}, {1u | 200u << 8, 2u | 201u << 8}, 4));
    std::shared_ptr<scan::SampledProfilePacket> packet;
    ASSERT_TRUE(modules.Memory().sampled_profile_queue_->try_dequeue(packet));
    const scan::SampledData& data = std::get<3>(packet->second.second.at(0));
    EXPECT_EQ(std::get<0>(packet->second.second.at(0)), 6u);
    // Each record brings two values and the parser appends, so a slot that was not emptied would
    // hold six here.
    EXPECT_EQ(data.z_codes.size(), 2u);
    EXPECT_EQ(data.brightness.size(), 2u);
    EXPECT_FALSE(modules.Memory().sampled_profile_queue_->try_dequeue(packet));
    SampledImgLightLineParseThread::DestroyIns();
}

TEST(SampledImgLightLineParseThread, FullQueueLosesThePacketOncePerExposure) {
    CameraModules modules("Q2410");
    FrameMemoryManager& memory = modules.Memory();
    auto filler = std::make_shared<scan::SampledProfilePacket>();
    // The same filler is queued until the queue refuses it. It goes in under the token the worker
    // also uses, so the worker's own attempt meets the full queue.
    while (memory.sampled_profile_queue_->try_enqueue(*memory.sampled_profile_token_, filler)) {
    }
    SampledImgLightLineParseThread::CreateIns();
    SampledImgLightLineParseThread& worker = *SampledImgLightLineParseThread::GetIns();
    worker.exposure_group_size_ = 3;
    worker.ParseSampledBuffer(FramesBuffer({{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {0}, 4));
    // One packet of three frames was refused, and the counter grows by frames, not packets.
    EXPECT_EQ(modules.Statistics().profile_reconstruction_trigger_drop.load(), 3u);
    EXPECT_EQ(worker.slot_index_, 1u);  // frame 4 began a fresh packet
    SampledImgLightLineParseThread::DestroyIns();
}

TEST(SampledImgLightLineParseThread, MalformedRecordEndsTheBuffer) {
    CameraModules modules("Q2501");
    SampledImgLightLineParseThread::CreateIns();
    SampledImgLightLineParseThread& worker = *SampledImgLightLineParseThread::GetIns();
    RawLineBufferPtr buffer = FramesBuffer({{1, 1}, {2, 2}}, {0, 0}, 4);
    // Records 0 and 1 parse and are queued before the failure at index 2, which adds 4 - 2 = 2 to
    // the drop counter. Packets already queued stay valid.
    std::get<0>(*buffer) = 4;  // two more records than the bytes hold
    worker.ParseSampledBuffer(buffer);
    EXPECT_EQ(TakePackets(modules.Memory()), (Packets{{1}, {2}}));
    EXPECT_EQ(modules.Statistics().camera_buffer_malformed_drop.load(), 2u);
    SampledImgLightLineParseThread::DestroyIns();
}

TEST(SampledImgLightLineParseThread, LifeCycle) {
    CameraModules modules("Q2410");
    EXPECT_FALSE(SampledImgLightLineParseThread::IsStarted());
    EXPECT_TRUE(SampledImgLightLineParseThread::CreateIns());
    SampledImgLightLineParseThread* first = SampledImgLightLineParseThread::GetIns();
    // A second CreateIns also reports success but must keep the first instance, so pointers held
    // to it remain good.
    EXPECT_TRUE(SampledImgLightLineParseThread::CreateIns());
    EXPECT_EQ(SampledImgLightLineParseThread::GetIns(), first);

    // A value other than zero, so that the rewind done by ShutDown can be seen.
    first->slot_index_ = 3;
    first->ShutDown();  // not running: still asks for a clear and rewinds
    EXPECT_TRUE(first->clear_request_);
    EXPECT_EQ(first->slot_index_, 0u);

    first->StartUp();
    // Starting twice must be harmless and leave the worker running.
    first->StartUp();
    EXPECT_TRUE(first->running_);
    // Destroyed while still running, so this also covers stopping a live thread on the way out.
    SampledImgLightLineParseThread::DestroyIns();
    EXPECT_FALSE(SampledImgLightLineParseThread::IsStarted());
}

}  // namespace
}  // namespace Quorvane
