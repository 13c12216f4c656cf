#include "Quorvane/core/Timer.h"

#include "common/runtime/Logger.h"

#include <chrono>

namespace Quorvane::utility {

double Timer::GetSystemTimeInMilliseconds() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count()) * 0.001;
}

void Timer::Print(const std::string& text) const { LogInfo("{} {:.2f} ms.", text, GetDuration() / 1000.0); }

ScopeTimer::ScopeTimer(std::string name) : name_(std::move(name)) { Start(); }

ScopeTimer::~ScopeTimer() {
    Stop();
    LogInfo("{} {:.2f} ms.", name_ + " took", GetDuration() / 1000.0);
}

FPSTimer::FPSTimer(std::string name, std::int32_t expectation, double timeToPrint, std::int32_t eventsToPrint)
    : name_(std::move(name)),
      expectation_(expectation),
      time_to_print_(timeToPrint),
      events_to_print_(eventsToPrint) {
    Start();
}

void FPSTimer::Signal() {
    ++fragment_events_;
    ++total_events_;
    Stop();
    const double elapsed = end_ - start_;
    if (elapsed < time_to_print_ && fragment_events_ < events_to_print_) {
        return;
    }
    const double seconds = elapsed / 1000000.0;
    const double rate = (fragment_events_ + 1) / seconds;
    if (expectation_ == -1) {
        LogInfo("{} at {:.2f} fps.", name_, rate);
    } else {
        const double progress = total_events_ * 100.0 / expectation_;
        LogInfo("{} at {:.2f} fps (progress {:.2f}%).", name_, rate, progress);
    }
    Start();
    fragment_events_ = 0;
}

}  // namespace Quorvane::utility
