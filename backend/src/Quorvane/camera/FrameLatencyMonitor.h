#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace Quorvane {

// The latency from a frame's camera time to the moment its profile leaves
// for the SDK clients, gathered lock-free by the sending thread and read as
// a percentile over the frames since the previous read. The camera's clock
// counts in ticks of the head's 50 MHz timer; its place on the host's
// steady clock is set from time to time by whoever can read both.
class FrameLatencyMonitor {
public:
    static constexpr std::int64_t kNanosecondsPerTick = 20;

    // The host's steady clock (ns) at camera tick 0.
    void SetCameraClock(std::int64_t hostNanosecondsAtTickZero);
    // Forgets the camera's clock: nothing is recorded until it is set again.
    void ForgetCameraClock();
    // One frame sent now; nothing while the camera's clock is unknown.
    void Record(std::uint64_t frameTicks);
    void Record(std::uint64_t frameTicks, std::int64_t hostNanosecondsNow);
    // The 99th percentile in milliseconds over the frames recorded since the
    // previous call (the upper edge of its bucket, at most an eighth above
    // the true value); none when no frame was recorded.
    std::optional<double> TakeP99Milliseconds();

private:
    // Eight buckets per power of two of microseconds, up to 2^40 us.
    static constexpr int kSubBuckets = 8;
    static constexpr int kOctaves = 41;
    static std::size_t BucketOf(std::uint64_t microseconds);
    static double UpperEdgeMicroseconds(std::size_t bucket);

    std::atomic<bool> clock_known_{false};
    std::atomic<std::int64_t> host_at_tick_zero_{0};
    std::array<std::atomic<std::uint32_t>, kSubBuckets * kOctaves> buckets_{};
};

}  // namespace Quorvane
