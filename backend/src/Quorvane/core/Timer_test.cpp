#include "Quorvane/core/Timer.h"
#include "common/runtime/Logger.h"
#include "common/testing/LogLineCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Quorvane::utility;
using ::testing::MatchesRegex;

using TimerTest = Quorvane::testing::LogLineCapture;

TEST_F(TimerTest, Durations) {
    Timer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    EXPECT_LT(timer.GetDuration(), 0.0) << "end time still 0";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.Stop();
    EXPECT_GE(timer.GetDuration(), 2000.0) << "microseconds";
}

TEST_F(TimerTest, ScopeTimerReportsOnce) {
    { ScopeTimer scope("decode"); }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], MatchesRegex(R"(\[Quorvane INFO\] decode took [0-9]+\.[0-9][0-9] ms\.)"));
}

TEST_F(TimerTest, FpsTimerReportsEveryTenthEvent) {
    FPSTimer fps("grab", 200, 1e12, 10);
    for (int i = 0; i < 100; ++i) {
        fps.Signal();
    }
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_THAT(lines.back(),
                MatchesRegex(R"(\[Quorvane INFO\] grab at [0-9.e+inf]+ fps \(progress 50\.00%\)\.)"));

    lines.clear();
    FPSTimer open("free", -1, 1e12, 2);
    open.Signal();
    open.Signal();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], MatchesRegex(R"(\[Quorvane INFO\] free at .* fps\.)"));

    // An expectation of 0: one event of 0 expected is an infinite progress.
    lines.clear();
    FPSTimer none("none", 0, 1e12, 1);
    none.Signal();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], MatchesRegex(R"(\[Quorvane INFO\] none at .* fps \(progress inf%\)\.)"));
}

}  // namespace
