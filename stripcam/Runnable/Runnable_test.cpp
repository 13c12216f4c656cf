#include "stripcam/Runnable/Runnable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/DAArrivedNotifier.h"
#include "stripcam/Runnable/ExternalTriggerGuard.h"
#include "stripcam/Runnable/WatchDogThread.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

class CountingRunnable : public Utility::Runnable {
public:
    ~CountingRunnable() override { StopBeforeDestruction(); }
    std::atomic<int> before{0};
    std::atomic<int> loops{0};
    std::atomic<int> after{0};
    std::atomic<bool> hold_before_run{false};

protected:
    void BeforeRun() override {
        ++before;
        while (hold_before_run && IsRunning()) {
            std::this_thread::yield();
        }
    }
    void LoopRun() override {
        ++loops;
        usleep(100);
    }
    void AfterRun() override { ++after; }
};

template <class Predicate>
bool WaitFor(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Runnable, StopWithoutStartDoesNothing) {
    CountingRunnable runnable;
    EXPECT_TRUE(runnable.Stop());
    EXPECT_FALSE(runnable.IsStopped());
    EXPECT_EQ(runnable.before, 0);
}

TEST(Runnable, StopBeforeTheLoopRunsEachPhaseHookOnceAndNoStep) {
    CountingRunnable runnable;
    int before_finished = 0;
    int after_finished = 0;
    runnable.RegisterBeforeRunFinishFunc([&] { ++before_finished; });
    runnable.RegisterAfterRunFinishFunc([&] { ++after_finished; });
    runnable.hold_before_run = true;
    ASSERT_TRUE(runnable.Start());
    ASSERT_TRUE(WaitFor([&] { return runnable.before == 1; }));
    runnable.Stop();  // joins: every hook has run when it returns
    EXPECT_EQ(runnable.loops, 0);
    EXPECT_EQ(runnable.after, 1);
    EXPECT_EQ(before_finished, 1);
    EXPECT_EQ(after_finished, 1);
    EXPECT_TRUE(runnable.IsStopped());
    EXPECT_FALSE(runnable.IsInRun());
}

TEST(Runnable, StartTwiceIsRefusedAndCancelJoins) {
    CountingRunnable runnable;
    ASSERT_TRUE(runnable.Start());
    EXPECT_FALSE(runnable.Start());
    ASSERT_TRUE(WaitFor([&] { return runnable.loops > 0; }));
    EXPECT_TRUE(runnable.Cancel());
    EXPECT_FALSE(runnable.IsInRun());
    const int loops = runnable.loops;
    usleep(2000);
    EXPECT_EQ(runnable.loops, loops);
    ASSERT_TRUE(runnable.Start());  // a stopped object can run again
    EXPECT_TRUE(runnable.Stop());
}

TEST(Runnable, DestroyingARunningObjectStopsItsThread) {
    auto runnable = std::make_unique<CountingRunnable>();
    ASSERT_TRUE(runnable->Start());
    ASSERT_TRUE(WaitFor([&] { return runnable->loops > 0; }));
    runnable.reset();  // must not crash or leave the thread running
}

TEST(CallbackSlot, ReplacingTheCallbackWhileItIsCalledIsSafe) {
    CallbackSlot<void(int)> slot;
    std::atomic<long> sum{0};
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        while (!stop) {
            if (auto callback = slot.Get()) {
                (*callback)(1);
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        slot.Set([&sum, i](int value) { sum += value + (i % 2); });
        slot.Set(nullptr);
    }
    stop = true;
    caller.join();
    EXPECT_FALSE(slot.Get());
}

TEST(WatchDogThread, ArmsAndFeedsTheSimulatedWatchdogAndStopsAtOnce) {
    // A feed period far longer than any busy machine's delay: a stop that
    // waited it out would be unmistakable.
    WatchDogThread watchdog(600u * 1000000u);
    const int fed = Head().Watchdog().KeepAliveCount();
    ASSERT_TRUE(watchdog.Start());
    ASSERT_TRUE(WaitFor([&] { return Head().Watchdog().KeepAliveCount() > fed; }));
    const auto begin = std::chrono::steady_clock::now();
    watchdog.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(120));
    EXPECT_EQ(Head().Watchdog().Timeout(), 30);
}

class InterruptNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();
        fpga = CurrentFpgaLogic();
        ASSERT_TRUE(fpga->ExternalTriggerIrqCtrl(1));
        ASSERT_TRUE(fpga->DaIrqCtrl(1));
        levels.clear();
        ExternalTriggerGuard::RegisterPulseSignalCallback([this](unsigned int level) {
            std::lock_guard<std::mutex> guard(mutex);
            levels.push_back(level);
        });
        da_count = 0;
        DAArrivedNotifier::RegisterDAArrivedCallback([this] { ++da_count; });
    }
    void TearDown() override {
        ExternalTriggerGuard::RegisterPulseSignalCallback(nullptr);
        DAArrivedNotifier::RegisterDAArrivedCallback(nullptr);
        Head().System().FailOpen("/dev/uio0", 0);
        Head().ExternalTriggerInterrupt().SetReadFailing(false);
    }
    size_t LevelCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return levels.size();
    }

    std::shared_ptr<FpgaLogic> fpga;
    std::mutex mutex;
    std::vector<unsigned int> levels;  // guarded by mutex
    std::atomic<int> da_count{0};
};

TEST_F(InterruptNotifierTest, OneCallbackPerInterruptWithTheInputLevel) {
    ExternalTriggerGuard guard;
    ASSERT_TRUE(guard.Start());
    ASSERT_TRUE(WaitFor([] { return Head().ExternalTriggerInterrupt().OpenCount() == 1; }));
    ASSERT_TRUE(Head().ExternalTriggerEdge(true));
    ASSERT_TRUE(WaitFor([&] { return LevelCount() == 1; }));
    ASSERT_TRUE(WaitFor([] { return Head().ExternalTriggerEdge(false); }));  // re-enabled after the callback
    ASSERT_TRUE(WaitFor([&] { return LevelCount() == 2; }));
    guard.Stop();
    EXPECT_EQ(Head().ExternalTriggerInterrupt().OpenCount(), 0);
    EXPECT_EQ(levels, (std::vector<unsigned int>{1, 0}));
    EXPECT_FALSE(Head().ExternalTriggerEdge(true));  // nobody listens any more
}

TEST_F(InterruptNotifierTest, DaNotifierCallsTheClassWideCallback) {
    DAArrivedNotifier notifier;
    ASSERT_TRUE(notifier.Start());
    ASSERT_TRUE(WaitFor([] { return Head().DaInterrupt().OpenCount() == 1; }));
    ASSERT_TRUE(Head().DaArrived());
    ASSERT_TRUE(WaitFor([&] { return da_count == 1; }));
    notifier.Stop();
    EXPECT_EQ(da_count, 1);
}

TEST_F(InterruptNotifierTest, FailedOpenReportsOnceAndFiresNothing) {
    Head().System().FailOpen("/dev/uio0", EACCES);
    ExternalTriggerGuard guard;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(guard.Start());
    ASSERT_TRUE(WaitFor([&] { return guard.HasFailed() && !guard.IsInRun(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "open \"/dev/uio0\" failed!\n");
    EXPECT_EQ(LevelCount(), 0u);
    guard.Stop();
}

TEST_F(InterruptNotifierTest, FailedReadEndsTheLoopWithoutPhantomEvents) {
    ExternalTriggerGuard guard;
    ASSERT_TRUE(guard.Start());
    ASSERT_TRUE(WaitFor([] { return Head().ExternalTriggerInterrupt().OpenCount() == 1; }));
    testing::internal::CaptureStdout();
    Head().ExternalTriggerInterrupt().SetReadFailing(true);
    ASSERT_TRUE(WaitFor([&] { return guard.HasFailed() && !guard.IsInRun(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "read \"/dev/uio0\" failed!\n");
    EXPECT_EQ(LevelCount(), 0u);
    EXPECT_EQ(Head().ExternalTriggerInterrupt().OpenCount(), 0);
    guard.Stop();
}

}  // namespace
}  // namespace QuorvaneSDK
