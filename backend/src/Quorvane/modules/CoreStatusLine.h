#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

// Running totals of the frame road, from the camera to the SDK clients.
struct FrameRoadCounts {
    std::uint64_t frames_in = 0;        // camera records taken in
    std::uint64_t profiles_out = 0;     // profiles the reconstruction made
    std::uint64_t frames_taken = 0;     // frames the capture loop took in
    std::uint64_t frames_measured = 0;  // frames the capture loop ran the job on
    std::uint64_t camera_dropped = 0;
    std::uint64_t parse_handoff_dropped = 0;   // camera records the hand-off to the line parsing refused
    std::uint64_t reconstruction_dropped = 0;  // parsed, but refused by the reconstruction's queue
    std::uint64_t capture_queue_dropped = 0;   // refused by the full capture queue
    std::uint64_t capture_refused = 0;         // taken, but refused by the merge or the pre-processing
    std::uint64_t sdk_dropped = 0;             // refused by the SDK data server with a client connected

    // Every frame a stage turned away.
    std::uint64_t Dropped() const {
        return camera_dropped + parse_handoff_dropped + reconstruction_dropped + capture_queue_dropped +
               capture_refused + sdk_dropped;
    }
    // Camera frame time to the SDK send over the last period (p99, ms);
    // below 0 when not known (no SDK client, or the camera's clock unread).
    double end_to_end_p99_ms = -1.0;
};

// The soak bench's periodic line: totals and the measured frame rate since
// the previous line.
class CoreStatusLine {
public:
    explicit CoreStatusLine(double periodSeconds = 5.0) : period_(periodSeconds) {}

    // The line to log when a period has passed since the previous one (the
    // first call only starts the clock); empty otherwise.
    std::string Update(double nowSeconds, const FrameRoadCounts& counts);
    // Whether Update at nowSeconds gives a line or starts the clock, so that
    // what a period gathers is read only then.
    bool IsDue(double nowSeconds) const;

    static std::string Format(const FrameRoadCounts& counts, double framesPerSecond);

private:
    double period_;
    bool started_ = false;
    double last_time_ = 0.0;
    std::uint64_t last_measured_ = 0;
};

}  // namespace Quorvane
