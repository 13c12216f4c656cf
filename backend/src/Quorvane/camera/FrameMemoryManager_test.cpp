/*
 * Fills, drains and destroys the real queues to check their capacities, what the Clear methods
 * remove and what shutdown releases. CameraModules starts the modules for a named head, and the
 * head's series sets the profile capacity. Queues are filled with try_enqueue, with a token where
 * the queue has one, so a refusal marks the point where the preallocated blocks are used up.
 * Counts are compared with size_approx, which is exact here because no other thread touches the
 * queues at that moment.
 */
#include "Quorvane/camera/FrameMemoryManager.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/SensorFrameProfileData.h"

#include <gtest/gtest.h>

#include <thread>

namespace Quorvane {
namespace {

using testing::CameraModules;

// Enqueues the same shared pointer until the queue refuses and returns how many times it fitted.
// The loop ends only because try_enqueue does not allocate; enqueue would go on until memory ran
// out.
template <class Queue, class Element>
std::size_t FillImplicitly(Queue& queue, const std::shared_ptr<Element>& element) {
    std::size_t count = 0;
    while (queue.try_enqueue(element)) {
        ++count;
    }
    return count;
}

TEST(FrameMemoryManager, QueuesHoldWhatWasAllocatedAtStartUp) {
    CameraModules modules("Q2105");  // profile queue capacity 1024
    FrameMemoryManager& memory = modules.Memory();
    const auto frame = std::make_shared<SensorFrameProfileData>();
    // 32 blocks for the capacity and 3 more for the per-sensor frame queues'
    // two producers, all of which one producing thread may fill; a second
    // then finds the queue full.
    EXPECT_EQ(FillImplicitly(*memory.own_frame_queue_, frame), 1024u + 3u * 32);
    std::size_t second = 0;
    // A new thread becomes a second implicit producer with no block of its own yet. The join comes
    // before second is read, so the plain variable needs no lock.
    std::thread([&] { second = FillImplicitly(*memory.own_frame_queue_, frame); }).join();
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(FillImplicitly(*memory.profinet_measurement_queue_,
                             std::make_shared<FrameMemoryManager::ProfinetRecord>()),
              4u);
    EXPECT_EQ(FillImplicitly(*memory.image_queue_, std::make_shared<ImageFrame>()), 8u);
    EXPECT_EQ(FillImplicitly(*memory.modbus_queue_, std::make_shared<FrameMemoryManager::ModbusRecord>()),
              1024u);

    const auto packet = std::make_shared<scan::SampledProfilePacket>();
    std::size_t sampled = 0;
    // Goes through the explicit producer of the token. This queue was built with the capacity
    // alone, so it holds exactly 32 blocks of 32 and no spare ones.
    while (memory.sampled_profile_queue_->try_enqueue(*memory.sampled_profile_token_, packet)) {
        ++sampled;
    }
    EXPECT_EQ(sampled, 1024u);
}

// A head whose queues hold 5120 frames: one producing thread without a
// token (as the reconstruction hands its frames on) may fill them whole.
TEST(FrameMemoryManager, OneProducerFillsAQueueOfMoreThanThirtyTwoBlocks) {
    // The 5120 places are 160 blocks of 32. By the library's default an implicit producer indexes
    // 32 blocks at first, and try_enqueue does not enlarge that index, so the traits have to
    // provide a larger one.
    CameraModules modules("Q2205-tx48-arm_rebuild-MEM0001");  // profile queue capacity 5120
    FrameMemoryManager& memory = modules.Memory();
    EXPECT_EQ(FillImplicitly(*memory.sync_frame_queue_, std::make_shared<MatchedProfileType>()), 5120u);
    EXPECT_EQ(FillImplicitly(*memory.profile_ser_queue_, std::make_shared<std::string>()), 5120u);
}

TEST(FrameMemoryManager, ClearCacheBufferDrainsTheStageQueuesOnly) {
    CameraModules modules("Q2501");
    FrameMemoryManager& memory = modules.Memory();
    // Twenty-five elements take three bulks of Drain, 10, 10 and 5, in a plain queue and in a
    // waiting one.
    for (int i = 0; i < 25; ++i) {
        memory.sync_frame_queue_->try_enqueue(std::make_shared<MatchedProfileType>());
        memory.digital1_queue_->try_enqueue(std::make_shared<std::int64_t>(i));
    }
    memory.unparsed_light_line_queue_->try_enqueue(*memory.unparsed_light_line_token_,
                                                   std::make_shared<RawLineBuffer>());
    memory.notify_msg_queue_->try_enqueue(*memory.notify_msg_token_, std::make_shared<std::string>("n"));
    memory.own_frame_queue_->try_enqueue(std::make_shared<SensorFrameProfileData>());
    memory.sensor_frame_queue_->try_enqueue(std::make_shared<SensorFrameProfileData>());

    // The three queues checked next have to be empty afterwards, while the notification and the
    // two per-sensor frames stay.
    memory.ClearCacheBuffer();
    EXPECT_EQ(memory.sync_frame_queue_->size_approx(), 0u);
    EXPECT_EQ(memory.digital1_queue_->size_approx(), 0u);
    EXPECT_EQ(memory.unparsed_light_line_queue_->size_approx(), 0u);
    EXPECT_EQ(memory.notify_msg_queue_->size_approx(), 1u);
    EXPECT_EQ(memory.own_frame_queue_->size_approx(), 1u);
    EXPECT_EQ(memory.sensor_frame_queue_->size_approx(), 1u);

    memory.ClearSensorProfileFrameCacheBuffer();
    EXPECT_EQ(memory.own_frame_queue_->size_approx(), 0u);
    EXPECT_EQ(memory.sensor_frame_queue_->size_approx(), 0u);
}

TEST(FrameMemoryManager, DrainingWorksInBulksOfTen) {
    CameraModules modules("Q2501");
    FrameMemoryManager& memory = modules.Memory();
    // The counts cover an empty queue, one short bulk, one full bulk that needs a second, empty
    // one, and several bulks. All fit into the queue's 32 places.
    for (int count : {0, 9, 10, 25}) {
        for (int i = 0; i < count; ++i) {
            memory.ethernet_ascii_queue_->try_enqueue(std::make_shared<std::string>("x"));
        }
        memory.ClearEthernetCacheBuffer();
        EXPECT_EQ(memory.ethernet_ascii_queue_->size_approx(), 0u) << count;
    }
}

TEST(FrameMemoryManager, ShutDownReleasesQueuedElements) {
    std::weak_ptr<MatchedProfileType> watched;
    {
        CameraModules modules("Q2205");
        auto frame = std::make_shared<MatchedProfileType>();
        // The weak pointer watches the frame without keeping it alive.
        watched = frame;
        // At the end of the scope the local frame goes first, being declared after modules. The
        // queue then holds the last reference, so the frame expires only if the shutdown destroys
        // the queue's content.
        ASSERT_TRUE(modules.Memory().point_cloud_frame_queue_->try_enqueue(
            *modules.Memory().point_cloud_frame_token_, frame));
    }
    EXPECT_TRUE(watched.expired());
}

TEST(FrameMemoryManager, NeedsTheSeriesStrategy) {
    // OnStartUp reports a null strategy with std::runtime_error, which is not a std::logic_error;
    // the error expected here therefore arises before that check.
    EXPECT_THROW(FrameMemoryManager::StartUp(), std::logic_error);
    FrameMemoryManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
