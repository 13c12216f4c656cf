#include "Quorvane/core/ParallelBlocks.h"

#include "common/runtime/TaskFlowManager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace Quorvane {
namespace {

std::atomic<std::size_t> g_lane_limit{0};

// Shared with the helper tasks, which may start after the loop has ended.
struct BlockRun {
    std::function<void(std::size_t)> work;
    std::size_t blocks = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;        // guarded by mutex
    std::exception_ptr failure;  // guarded by mutex
};

void TakeBlocks(BlockRun& run) {
    for (;;) {
        const std::size_t block = run.next.fetch_add(1);
        if (block >= run.blocks) {
            return;
        }
        std::exception_ptr failure;
        try {
            run.work(block);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(run.mutex);
        if (failure && !run.failure) {
            run.failure = failure;
        }
        if (++run.done == run.blocks) {
            run.finished.notify_all();
        }
    }
}

}  // namespace

std::size_t ParallelLanes() {
    std::size_t lanes = 1;
    if (TaskFlowManager::IsStartedUp().load()) {
        lanes = std::max<std::size_t>(TaskFlowManager::Instance().GetExecutor().NumWorkers(), 1);
    }
    const std::size_t limit = g_lane_limit.load();
    return limit == 0 ? lanes : std::min(lanes, limit);
}

void LimitParallelLanes(std::size_t lanes) {
    g_lane_limit.store(lanes);
}

void ForEachBlock(std::size_t blocks, const std::function<void(std::size_t)>& work) {
    const std::size_t lanes = std::min(ParallelLanes(), blocks);
    if (lanes <= 1) {
        // The same contract as with helpers: every block runs, the first
        // failure is rethrown once all have.
        std::exception_ptr failure;
        for (std::size_t block = 0; block < blocks; ++block) {
            try {
                work(block);
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        return;
    }
    auto run = std::make_shared<BlockRun>();
    run->work = work;
    run->blocks = blocks;
    TaskExecutor& executor = TaskFlowManager::Instance().GetExecutor();
    for (std::size_t helper = 1; helper < lanes; ++helper) {
        executor.SilentAsync([run] { TakeBlocks(*run); });
    }
    TakeBlocks(*run);
    std::unique_lock lock(run->mutex);
    run->finished.wait(lock, [&] { return run->done == run->blocks; });
    if (run->failure) {
        std::rethrow_exception(run->failure);
    }
}

}  // namespace Quorvane
