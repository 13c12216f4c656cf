// The frame loop sleeps while it has nothing to do, wakes for work and for
// its timed checks, and keeps its frames a period apart.

#include "shell/PersistentRunModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorvane::logic {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts its frames; its work is a number of pending jobs, one done a frame.
class CountingLoop : public PersistentRunModule {
public:
    CountingLoop() : PersistentRunModule(nullptr) {}
    ~CountingLoop() override { Stop(); }

    void Start() {
        PrepareRun();
        worker_ = std::thread([this] { RunLoop(); });
    }
    void Stop() {
        StopLoop();
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    void AddJobs(int count) {
        jobs_ += count;
        WakeLoop();
    }

    std::atomic<int> frames{0};
    std::atomic<int> jobs_{0};
    std::chrono::milliseconds timed_in{1h};
    std::mutex starts_mutex;
    std::vector<Clock::time_point> starts;

protected:
    void PreUpdate() override {
        std::lock_guard<std::mutex> lock(starts_mutex);
        starts.push_back(Clock::now());
    }
    void FixedUpdate() override {
        if (jobs_ > 0) {
            --jobs_;
        }
        ++frames;
    }
    bool HasWork() const override { return jobs_ > 0; }
    Clock::time_point NextTimedWork() const override { return Clock::now() + timed_in; }

private:
    std::thread worker_;
};

TEST(PersistentRunModule, RunsNoFrameWhileThereIsNoWorkAndOneWhenWoken) {
    CountingLoop loop;
    loop.SetFPSLimit(100);
    loop.Start();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(loop.frames.load(), 0);
    loop.AddJobs(1);
    ASSERT_TRUE(WaitFor([&] { return loop.frames.load() >= 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(loop.frames.load(), 1) << "the loop went on after its work was done";
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
}

TEST(PersistentRunModule, WorkLeftOverRunsInFramesAPeriodApart) {
    CountingLoop loop;
    loop.SetFPSLimit(50);  // 20 ms
    loop.Start();
    loop.AddJobs(5);
    ASSERT_TRUE(WaitFor([&] { return loop.frames.load() >= 5; }));
    loop.Stop();
    std::lock_guard<std::mutex> lock(loop.starts_mutex);
    ASSERT_GE(loop.starts.size(), 5u);
    for (std::size_t i = 1; i < loop.starts.size(); ++i) {
        // The loop's clock counts whole milliseconds: a frame may start up
        // to one early against this finer clock.
        EXPECT_GE(loop.starts[i] - loop.starts[i - 1], 19ms) << "frame " << i;
    }
}

TEST(PersistentRunModule, ATimedCheckRunsAFrameWithoutWork) {
    CountingLoop loop;
    loop.timed_in = 50ms;
    loop.SetFPSLimit(100);
    loop.Start();
    ASSERT_TRUE(WaitFor([&] { return loop.frames.load() >= 2; }));
}

TEST(PersistentRunModule, StopEndsASleepingLoopAtOnce) {
    CountingLoop loop;
    loop.SetFPSLimit(100);
    loop.Start();
    std::this_thread::sleep_for(50ms);
    const auto before = Clock::now();
    loop.Stop();  // the loop sleeps for an hour unless woken
    EXPECT_LT(Clock::now() - before, 10s);
}

}  // namespace
}  // namespace Quorvane::logic
