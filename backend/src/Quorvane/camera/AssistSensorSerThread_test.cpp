#include "Quorvane/camera/AssistSensorSerThread.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <chrono>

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

    for (std::uint64_t stamp : {3u, 1u, 2u}) {
        auto record = std::make_shared<SensorFrameProfileData>();
        record->sensor_id = "ASSIST";
        record->time_stamp = stamp;
        record->profile = std::make_shared<scan::ProfileData>();
        modules.Memory().sensor_frame_queue_->enqueue(std::move(record));
    }
    for (std::uint64_t expected : {3u, 1u, 2u}) {
        std::shared_ptr<std::string> packed;
        ASSERT_TRUE(modules.Memory().profile_ser_queue_->wait_dequeue_timed(packed, std::chrono::seconds(5)));
        const auto record = SensorFrameProfileData::FastDeserialization(packed->data(), packed->size());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->time_stamp, expected);
    }

    AssistSensorSerThread::DestroyIns();
    EXPECT_FALSE(AssistSensorSerThread::IsStarted());
    EXPECT_EQ(AssistSensorSerThread::GetIns(), nullptr);
}

}  // namespace
}  // namespace Quorvane
