/*
 * Measures the interval from the last admitted line, so refused ones do not prolong the silence or
 * touch `heldBack`.
 */
#include "Quorvane/Tools/script/ScriptLogLimiter.h"

namespace Quorvane::tools {

bool ScriptLogLimiter::Admit(Clock::time_point now, std::uint64_t& heldBack) {
    if (written_ && now - last_written_ < interval_) {
        ++held_back_;
        return false;
    }
    written_ = true;
    last_written_ = now;
    heldBack = held_back_;
    held_back_ = 0;
    return true;
}

}  // namespace Quorvane::tools
