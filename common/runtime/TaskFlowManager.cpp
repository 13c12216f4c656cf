#include "common/runtime/TaskFlowManager.h"

#include "common/utility/SanitizerHandOff.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

namespace Quorvane {

struct TaskExecutor::Pool {
    explicit Pool(std::size_t workers)
        : parallelism(tbb::global_control::max_allowed_parallelism, workers + 1),
          scheduler(tbb::attach{}),
          arena(static_cast<int>(workers), 0),
          worker_count(workers) {}

    // The library runs one worker fewer than its allowed parallelism (it
    // counts the thread that starts work); every slot of our arena is a
    // worker's, so it may run one more than we ask for.
    tbb::global_control parallelism;
    // Keeps the threading library's workers alive until we finalize it, so
    // the destructor can join them.
    tbb::task_scheduler_handle scheduler;
    // No slot reserved for outside threads: every slot is a worker's.
    tbb::task_arena arena;
    // Counts submitted work; safe to use from any thread.
    tbb::task_group group;
    std::size_t worker_count;
};

namespace {

// The threading library is not built with the thread sanitizer, so the
// hand-off of a task to a worker and of its results back to WaitForAll is
// invisible to it. A task is marked on its own record (HandedOverTask), so
// only its own submission orders it; every task's end is marked on the task
// group, which WaitForAll waits for as a whole.
void MarkTaskFinished(const tbb::task_group& group) {
    utility::MarkHandedOver(&group);
}
void MarkTasksJoined(const tbb::task_group& group) {
    utility::MarkTakenOver(&group);
}

std::size_t CheckedWorkerCount(std::size_t workerCount) {
    if (workerCount == 0) {
        throw std::invalid_argument("the task executor needs at least one worker thread");
    }
    if (workerCount > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("too many worker threads for the task executor");
    }
    return workerCount;
}

}  // namespace

TaskExecutor::TaskExecutor(std::size_t workerCount)
    : pool_(std::make_unique<Pool>(CheckedWorkerCount(workerCount))) {}

TaskExecutor::~TaskExecutor() {
    WaitForAll();
    pool_->arena.terminate();
    // Joins the library's worker threads; declines (and leaves them running)
    // when another part of the process still uses the library.
    if (!tbb::finalize(pool_->scheduler, std::nothrow)) {
        spdlog::info("task executor: worker threads stay with other users of the pool");
    }
}

std::size_t TaskExecutor::NumWorkers() const {
    return pool_->worker_count;
}

void TaskExecutor::SilentAsync(std::function<void()> task) {
    if (!task) {
        throw std::invalid_argument("empty task given to the task executor");
    }
    const tbb::task_group& group = pool_->group;
    tbb::task_handle handle = pool_->group.defer(utility::HandedOverTask([task = std::move(task), &group] {
        try {
            task();
        } catch (const std::exception& error) {
            spdlog::error("task executor: a task failed: {}", error.what());
        } catch (...) {
            spdlog::error("task executor: a task failed with an unknown exception");
        }
        MarkTaskFinished(group);
    }));
    // Enqueue never blocks the caller, even when every worker is busy.
    pool_->arena.enqueue(std::move(handle));
}

void TaskExecutor::WaitForAll() {
    Pool& pool = *pool_;
    // The arena keeps no slot for outside threads, so a worker runs this wait
    // for us: it is one more hand-off each way.
    const utility::HandedOverTask wait([&pool] {
        pool.group.wait();
        MarkTaskFinished(pool.group);
    });
    pool.arena.execute(wait);
    MarkTasksJoined(pool.group);
}

TaskFlowManager::~TaskFlowManager() = default;

TaskExecutor& TaskFlowManager::GetExecutor() {
    if (!executor_) {
        throw std::logic_error("the task executor is not running");
    }
    return *executor_;
}

void TaskFlowManager::OnStartUp() {
    executor_.reset();
    executor_ = std::make_unique<TaskExecutor>(std::thread::hardware_concurrency());
}

void TaskFlowManager::OnShutDown() {
    executor_.reset();
}

}  // namespace Quorvane
