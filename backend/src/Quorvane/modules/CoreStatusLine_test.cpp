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
    counts = {1000, 990, 700, 600, 1, 2, 3, 5, 4};
    EXPECT_EQ(
        status.Update(15.0, counts),
        "status: frames in 1000, profiles out 990, frames taken 700, frames measured 600, dropped: camera 1, "
        "reconstruction 2, capture queue 3, capture loop 5, SDK 4; 100.0 frames/s");
    // Counters reset in between: the rate counts from zero again.
    counts.frames_measured = 50;
    const std::string line = status.Update(25.0, counts);
    EXPECT_NE(line.find("; 5.0 frames/s"), std::string::npos) << line;
}

TEST(CoreStatusLine, AClockThatGoesBackWritesNothing) {
    CoreStatusLine status(1.0);
    FrameRoadCounts counts;
    status.Update(100.0, counts);
    EXPECT_EQ(status.Update(50.0, counts), "");
    EXPECT_NE(status.Update(101.5, counts), "");
}

}  // namespace
