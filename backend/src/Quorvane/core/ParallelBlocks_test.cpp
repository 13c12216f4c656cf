#include "Quorvane/core/ParallelBlocks.h"

#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace Quorvane {
namespace {

class ParallelBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { TaskFlowManager::StartUp(); }
    void TearDown() override {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    }
};

std::vector<int> RunCounts(std::size_t blocks) {
    std::vector<std::atomic<int>> runs(blocks);
    ForEachBlock(blocks, [&](std::size_t block) { runs[block].fetch_add(1); });
    std::vector<int> counts;
    for (const auto& run : runs) {
        counts.push_back(run.load());
    }
    return counts;
}

TEST(ParallelBlocksAlone, RunsEveryBlockOnTheCallerWithoutTheExecutor) {
    ASSERT_FALSE(TaskFlowManager::IsStartedUp().load());
    EXPECT_EQ(ParallelLanes(), 1u);
    EXPECT_EQ(RunCounts(7), std::vector<int>(7, 1));
}

TEST_F(ParallelBlocksTest, RunsEveryBlockOnceWhateverTheLanes) {
    for (const std::size_t lanes : {1u, 2u, 4u, 0u}) {
        LimitParallelLanes(lanes);
        for (const std::size_t blocks : {0u, 1u, 3u, 257u}) {
            EXPECT_EQ(RunCounts(blocks), std::vector<int>(blocks, 1)) << lanes << " lanes, " << blocks;
        }
    }
}

TEST_F(ParallelBlocksTest, TheLimitHoldsTheLanes) {
    LimitParallelLanes(1);
    EXPECT_EQ(ParallelLanes(), 1u);
    LimitParallelLanes(0);
    EXPECT_EQ(ParallelLanes(), TaskFlowManager::Instance().GetExecutor().NumWorkers());
}

TEST_F(ParallelBlocksTest, ABlocksExceptionReachesTheCallerAfterTheOthersFinished) {
    // One lane (a two-core machine's executor) and several.
    for (const std::size_t lanes : {1u, 0u}) {
        LimitParallelLanes(lanes);
        std::atomic<int> finished{0};
        EXPECT_THROW(ForEachBlock(64,
                                  [&](std::size_t block) {
                                      if (block == 5 || block == 40) {
                                          throw std::runtime_error("block failed");
                                      }
                                      finished.fetch_add(1);
                                  }),
                     std::runtime_error)
            << lanes << " lanes";
        EXPECT_EQ(finished.load(), 62) << lanes << " lanes";
    }
}

TEST_F(ParallelBlocksTest, NestedLoopsInsideExecutorTasksFinish) {
    // Every worker busy in an outer loop whose blocks run inner loops: the
    // callers take the inner blocks themselves, so nothing waits forever.
    TaskExecutor& executor = TaskFlowManager::Instance().GetExecutor();
    std::vector<std::future<long>> outer;
    for (std::size_t task = 0; task < 2 * executor.NumWorkers(); ++task) {
        outer.push_back(executor.Async([] {
            std::atomic<long> sum{0};
            ForEachBlock(16, [&](std::size_t block) {
                ForEachBlock(8,
                             [&](std::size_t inner) { sum.fetch_add(static_cast<long>(block * 8 + inner)); });
            });
            return sum.load();
        }));
    }
    for (auto& result : outer) {
        ASSERT_EQ(result.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        EXPECT_EQ(result.get(), 127L * 128L / 2L);
    }
}

}  // namespace
}  // namespace Quorvane
