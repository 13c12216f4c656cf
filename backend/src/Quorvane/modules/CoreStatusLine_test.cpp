/*
 * Drives the status line with hand-picked clock times and counters, and checks the exact text, the
 * rate and the calls that must stay silent. Each Update depends on the ones before it, so the
 * steps within a test cannot be reordered.
 */
#include "Quorvane/modules/CoreStatusLine.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane;

TEST(CoreStatusLine, OneLinePerPeriodWithTheRateSinceTheLastOne) {
    CoreStatusLine status(5.0);
    FrameRoadCounts counts;
    counts.frames_measured = 100;
    EXPECT_EQ(status.Update(10.0, counts), "") << "the first call starts the clock";
    counts.frames_measured = 300;
    EXPECT_EQ(status.Update(14.0, counts), "") << "within the period";
    // Filled in declaration order, so a new or moved counter shifts these values. The rate spans
    // the whole period since 10.0, as the silent call at 14.0 leaves the baseline alone: (600 -
    // 100) / 5 s = 100.0.
    counts = {1000, 990, 700, 600, 1, 6, 2, 3, 5, 4};
    EXPECT_EQ(counts.Dropped(), 21u);
    EXPECT_EQ(
        status.Update(15.0, counts),
        "status: frames in 1000, profiles out 990, frames taken 700, frames measured 600, dropped: camera 1, "
        "parse hand-off 6, reconstruction 2, capture queue 3, capture loop 5, SDK 4; 100.0 frames/s");
    // The end to end latency once the period knows it.
    counts.end_to_end_p99_ms = 12.25;
    EXPECT_TRUE(status.IsDue(20.0));
    EXPECT_FALSE(status.IsDue(19.0));
    const std::string withLatency = status.Update(20.0, counts);
    EXPECT_NE(withLatency.find("; 0.0 frames/s, end to end p99 12.2 ms"), std::string::npos) << withLatency;
    counts.end_to_end_p99_ms = -1.0;
    // Counters reset in between: the rate counts from zero again.
    counts.frames_measured = 50;
    // 50 is below the previous 600, so the rate is 50 / 10 s = 5.0.
    const std::string line = status.Update(30.0, counts);
    EXPECT_NE(line.find("; 5.0 frames/s"), std::string::npos) << line;
    EXPECT_EQ(line.find("end to end"), std::string::npos) << line;
}

TEST(CoreStatusLine, AClockThatGoesBackWritesNothing) {
    CoreStatusLine status(1.0);
    FrameRoadCounts counts;
    status.Update(100.0, counts);
    EXPECT_EQ(status.Update(50.0, counts), "");
    EXPECT_NE(status.Update(101.5, counts), "");
}

}  // namespace
