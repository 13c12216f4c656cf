#pragma once

#include <chrono>
#include <cstdint>

namespace Quorvane::tools {

// Lets one line through per interval: a script that fails every frame
// would otherwise fill the log at the frame rate. Lines held back are
// counted and named with the next line let through.
class ScriptLogLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit ScriptLogLimiter(Clock::duration interval = std::chrono::seconds(10)) : interval_(interval) {}

    // True when a line may be written at `now`; `heldBack` then receives the
    // number of lines held back since the last one written.
    bool Admit(Clock::time_point now, std::uint64_t& heldBack);

private:
    Clock::duration interval_;
    bool written_ = false;
    Clock::time_point last_written_;
    std::uint64_t held_back_ = 0;
};

}  // namespace Quorvane::tools
