#pragma once

#include <cstdint>
#include <string>

namespace Quorvane::utility {

// Elapsed time in microseconds. The main loops compare durations with their
// frame period, so the clock is monotonic: a wall-clock step (NTP, a set date)
// must not stretch or shrink a frame.
class Timer {
public:
    Timer() = default;
    virtual ~Timer() = default;

    void Start() { start_ = GetSystemTimeInMilliseconds(); }
    void Stop() { end_ = GetSystemTimeInMilliseconds(); }
    double GetDuration() const { return end_ - start_; }
    void Print(const std::string& text) const;

    // Microseconds, despite the name, which callers rely on.
    static double GetSystemTimeInMilliseconds();

protected:
    double start_ = 0.0;
    double end_ = 0.0;
};

// Reports the lifetime of a scope when it ends.
class ScopeTimer : public Timer {
public:
    explicit ScopeTimer(std::string name);
    ~ScopeTimer() override;

private:
    std::string name_;
};

// Reports the rate of repeated events every time-to-print or events-to-print.
class FPSTimer : public Timer {
public:
    FPSTimer(std::string name, std::int32_t expectation, double timeToPrint, std::int32_t eventsToPrint);

    void Signal();

private:
    std::string name_;
    std::int32_t expectation_;
    double time_to_print_;
    std::int32_t events_to_print_;
    std::int32_t fragment_events_ = 0;
    std::int32_t total_events_ = 0;
};

}  // namespace Quorvane::utility
