/*
 * Checks the latency percentile by feeding the monitor frames whose delay is known beforehand and
 * comparing the p99 it returns. Both clocks are passed in as numbers through the two-argument
 * Record, so no test depends on real time or sleeps. The tests place the camera clock, record,
 * then take the percentile, and that read also empties the monitor for the next period.
 */
#include "Quorvane/camera/FrameLatencyMonitor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Quorvane::FrameLatencyMonitor;

// Host time zero at camera tick 0: a frame of tick t sent at host time h
// waited h - 20 t nanoseconds.
constexpr std::int64_t kMs = 1000000;

// Frame 0 has tick 1000000, which lies at 20 ms of host time; with latencyMs 3 it is recorded as
// sent at 23000000 ns, so the monitor sees 3 ms.
void RecordMilliseconds(FrameLatencyMonitor& monitor, double latencyMs, int frames) {
    for (int i = 0; i < frames; ++i) {
        const std::uint64_t ticks = 1000000 + static_cast<std::uint64_t>(i);
        monitor.Record(ticks, static_cast<std::int64_t>(ticks) * FrameLatencyMonitor::kNanosecondsPerTick +
                                  static_cast<std::int64_t>(latencyMs * kMs));
    }
}

// With 1000 frames the p99 is the 990th smallest. Ten slow frames leave 990 typical ones, so it is
// still 2 ms; twenty leave 980, so the 990th is a slow one of 40 ms.
TEST(FrameLatencyMonitor, TheP99StandsWithinAnEighthAboveTheTrueValue) {
    struct Case {
        const char* what;
        double typical_ms;
        double slow_ms;
        int slow_frames;  // of 1000
        double p99_ms;
    };
    const Case cases[] = {
        {"all alike", 3.0, 3.0, 0, 3.0},
        {"one in a hundred slow is the p99", 2.0, 40.0, 10, 2.0},
        {"two in a hundred slow make the p99", 2.0, 40.0, 20, 40.0},
        {"below a millisecond", 0.05, 0.05, 0, 0.05},
        {"seconds", 1500.0, 1500.0, 0, 1500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameLatencyMonitor monitor;
        monitor.SetCameraClock(0);
        RecordMilliseconds(monitor, c.typical_ms, 1000 - c.slow_frames);
        RecordMilliseconds(monitor, c.slow_ms, c.slow_frames);
        const auto p99 = monitor.TakeP99Milliseconds();
        ASSERT_TRUE(p99.has_value());
        EXPECT_GE(*p99, c.p99_ms);
        // A bucket's upper edge may lie an eighth above the value, so 40 ms may read as up to 45
        // ms; the extra 0.001 ms allows for whole microseconds.
        EXPECT_LE(*p99, c.p99_ms * 1.125 + 0.001);
    }
}

TEST(FrameLatencyMonitor, ReadingStartsTheNextPeriodAndAnUnknownClockRecordsNothing) {
    FrameLatencyMonitor monitor;
    RecordMilliseconds(monitor, 5.0, 100);
    EXPECT_FALSE(monitor.TakeP99Milliseconds().has_value()) << "no clock placed yet";
    monitor.SetCameraClock(0);
    RecordMilliseconds(monitor, 5.0, 100);
    EXPECT_TRUE(monitor.TakeP99Milliseconds().has_value());
    EXPECT_FALSE(monitor.TakeP99Milliseconds().has_value()) << "the frames belong to the read period";
    monitor.ForgetCameraClock();
    RecordMilliseconds(monitor, 5.0, 100);
    EXPECT_FALSE(monitor.TakeP99Milliseconds().has_value());
}

TEST(FrameLatencyMonitor, FramesStampedAfterNowOrBeyondTheClockCountSafely) {
    FrameLatencyMonitor monitor;
    // Tick 0 now lies at 10 ms of host time, so a frame of tick 0 sent at host time 0 has a
    // latency of minus 10 ms.
    monitor.SetCameraClock(10 * kMs);
    monitor.Record(0, 0);           // stamped 10 ms in the future: no delay
    monitor.Record(UINT64_MAX, 0);  // beyond what the clock can place: left out
    const auto p99 = monitor.TakeP99Milliseconds();
    ASSERT_TRUE(p99.has_value());
    // Had the second frame been counted with a huge latency, it would be the p99 of the two and
    // break this bound.
    EXPECT_LE(*p99, 0.001);
}

TEST(FrameLatencyMonitor, SeveralSendersLoseNoFrame) {
    FrameLatencyMonitor monitor;
    monitor.SetCameraClock(0);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&monitor, t] { RecordMilliseconds(monitor, t == 0 ? 90.0 : 1.0, 5000); });
    }
    // The join ends the recording before the read, so the percentile covers the 20000 frames of
    // one period.
    for (auto& sender : senders) {
        sender.join();
    }
    // A quarter of the frames at 90 ms: the p99 is theirs.
    const auto p99 = monitor.TakeP99Milliseconds();
    ASSERT_TRUE(p99.has_value());
    EXPECT_GE(*p99, 90.0);
}

}  // namespace
