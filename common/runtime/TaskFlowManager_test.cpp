/*
 * Tests the task executor directly and through its module, which StartUp creates and ShutDown
 * destroys. The tests check that the workers run at once, that shutting down waits for work and
 * joins the threads, and that results, exceptions and nested tasks are handled. Many tasks capture
 * test locals by reference, so WaitForAll or ShutDown must run before those locals go away.
 */
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace Quorvane {
namespace {

using Manager = utility::Module<TaskFlowManager>;

// Linux lists one entry per thread here, the calling one included.
std::size_t ThreadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// A joined thread can still be listed for a moment after its join: the count
// once it stops changing.
std::size_t SettledThreadCount() {
    std::size_t last = ThreadsOfThisProcess();
    // At most 200 rounds of 20 ms, about 4 seconds; after that the last count is returned as it
    // is.
    for (int round = 0; round < 200; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = ThreadsOfThisProcess();
        if (now == last) {
            return now;
        }
        last = now;
    }
    return last;
}

// Waits (generously) until the count falls to expected; the count then.
std::size_t ThreadCountFallingTo(std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t now = ThreadsOfThisProcess();
    while (now > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = ThreadsOfThisProcess();
    }
    return now;
}

// As many workers as hardware threads, all running at once: each of as many
// tasks waits until every one of them has started.
TEST(TaskFlowManager, StartsOneWorkerPerHardwareThread) {
    ::testing::internal::CaptureStderr();
    Manager::StartUp();
    const std::size_t workers = Manager::Instance().GetExecutor().NumWorkers();
    EXPECT_EQ(workers, static_cast<std::size_t>(std::thread::hardware_concurrency()));
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t started = 0;
    std::atomic<std::size_t> metAll{0};
    for (std::size_t i = 0; i < workers; ++i) {
        Manager::Instance().GetExecutor().SilentAsync([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            arrived.notify_all();
            // The wait releases the mutex so the other tasks can count themselves. With too few
            // workers the time-out ends it, and metAll stays below workers instead of the test
            // hanging.
            if (arrived.wait_for(lock, std::chrono::seconds(60), [&] { return started == workers; })) {
                ++metAll;
            }
        });
    }
    Manager::Instance().GetExecutor().WaitForAll();
    // Shutting down before the capture ends puts messages from the executor's end under the
    // warning check too.
    Manager::ShutDown();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(metAll.load(), workers) << "tasks that saw all " << workers << " running at once";
    EXPECT_EQ(errors.find("TBB Warning"), std::string::npos) << errors;
}

TEST(TaskFlowManager, ShutDownWaitsForRunningWork) {
    Manager::StartUp();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    Manager::Instance().GetExecutor().SilentAsync([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    // Without this the shutdown could begin before the task runs, and the test would not show that
    // it waits for one in progress.
    while (!started) {
        std::this_thread::yield();
    }
    Manager::ShutDown();
    EXPECT_TRUE(finished);
}

TEST(TaskFlowManager, ShutDownJoinsTheWorkers) {
    // A runtime may start a helper thread of its own with the first thread
    // (the thread sanitizer does): let that happen before counting.
    std::thread([] {}).join();
    const std::size_t before = SettledThreadCount();
    Manager::StartUp();
    TaskExecutor& executor = Manager::Instance().GetExecutor();
    std::atomic<int> done{0};
    for (int i = 0; i < 64; ++i) {
        executor.SilentAsync([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
        });
    }
    executor.WaitForAll();
    EXPECT_EQ(done, 64);
    // The workers outlive the finished tasks, so the later fall in the count is due to the
    // shutdown.
    EXPECT_GT(ThreadsOfThisProcess(), before);
    Manager::ShutDown();
    EXPECT_EQ(ThreadCountFallingTo(before), before);
}

TEST(TaskFlowManager, ExecutorNeedsTheModule) {
    // Nothing has called StartUp here, and the tests above end with ShutDown, so there is no
    // instance.
    EXPECT_THROW(Manager::Instance(), std::logic_error);
}

TEST(TaskExecutor, RefusesZeroWorkers) {
    EXPECT_THROW(TaskExecutor executor(0), std::invalid_argument);
}

TEST(TaskExecutor, AsyncCarriesResultAndException) {
    TaskExecutor executor(2);
    auto value = executor.Async([] { return 42; });
    // Async's packaged task stores the exception in the future, so it does not reach the logging
    // in SilentAsync.
    auto failure = executor.Async([]() -> int { throw std::runtime_error("bad frame"); });
    EXPECT_EQ(value.get(), 42);
    EXPECT_THROW(failure.get(), std::runtime_error);
}

TEST(TaskExecutor, WaitForAllCoversWorkSubmittedByTasks) {
    TaskExecutor executor(2);
    std::atomic<int> leaves{0};
    for (int i = 0; i < 4; ++i) {
        executor.SilentAsync([&] {
            for (int j = 0; j < 4; ++j) {
                // Submitted from inside a task: 4 outer tasks with 4 each make 16 leaves. The
                // sleep lets leaves outlast their outer task, so waiting for the outer ones alone
                // could come up short.
                executor.SilentAsync([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ++leaves;
                });
            }
        });
    }
    executor.WaitForAll();
    EXPECT_EQ(leaves, 16);
}

TEST(TaskExecutor, FailingTaskDoesNotStopTheOthers) {
    // One worker slot, so the second task runs only if the worker goes on after the first one's
    // exception.
    TaskExecutor executor(1);
    std::atomic<bool> ran{false};
    executor.SilentAsync([] { throw std::runtime_error("tool failed"); });
    executor.SilentAsync([&] { ran = true; });
    executor.WaitForAll();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace Quorvane
