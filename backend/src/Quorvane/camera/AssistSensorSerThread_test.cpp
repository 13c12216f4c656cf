/*
 * Drives the packing thread through the real frame memory queues: records go in on one side and
 * their bytes are unpacked again on the other. The instance belongs to the whole process, so each
 * test destroys it before it ends and the next one starts with none. Where CameraModules is used,
 * it is constructed before the thread is created and outlives it, because the worker uses the
 * queues reached through it.
 */
#include "Quorvane/camera/AssistSensorSerThread.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Quorvane {
namespace {

TEST(AssistSensorSerThread, PacksQueuedRecordsInOrder) {
    testing::CameraModules modules("Q2105");
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
    AssistSensorSerThread::DestroyIns();  // nothing to destroy
    EXPECT_TRUE(AssistSensorSerThread::CreateIns());
    AssistSensorSerThread* first = AssistSensorSerThread::GetIns();
    EXPECT_TRUE(AssistSensorSerThread::CreateIns());
    EXPECT_EQ(AssistSensorSerThread::GetIns(), first);

    // The stamps are deliberately not ascending: output sorted by time would give 1, 2, 3 and
    // fail.
    for (std::uint64_t stamp : {3u, 1u, 2u}) {
        auto record = std::make_shared<SensorFrameProfileData>();
        record->sensor_id = "ASSIST";
        record->time_stamp = stamp;
        record->profile = std::make_shared<scan::ProfileData>();
        modules.Memory().sensor_frame_queue_->enqueue(std::move(record));
    }
    for (std::uint64_t expected : {3u, 1u, 2u}) {
        std::shared_ptr<std::string> packed;
        // The worker may be in its 10 ms sleep when the records arrive, so the test waits for each
        // result, with 5 seconds as the bound.
        ASSERT_TRUE(modules.Memory().profile_ser_queue_->wait_dequeue_timed(packed, std::chrono::seconds(5)));
        const auto record = SensorFrameProfileData::FastDeserialization(packed->data(), packed->size());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->time_stamp, expected);
    }

    AssistSensorSerThread::DestroyIns();
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
    EXPECT_EQ(AssistSensorSerThread::GetIns(), nullptr);
}

TEST(AssistSensorSerThread, AnIdleThreadPacksNothing) {
    testing::CameraModules modules("Q2105");
    ASSERT_TRUE(AssistSensorSerThread::CreateIns());
    // Several 10 ms idle passes over an empty queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::shared_ptr<std::string> packed;
    // No waiting here: anything the worker had wrongly packed would already be in the queue after
    // the 60 ms.
    EXPECT_FALSE(modules.Memory().profile_ser_queue_->try_dequeue(packed));
    EXPECT_TRUE(AssistSensorSerThread::IsStarted());

    // A record queued after the idle passes still comes out.
    auto record = std::make_shared<SensorFrameProfileData>();
    record->sensor_id = "ASSIST";
    record->time_stamp = 9;
    record->profile = std::make_shared<scan::ProfileData>();
    modules.Memory().sensor_frame_queue_->enqueue(std::move(record));
    ASSERT_TRUE(modules.Memory().profile_ser_queue_->wait_dequeue_timed(packed, std::chrono::seconds(5)));
    const auto back = SensorFrameProfileData::FastDeserialization(packed->data(), packed->size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time_stamp, 9u);

    // Stopping takes at most one idle pass.
    const auto before = std::chrono::steady_clock::now();
    AssistSensorSerThread::DestroyIns();
    // One second is far more than a 10 ms pass, which leaves room for a slow machine but still
    // catches a worker that is slow to notice the stop flag.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
}

TEST(AssistSensorSerThread, AStartWithoutFrameMemoryEndsTheThread) {
    // The case depends on no frame memory being up, so it constructs no CameraModules and asserts
    // the state first.
    ASSERT_FALSE(FrameMemoryManager::IsStartedUp());
    EXPECT_TRUE(AssistSensorSerThread::CreateIns());
    // Started means that an instance exists, not that its thread is still working; here Run
    // returns almost at once.
    EXPECT_TRUE(AssistSensorSerThread::IsStarted());
    // A thread whose function has returned is still joinable, so the destructor joins it as usual.
    AssistSensorSerThread::DestroyIns();
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
    EXPECT_EQ(AssistSensorSerThread::GetIns(), nullptr);
}

}  // namespace
}  // namespace Quorvane
