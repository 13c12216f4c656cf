#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/scan/generation/GenerationTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace Quorvane {
namespace {

std::shared_ptr<scan::ScanProPointCloud> ResampleGrid(std::int16_t code) {
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    EXPECT_TRUE(cloud->InitialSet16Type(0.0, 4, 0.0, 5, 0.0, 60.0, 1.0, 1.0, false, 0, 0, 0, 0, 0, 0));
    cloud->heights16_.assign(cloud->heights16_.size(), code);
    return cloud;
}

PartListEntryPtr WholeBuffer(const CloudBuffer& buffer, bool handBack, std::int32_t rows, bool part = false,
                             std::int32_t lost = 0) {
    return std::make_shared<PartListEntry>(
        buffer, part, handBack, nullptr, rows, FrameKey{7, 8, 9},
        PointCloudSequenceInfo{"G", FrameMemoryManager::kSequenceSingle, 1}, lost);
}

class ResampleThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        PointCloudResampleThread::ClearPointCloudCountValue();
        PointCloudResampleThread::CreateIns();
        resample().SetHandBack([this](CloudBuffer buffer) {
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(std::move(buffer));
        });
    }
    void TearDown() override { PointCloudResampleThread::DestroyIns(); }

    static PointCloudResampleThread& resample() { return *PointCloudResampleThread::GetIns(); }
    std::size_t HandedCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return handed.size();
    }
    std::shared_ptr<FrameMemoryManager::PointCloudFrame> NextFrame() {
        std::shared_ptr<FrameMemoryManager::PointCloudFrame> frame;
        testing::EventuallyTrue(
            [&] { return modules.Memory().sampled_point_cloud_queue_->try_dequeue(frame); });
        return frame;
    }

    testing::CameraModules modules{"Q2105"};
    CloudBuffer buffer{{"A", std::make_tuple(3u, 4u, ResampleGrid(12))}};
    std::mutex mutex;
    std::vector<CloudBuffer> handed;
};

TEST_F(ResampleThreadTest, AWholeBufferBecomesAMeshRecordAndItsBufferComesBack) {
    resample().StartUp();
    resample().EnqueuePartList(WholeBuffer(buffer, true, 3));
    const auto frame = NextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::get<0>(*frame).second, 1u);
    EXPECT_EQ(std::get<0>(std::get<0>(*frame).first), "G");
    EXPECT_EQ(std::get<4>(*frame), (FrameKey{7, 8, 9}));
    ASSERT_EQ(std::get<1>(*frame).count("A"), 1u);
    const auto& [first, second, mesh] = std::get<1>(*frame).at("A");
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(second, 4u);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->height_, 3);
    EXPECT_EQ(mesh->width_, 4);
    EXPECT_TRUE(testing::EventuallyTrue([&] { return HandedCount() == 1; }));
    EXPECT_EQ(resample().GetListSize(), 0);
    EXPECT_EQ(modules.Statistics().point_cloud_enq_job_trigger.load(), 1u);
    EXPECT_EQ(mesh->rows_lost_, 0);
}

// The rows a buffer lost go with its mesh, so that what is measured on it
// can say so: as many as the record counted when it was queued.
TEST_F(ResampleThreadTest, TheRowsABufferLostGoWithItsMesh) {
    resample().StartUp();
    resample().EnqueuePartList(WholeBuffer(buffer, true, 3, false, 2));
    const auto frame = NextFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(std::get<1>(*frame).count("A"), 1u);
    const auto& mesh = std::get<2>(std::get<1>(*frame).at("A"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->rows_lost_, 2);
}

TEST_F(ResampleThreadTest, ABackloggedConsumerShedsTheRecordButTheBufferStillComesBack) {
    auto& queue = *modules.Memory().sampled_point_cloud_queue_;
    queue.enqueue(std::make_shared<FrameMemoryManager::PointCloudFrame>());
    queue.enqueue(std::make_shared<FrameMemoryManager::PointCloudFrame>());
    resample().StartUp();
    resample().EnqueuePartList(WholeBuffer(buffer, true, 3));
    EXPECT_TRUE(testing::EventuallyTrue([&] { return HandedCount() == 1; }));
    EXPECT_EQ(resample().GetListSize(), 0);
    EXPECT_EQ(queue.size_approx(), 2u);
    EXPECT_EQ(modules.Statistics().point_cloud_enq_job_trigger.load(), 0u);
    EXPECT_EQ(modules.Statistics().point_cloud_enq_job_drop_trigger.load(), 0u);
}

TEST_F(ResampleThreadTest, BuffersComeBackOnceAfterTheLastPartOfAFrame) {
    // Records queued before the worker starts, so the hand-back order is seen whole.
    resample().EnqueuePartList(WholeBuffer(buffer, false, 2, true));
    resample().EnqueuePartList(WholeBuffer(buffer, false, 3, true));
    resample().EnqueuePartList(WholeBuffer(buffer, true, 4, true));
    EXPECT_EQ(resample().GetMaxPartRowIndex(buffer), 4);
    CloudBuffer other{{"A", std::make_tuple(0u, 0u, ResampleGrid(1))}};
    EXPECT_EQ(resample().GetMaxPartRowIndex(other), -1);
    resample().StartUp();
    EXPECT_TRUE(testing::EventuallyTrue([&] { return resample().GetListSize() == 0 && HandedCount() == 1; }));
    // Nobody drains the queue: the third record finds two waiting and is shed.
    auto& queue = *modules.Memory().sampled_point_cloud_queue_;
    EXPECT_EQ(queue.size_approx(), 2u);
    for (std::uint64_t count = 1; count <= 2; ++count) {
        std::shared_ptr<FrameMemoryManager::PointCloudFrame> frame;
        ASSERT_TRUE(queue.try_dequeue(frame));
        EXPECT_EQ(std::get<0>(*frame).second, count);
        EXPECT_TRUE(std::get<1>(*frame).empty());  // parts without their record sample nothing
    }
    EXPECT_EQ(HandedCount(), 1u);
    EXPECT_EQ(resample().GetMaxPartRowIndex(buffer), -1);
}

TEST_F(ResampleThreadTest, AScatteredCloudTravelsAsAnIndependentCopy) {
    auto cloud = std::make_shared<scan::ScanProPointCloud>();
    cloud->is_grid_ = false;
    cloud->points16_.resize(3);
    CloudBuffer scattered{{"A", std::make_tuple(1u, 2u, cloud)}};
    resample().StartUp();
    resample().EnqueuePartList(WholeBuffer(scattered, true, 3));
    const auto frame = NextFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(std::get<1>(*frame).empty());
    ASSERT_EQ(std::get<2>(*frame).count("A"), 1u);
    const auto& copy = std::get<2>(std::get<2>(*frame).at("A"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), cloud.get());
    EXPECT_EQ(copy->points16_.size(), 3u);
}

TEST_F(ResampleThreadTest, ShuttingDownHandsQueuedBuffersBackAndCountsRestart) {
    resample().EnqueuePartList(WholeBuffer(buffer, false, 1));
    resample().EnqueuePartList(WholeBuffer(buffer, true, 1));
    resample().ShutDown();  // never started: the list is still emptied
    EXPECT_EQ(HandedCount(), 1u);
    EXPECT_EQ(resample().GetListSize(), 0);
    resample().StartUp();
    resample().StartUp();  // a second start replaces the worker
    EXPECT_TRUE(resample().Running());
    EXPECT_EQ(PointCloudResampleThread::GetPointCloudCountValue(), 1u);
    EXPECT_EQ(PointCloudResampleThread::GetPointCloudCountValue(), 2u);
}

TEST_F(ResampleThreadTest, DestroyingARunningInstanceStopsItsWorker) {
    resample().StartUp();
    resample().EnqueuePartList(WholeBuffer(buffer, true, 3));
    PointCloudResampleThread::DestroyIns();
    EXPECT_EQ(PointCloudResampleThread::GetIns(), nullptr);
}

}  // namespace
}  // namespace Quorvane
