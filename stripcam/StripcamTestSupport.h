#pragma once

// Shared set-up of the camera library's tests: the simulated head and a
// fresh process for tests that need the library as it is after loading.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/series/SeriesModelTable.h"
#include "stripcam/DeviceManager.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/Simulation/SimulatedHead.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK::Testing {

// Tests never reach real hardware, whatever the environment says.
inline const bool kSimulationForced = setenv("STRIPCAM_PLATFORM", "sim", 1) == 0;

inline Simulation::SimulatedHead& Head() {
    return Simulation::SimulatedHead::Instance();
}

// Selects the default simulated head (series 22, tx48 with processor
// rebuild) and builds its devices, once per process.
inline void UseDefaultHead() {
    static const bool ready = [] {
        SeriesLogicFactory::InitSeriesLogicBySeries(Quorvane::series::kSeries22Tx48ArmRebuild);
        return Foundation::SingletonHolder<DeviceManager>::Instance()->Init();
    }();
    ASSERT_TRUE(ready);
}

// Plays the head of `model` in a fresh process: its series logic, its
// device set and its simulated sensor.
inline bool UseHead(const std::string& model) {
    Head().ConfigureForModel(model);
    DeviceManager* devices = Foundation::SingletonHolder<DeviceManager>::Instance();
    devices->SetModel(model);
    return SeriesLogicFactory::InitSeriesLogicBySeries(Quorvane::series::SeriesNumberForModel(model)) &&
           devices->Init();
}

// Checks for the body of a fresh process: each failure is printed, and the
// body returns Result().
class FreshChecks {
public:
    void Check(bool ok, const char* what, int line) {
        if (!ok) {
            fprintf(stderr, "line %d: %s\n", line, what);
            ++failures_;
        }
    }
    int Result() const { return failures_ == 0 ? 0 : 1; }

private:
    int failures_ = 0;
};
#define FRESH_CHECK(checks, condition) (checks).Check((condition), #condition, __LINE__)

// Index of the first journal entry at or after `from` that starts with `prefix`; -1 if none.
inline int FindEntry(const std::vector<std::string>& journal, const std::string& prefix, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < journal.size(); ++i) {
        if (journal[i].compare(0, prefix.size(), prefix) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// True once `predicate` holds, false after `timeout`. Every wait is for
// something that must happen, so the limit only ends a hung test: a sanitizer
// build on a loaded two-core machine runs the simulated head many times slower.
template <class Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace QuorvaneSDK::Testing

// Runs `body` (returning 0 on success, printing what failed otherwise) in a
// new process of this test binary, where no series logic, device or thread
// exists yet.
#define EXPECT_IN_FRESH_PROCESS(...)                                             \
    do {                                                                         \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                          \
        EXPECT_EXIT(_exit((__VA_ARGS__)()), ::testing::ExitedWithCode(0), ".*"); \
    } while (0)
