/*
 * Feeds chosen run times to the statistics and compares the figures, then checks that they stand
 * still once the tool is gone.
 */
#include "Quorvane/Tools/framework/ToolPerformanceStatics.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>


namespace Quorvane::staticstics {
namespace {

// A tool whose run time is set by the test.
class TimedTool : public tools::testing::TestTool {
public:
    // The overridden method returns a reference, so the value has to live in a member and not in a
    // temporary.
    const std::int64_t& GetTimePerformanceMeasure() const override { return measure_; }
    std::int64_t measure_ = 0;
};

TEST(ToolPerformanceStaticsTest, CurrentMinimumMaximumAndIntegerMean) {
    Quorvane::testing::LocalizationScope localization;
    struct Case {
        std::vector<std::int64_t> runs;
        std::uint64_t current, minimum, maximum, mean;
    };
    // For 5, 3, 7 the sum is 15 and the mean 15 / 3 = 5. The row 0, 4 shows that a measured 0
    // stays the minimum, and 1, 2 that the mean is cut to 1.
    const Case cases[] = {
        {{5, 3, 7}, 7, 3, 7, 5},
        {{0}, 0, 0, 0, 0},
        {{0, 4}, 4, 0, 4, 2},
        {{1, 2}, 2, 1, 2, 1},
    };
    for (const auto& c : cases) {
        auto tool = std::make_shared<TimedTool>();
        ToolPerformanceStatics statics(tool);
        EXPECT_EQ(statics.GetStatusType(), 4);
        EXPECT_EQ(statics.GetKey(), tool->GetRunTimeGuid());
        for (const auto run : c.runs) {
            tool->measure_ = run;
            statics.VekFrameStatusStatics();
        }
        EXPECT_EQ(statics.GetCurrent(), c.current);
        EXPECT_EQ(statics.GetMinimum(), c.minimum);
        EXPECT_EQ(statics.GetMaximum(), c.maximum);
        EXPECT_EQ(statics.GetMean(), c.mean);
    }
}

TEST(ToolPerformanceStaticsTest, RemovedToolIsNeverTouched) {
    Quorvane::testing::LocalizationScope localization;
    auto tool = std::make_shared<TimedTool>();
    tool->SetShowNameIdentify("Profile line tool");
    ToolPerformanceStatics statics(tool);
    statics.VekUpdateStatusStatics();
    EXPECT_EQ(statics.GetDisplayName(), tool->GetShowName());
    tool->measure_ = 9;
    statics.VekFrameStatusStatics();
    EXPECT_FALSE(statics.NeedToDelete());
    // This was the only owning pointer, so the tool is destroyed here and the weak pointer
    // expires.
    tool.reset();
    EXPECT_TRUE(statics.NeedToDelete());
    statics.VekFrameStatusStatics();
    // The call without a tool is still counted, but it returns before the mean is worked out anew;
    // 9 / 2 would have given 4.
    EXPECT_EQ(statics.GetCount(), 2U);
    EXPECT_EQ(statics.GetCurrent(), 9U);
    EXPECT_EQ(statics.GetMean(), 9U);
}

}  // namespace
}  // namespace Quorvane::staticstics
