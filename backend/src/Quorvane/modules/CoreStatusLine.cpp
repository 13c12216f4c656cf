/*
 * Turns running frame counters into a status text, at most once per period, with the frame rate
 * since the previous text. The first Update only stores a starting point, and later ones return an
 * empty string until the period has passed. The caller supplies the clock, in seconds.
 */
#include "Quorvane/modules/CoreStatusLine.h"

#include <fmt/format.h>

namespace Quorvane {

std::string CoreStatusLine::Update(double nowSeconds, const FrameRoadCounts& counts) {
    if (!started_) {
        started_ = true;
        last_time_ = nowSeconds;
        last_measured_ = counts.frames_measured;
        return {};
    }
    if (!IsDue(nowSeconds)) {
        return {};
    }
    // From 100 to 160 measured frames in 2 s gives 30.0 frames/s; after a reset to 40, those 40
    // count as new and give 20.0.
    const double elapsed = nowSeconds - last_time_;
    // Counters are only reset as a whole; a smaller value means they were.
    const std::uint64_t measured = counts.frames_measured >= last_measured_
                                       ? counts.frames_measured - last_measured_
                                       : counts.frames_measured;
    last_time_ = nowSeconds;
    last_measured_ = counts.frames_measured;
    return Format(counts, static_cast<double>(measured) / elapsed);
}

bool CoreStatusLine::IsDue(double nowSeconds) const {
    const double elapsed = nowSeconds - last_time_;
    // The test for more than zero keeps Update from dividing by zero when the period is zero.
    return !started_ || (elapsed >= period_ && elapsed > 0.0);
}

std::string CoreStatusLine::Format(const FrameRoadCounts& counts, double framesPerSecond) {
    std::string line = fmt::format(
        "status: frames in {}, profiles out {}, frames taken {}, frames measured {}, dropped: camera {}, "
        "parse hand-off {}, reconstruction {}, capture queue {}, capture loop {}, SDK {}; {:.1f} frames/s",
        counts.frames_in, counts.profiles_out, counts.frames_taken, counts.frames_measured,
        counts.camera_dropped, counts.parse_handoff_dropped, counts.reconstruction_dropped,
        counts.capture_queue_dropped, counts.capture_refused, counts.sdk_dropped, framesPerSecond);
    // A negative p99 leaves this part out; 0.0 is still printed.
    if (counts.end_to_end_p99_ms >= 0.0) {
        line += fmt::format(", end to end p99 {:.1f} ms", counts.end_to_end_p99_ms);
    }
    return line;
}

}  // namespace Quorvane
