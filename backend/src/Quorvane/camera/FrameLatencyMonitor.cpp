#include "Quorvane/camera/FrameLatencyMonitor.h"

#include <chrono>
#include <cmath>

namespace Quorvane {

void FrameLatencyMonitor::SetCameraClock(std::int64_t hostNanosecondsAtTickZero) {
    host_at_tick_zero_.store(hostNanosecondsAtTickZero, std::memory_order_relaxed);
    clock_known_.store(true, std::memory_order_release);
}

void FrameLatencyMonitor::ForgetCameraClock() {
    clock_known_.store(false, std::memory_order_release);
}

void FrameLatencyMonitor::Record(std::uint64_t frameTicks) {
    if (!clock_known_.load(std::memory_order_acquire)) {
        return;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Record(frameTicks, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void FrameLatencyMonitor::Record(std::uint64_t frameTicks, std::int64_t hostNanosecondsNow) {
    if (!clock_known_.load(std::memory_order_acquire) ||
        frameTicks > static_cast<std::uint64_t>(INT64_MAX / kNanosecondsPerTick)) {
        return;
    }
    const std::int64_t frameTime = host_at_tick_zero_.load(std::memory_order_relaxed) +
                                   static_cast<std::int64_t>(frameTicks) * kNanosecondsPerTick;
    // A frame stamped after now (the clock's place read a little off) counts as no delay.
    const std::int64_t latency = hostNanosecondsNow > frameTime ? hostNanosecondsNow - frameTime : 0;
    buckets_[BucketOf(static_cast<std::uint64_t>(latency) / 1000)].fetch_add(1, std::memory_order_relaxed);
}

std::size_t FrameLatencyMonitor::BucketOf(std::uint64_t microseconds) {
    if (microseconds < kSubBuckets) {
        return static_cast<std::size_t>(microseconds);
    }
    const int octave = 63 - __builtin_clzll(microseconds);  // at least 3
    if (octave >= kOctaves) {
        return kSubBuckets * kOctaves - 1;
    }
    const auto sub = static_cast<std::size_t>((microseconds >> (octave - 3)) & (kSubBuckets - 1));
    return static_cast<std::size_t>(octave - 2) * kSubBuckets + sub;
}

double FrameLatencyMonitor::UpperEdgeMicroseconds(std::size_t bucket) {
    if (bucket < kSubBuckets) {
        return static_cast<double>(bucket + 1);
    }
    const int octave = static_cast<int>(bucket / kSubBuckets) + 2;
    const std::size_t sub = bucket % kSubBuckets;
    return std::ldexp(static_cast<double>(kSubBuckets + sub + 1), octave - 3);
}

std::optional<double> FrameLatencyMonitor::TakeP99Milliseconds() {
    std::array<std::uint32_t, kSubBuckets * kOctaves> counts{};
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        counts[i] = buckets_[i].exchange(0, std::memory_order_relaxed);
        total += counts[i];
    }
    if (total == 0) {
        return std::nullopt;
    }
    // The smallest bucket below which at least 99 % of the frames lie.
    const std::uint64_t wanted = total - total / 100;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        if (seen >= wanted) {
            return UpperEdgeMicroseconds(i) / 1000.0;
        }
    }
    return UpperEdgeMicroseconds(counts.size() - 1) / 1000.0;
}

}  // namespace Quorvane
