#include "Quorvane/Tools/PointCloud/CloudHeight.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;

// Cells of 10 x 10 mm over 0 .. 20 x 0 .. 10; in each the measure square
// (2 mm, at x + 4, y + 4) stands `step` above the base square 4 mm to its right.
scan::ScanPointCloudMesh StepCells(double step0, double step1) {
    return GridCloud(101, 51, 0.2, 0.2, 0.0, 0.0, [=](double x, double y) {
        const double cellX = std::fmod(x, 10.0);
        const bool measure = cellX >= 4.0 - 1e-9 && cellX <= 6.0 + 1e-9 && y >= 4.0 - 1e-9 && y <= 6.0 + 1e-9;
        return measure ? (x < 10.0 ? step0 : step1) : 0.0;
    });
}

CloudHeight::InputParm TwoCells() {
    CloudHeight::InputParm input;
    input.region = {0.0, 0.0, -5.0, 20.0, 10.0, 10.0, 0.0};
    input.regionCount = 1;
    input.columnCount = 2;
    input.rowCount = 1;
    input.squares = {{true, 4.0, 2.0, 8.0}};
    input.lowerLimit = 0.1;
    input.upperLimit = 0.5;
    return input;
}

TEST(CloudHeight, CellHeightsAreTheStepsAboveTheirBaseJudgedAgainstTheLimits) {
    struct LimitCase {
        double step;
        bool flagged;
    };
    for (const LimitCase& c : {LimitCase{0.3, false}, LimitCase{0.5, false}, LimitCase{0.50001, true}}) {
        const auto mesh = StepCells(0.3, c.step);
        CloudHeight::CloudHeightResult result;
        ASSERT_EQ(CloudHeight().GetHeght(mesh, TwoCells(), result), 1);
        ASSERT_EQ(result.heights.size(), 1u);
        EXPECT_NEAR(result.heights[0][0], 0.3, 1e-6);
        EXPECT_NEAR(result.heights[0][1], c.step, 1e-6);
        EXPECT_EQ(result.measureCells[0][1].first, c.flagged) << c.step;
        EXPECT_EQ(result.outOfLimitCounts[0], c.flagged ? 1.0 : 0.0);
        EXPECT_EQ(result.status, c.flagged ? 3 : 2);
        EXPECT_EQ(result.cellValues.size(), 6u);
        EXPECT_EQ(result.cellValues[0].size(), 2u);
        EXPECT_EQ(result.gridCells.size(), 2u);
        EXPECT_DOUBLE_EQ(result.measureRectangles[0][1].x_, 14.0);
        EXPECT_DOUBLE_EQ(result.baseRectangles[0][1].x_, 18.0);
    }
}

TEST(CloudHeight, FeaturesAndBandsFlagTheValueTheCellReportsAndCountByTheMeans) {
    // In the second cell half the measure square stands 1.0 high, half 0.2.
    const auto mesh = GridCloud(101, 51, 0.2, 0.2, 0.0, 0.0, [](double x, double y) {
        const double cellX = std::fmod(x, 10.0);
        const bool measure = cellX >= 4.0 - 1e-9 && cellX <= 6.0 + 1e-9 && y >= 4.0 - 1e-9 && y <= 6.0 + 1e-9;
        if (!measure) {
            return 0.0;
        }
        return x < 10.0 ? 0.3 : (y < 5.0 ? 0.2 : 1.0);
    });
    struct FeatureCase {
        std::int32_t mode, feature;
        double low, high;
        double value;
        bool flagged;  // the second cell, judged by its value
    };
    // The counts stay those of the means: the second cell's mean, about
    // 0.6 (five rows at 0.2, six at 1.0), lies above 0.5, the first's 0.3
    // within the limits, so one cell counts in every case.
    const FeatureCase cases[] = {
        {1, 1, 0, 100, 1.0, true},   // the largest deviation, flagged
        {1, 2, 0, 100, 0.2, false},  // the smallest
        {2, 1, 0, 100, 1.0, true},   // the band's top stays inside the list
        {2, 2, 0, 100, 0.2, false},
    };
    for (const auto& c : cases) {
        CloudHeight::InputParm input = TwoCells();
        input.mode = c.mode;
        input.feature = c.feature;
        input.lowPercent = c.low;
        input.highPercent = c.high;
        CloudHeight::CloudHeightResult result;
        ASSERT_EQ(CloudHeight().GetHeght(mesh, input, result), 1);
        EXPECT_NEAR(result.cellValues[0][1], c.value, 1e-6) << c.mode << "/" << c.feature;
        EXPECT_NEAR(result.heights[0][1], c.value, 1e-6);
        EXPECT_EQ(result.measureCells[0][1].first, c.flagged);
        EXPECT_EQ(result.status, c.flagged ? 3 : 2);
        EXPECT_EQ(result.outOfLimitCounts[0], 1.0);
    }
    // The band's mean divides by its own count.
    CloudHeight::InputParm input = TwoCells();
    input.mode = 2;
    input.feature = 0;
    input.lowPercent = 0.0;
    input.highPercent = 100.0;
    CloudHeight::CloudHeightResult result;
    ASSERT_EQ(CloudHeight().GetHeght(mesh, input, result), 1);
    EXPECT_NEAR(result.cellValues[0][0], 0.3, 1e-6);
    input.lowPercent = input.highPercent = 50.0;
    CloudHeight::CloudHeightResult narrow;
    EXPECT_EQ(CloudHeight().GetHeght(mesh, input, narrow), 0);
}

TEST(CloudHeight, LayoutsThatCannotBeMeasuredGiveNothing) {
    const auto mesh = StepCells(0.3, 0.3);
    struct FailCase {
        const char* name;
        std::function<void(CloudHeight::InputParm&)> change;
    };
    const FailCase cases[] = {
        {"turned region", [](CloudHeight::InputParm& in) { in.region.angle_ = 5.0; }},
        {"seven layouts",
         [](CloudHeight::InputParm& in) {
             in.regionCount = 7;
             in.squares.resize(7, in.squares.front());
         }},
        {"no column", [](CloudHeight::InputParm& in) { in.columnCount = 0; }},
        {"no row", [](CloudHeight::InputParm& in) { in.rowCount = -1; }},
        {"a layout without its square", [](CloudHeight::InputParm& in) { in.regionCount = 2; }},
        {"cells beside the grid", [](CloudHeight::InputParm& in) { in.region.x_ = 500.0; }},
        {"an empty base square", [](CloudHeight::InputParm& in) { in.region.z_ = 0.1; }},
    };
    for (const auto& c : cases) {
        CloudHeight::InputParm input = TwoCells();
        c.change(input);
        CloudHeight::CloudHeightResult result;
        EXPECT_EQ(CloudHeight().GetHeght(mesh, input, result), 0) << c.name;
    }
    // A grid pitch too fine for the thousandths windows.
    auto fine = mesh;
    fine.x_pitch_ = 0.0004;
    CloudHeight::CloudHeightResult result;
    EXPECT_EQ(CloudHeight().GetHeght(fine, TwoCells(), result), 0);
}

TEST(CloudHeight, ACellWhoseBaseMissesTheGridIsNotMeasured) {
    // The base of the second cell lies beyond the grid's right end.
    const auto mesh = GridCloud(86, 51, 0.2, 0.2, 0.0, 0.0, [](double, double) { return 2.0; });
    CloudHeight::CloudHeightResult result;
    ASSERT_EQ(CloudHeight().GetHeght(mesh, TwoCells(), result), 1);
    EXPECT_NEAR(result.heights[0][0], 0.0, 1e-6);
    EXPECT_EQ(result.heights[0][1], 0.0) << "no deviation from a reference of 0";
    EXPECT_FALSE(result.measureCells[0][1].first);
    EXPECT_EQ(result.cellValues[0].size(), 1u);
}

}  // namespace
}  // namespace Quorvane::tools
