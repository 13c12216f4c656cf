#pragma once

#include "common/utility/Module.h"

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace Quorvane {

// Work-stealing pool shared by the backend for task-parallel work. The pool
// itself lives in the .cpp so the threading library's headers stay out of
// every file that includes this one.
class TaskExecutor {
public:
    // Throws std::invalid_argument for a worker count of 0.
    explicit TaskExecutor(std::size_t workerCount);
    // Waits for all submitted work, then stops the workers and joins them.
    ~TaskExecutor();

    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;

    std::size_t NumWorkers() const;

    // Runs the task on a worker; the future carries its result or exception.
    template <class F>
    auto Async(F&& task) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
        using Result = std::invoke_result_t<std::decay_t<F>>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(task));
        auto future = packaged->get_future();
        SilentAsync([packaged] { (*packaged)(); });
        return future;
    }

    // Runs the task on a worker without a result; an exception escaping the
    // task is logged.
    void SilentAsync(std::function<void()> task);

    // Returns once every task submitted so far, and every task those tasks
    // submitted, has finished. Never called from one of this executor's tasks,
    // which would wait for itself.
    void WaitForAll();

private:
    struct Pool;
    std::unique_ptr<Pool> pool_;
};

// Process-wide owner of the backend's task executor.
class TaskFlowManager : public utility::Module<TaskFlowManager> {
public:
    TaskFlowManager() = default;
    ~TaskFlowManager() override;

    // Throws std::logic_error when the module holds no executor.
    TaskExecutor& GetExecutor();

protected:
    // One worker per hardware thread; fails when the platform reports none.
    void OnStartUp() override;
    // Waits for running work, then stops and joins the workers.
    void OnShutDown() override;

private:
    std::unique_ptr<TaskExecutor> executor_;
};

}  // namespace Quorvane
