/*
 * Checks the flatness measurement on synthetic height grids whose right answer follows from the
 * height formula or from a serial calculation kept beside the tests. Each test fills the input
 * record, runs GetFlatness and reads two outputs: the fit holds the point lists and planes, the
 * result holds the values and the cell geometry. The later tests run the same input on one lane
 * and on all lanes and compare with exact equality, so the order in which points are listed and
 * summed matters. Those tests also change shared state: they start the task manager first, and set
 * the lane limit back to 0 and shut the manager down at the end.
 */
#include "Quorvane/Tools/PointCloud/CloudFlatness.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;

// 20 x 20 mm at 0.25 mm from the origin.
scan::ScanPointCloudMesh FlatnessCloud(const std::function<double(double, double)>& height) {
    // 81 points make 80 steps of 0.25 mm, so both the 0 mm and the 20 mm edge carry points.
    return GridCloud(81, 81, 0.25, 0.25, 0.0, 0.0, height);
}

// The default z and h span heights -100 to 100, so no test surface is cut off by height unless a
// test asks for it. The angle is in degrees.
scan::RegionInform Box(double x, double y, double w, double l, double angle = 0.0, double z = -100.0,
                       double h = 200.0) {
    scan::RegionInform region;
    // The rectangle takes its three origin values first, then width, length and height, then the
    // angle; the gridArea initialisers below follow the same order.
    region.SetRegionInform({x, y, z, w, l, h, angle});
    return region;
}

// Reads only the number. The valid flag in value.first has to be checked separately, since an
// invalid entry still holds a tuple.
double Flatness(const CloudFlatness::FlatnessValue& value) {
    return std::get<2>(value.second);
}

// One way of measuring the same plane; the angle turns only the grid area and has no effect on the
// region list.
struct MeasureCase {
    const char* name;
    std::int32_t areaMode;
    std::int32_t planeMode;
    double angle;
};

TEST(CloudFlatness, AnExactPlaneIsFlatInEveryMeasure) {
    const auto mesh = FlatnessCloud([](double x, double y) { return 0.1 * x - 0.05 * y + 2.0; });
    const MeasureCase cases[] = {{"regions, all", 1, 1, 0.0},      {"regions, average", 1, 2, 0.0},
                                 {"grid, all", 2, 1, 0.0},         {"grid, average", 2, 2, 0.0},
                                 {"turned grid, all", 2, 1, 30.0}, {"turned grid, average", 2, 2, 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloudFlatness::InputParm input;
        input.areaMode = c.areaMode;
        input.planeMode = c.planeMode;
        input.unitMode = 1;
        // Four regions are the fewest that give "average" an overall plane. The last one is turned
        // by 20 degrees, so the list covers a slanted region too.
        input.regions = {Box(1, 1, 4, 4), Box(10, 1, 4, 4), Box(1, 10, 4, 4), Box(10, 10, 4, 4, 20.0)};
        // 12 x 12 mm in cells of 6 mm gives 2 x 2 cells, so the grid cases return four values just
        // like the region list and share the checks below.
        input.gridArea = {4.0, 4.0, -100.0, 12.0, 12.0, 200.0, c.angle};
        input.cellWidth = 6.0;
        input.cellLength = 6.0;
        CloudFlatness flatness;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
        ASSERT_TRUE(result.overall.first);
        EXPECT_NEAR(Flatness(result.overall), 0.0, 0.01) << "µm";
        ASSERT_EQ(result.regionValues.size(), 4u);
        for (const auto& value : result.regionValues) {
            ASSERT_TRUE(value.first);
            EXPECT_NEAR(Flatness(value), 0.0, 0.01);
        }
        // The fitted plane is a*x + b*y + c*z + d = 0, which makes the slope in x equal to -a / c.
        // The surface rises by 0.1 per mm, so a / c is -0.1; the ratio holds whatever the length
        // or sign of the normal.
        EXPECT_NEAR(std::get<0>(fit.plane) / std::get<2>(fit.plane), -0.1, 1e-6);
    }
}

TEST(CloudFlatness, AStepBetweenRegionsIsTheOverallFlatnessInTheAskedUnit) {
    // Four regions like a chequerboard, two of them 0.5 mm higher: the plane
    // through all lies level half way.
    const auto mesh = FlatnessCloud([](double x, double y) { return (x < 10.0) != (y < 10.0) ? 1.5 : 1.0; });
    for (const std::int32_t unit : {1, 2}) {
        CloudFlatness::InputParm input;
        input.unitMode = unit;
        // Regions 0 and 3 lie at 1.0 mm, regions 1 and 2 at 1.5 mm. The layout is symmetric about
        // (10, 10), so the heights cancel any tilt and the plane settles at 1.25 mm.
        input.regions = {Box(2, 2, 4, 4), Box(14, 2, 4, 4), Box(2, 14, 4, 4), Box(14, 14, 4, 4)};
        CloudFlatness flatness;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
        // The cloud is in mm: mode 2 reports it unchanged, and mode 1 multiplies by 1000 for µm.
        const double scale = unit == 2 ? 1.0 : 1000.0;
        EXPECT_NEAR(Flatness(result.overall), 0.5 * scale, 1e-6 * scale) << unit;
        // The points lie 0.25 mm above and 0.25 mm below the plane, so the maximum is half the
        // flatness whichever way the normal points.
        EXPECT_NEAR(std::get<0>(result.overall.second), 0.25 * scale, 1e-6 * scale);
        // A region's value comes from its own plane, so a region on one level stays flat although
        // the overall value shows the step.
        EXPECT_NEAR(Flatness(result.regionValues[0]), 0.0, 1e-3);
        EXPECT_NEAR(Flatness(result.regionValues[1]), 0.0, 1e-3);
    }
}

TEST(CloudFlatness, RegionsOffTheGridOrTooFewForAnAverageAreInvalid) {
    const auto mesh = FlatnessCloud([](double x, double y) { return 0.01 * x * y; });
    CloudFlatness flatness;
    {
        SCOPED_TRACE("a region beside the grid in \"all\"");
        CloudFlatness::InputParm input;
        // The cloud ends at 20 mm, so the region at 50 mm collects no points. It stands between
        // two good ones to show that results keep their place in the list.
        input.regions = {Box(2, 2, 4, 4), Box(50, 50, 4, 4), Box(10, 10, 4, 4)};
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        // One region without points does not fail the run; only its own flags tell.
        ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
        EXPECT_TRUE(result.regionValues[0].first);
        EXPECT_FALSE(result.regionValues[1].first);
        EXPECT_FALSE(fit.regionPoints[1].first);
        EXPECT_TRUE(result.regionValues[2].first);
    }
    {
        SCOPED_TRACE("three regions measured by \"average\"");
        CloudFlatness::InputParm input;
        input.planeMode = 2;
        input.regions = {Box(2, 2, 4, 4), Box(8, 2, 4, 4), Box(10, 10, 4, 4)};
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        // The call succeeds although the overall plane is missing, so a caller has to read
        // overall.first as well as the return value.
        EXPECT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
        EXPECT_FALSE(result.overall.first) << "the overall plane needs four region means";
        for (const auto& value : result.regionValues) {
            EXPECT_TRUE(value.first);
        }
    }
    {
        SCOPED_TRACE("no region on the grid");
        CloudFlatness::InputParm input;
        input.regions = {Box(50, 50, 4, 4)};
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        // With no region measured at all, the call itself reports failure.
        EXPECT_FALSE(flatness.GetFlatness(mesh, input, fit, result));
        EXPECT_FALSE(result.overall.first);
    }
}

TEST(CloudFlatness, APointInTwoRegionsCountsOnceOverallAndInEach) {
    const auto mesh = FlatnessCloud([](double, double) { return 1.0; });
    CloudFlatness::InputParm input;
    // Region edges are inclusive: 2 to 4 mm at 0.25 mm is 9 columns. The second region starts at 3
    // mm, so the columns from 3 to 4 mm belong to both.
    input.regions = {Box(2, 2, 2, 2), Box(3, 2, 2, 2)};  // 9 x 9 cells each, 5 columns shared
    CloudFlatness flatness;
    CloudFitPlane::CloudFitPlaneResult fit;
    CloudFlatness::CloudFlatnessResult result;
    ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
    EXPECT_EQ(fit.regionPoints[0].second.size(), 81u);
    EXPECT_EQ(fit.regionPoints[1].second.size(), 81u);
    // The overall list counts the shared columns once: 9 + 9 - 5 = 13 columns of 9 rows.
    EXPECT_EQ(fit.allPoints.second.size(), 13u * 9u);
}

TEST(CloudFlatness, TheBandNeedsFourPointsLeft) {
    // A region holding exactly 2 x 2 cells.
    const auto mesh = FlatnessCloud([](double x, double y) { return x + y; });
    struct BandCase {
        double lower, upper;
        bool valid;
    };
    // The expectations agree with rank limits rounded to the nearest whole number. For 4 points, 5
    // .. 95 % gives 0.2 and 3.8, so ranks 0 to 3 stay; 10 .. 80 % gives 0.4 and 3.2, so only three
    // points stay, too few for a plane.
    for (const BandCase& c : {BandCase{5, 95, true}, BandCase{10, 80, false}}) {
        CloudFlatness::InputParm input;
        input.filterMode = 2;
        input.lowerPercent = c.lower;
        input.upperPercent = c.upper;
        input.regions = {Box(1.0, 1.0, 0.25, 0.25), Box(5, 5, 4, 4)};
        CloudFlatness flatness;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        flatness.GetFlatness(mesh, input, fit, result);
        // The count is 4 in both cases: the wide band keeps every point, and a band that fails
        // leaves the region's list as it was.
        ASSERT_EQ(fit.regionPoints[0].second.size(), 4u);
        EXPECT_EQ(result.regionValues[0].first, c.valid) << c.lower << " .. " << c.upper;
    }
}

TEST(CloudFlatness, TheBandListsItsPointsInRankOrder) {
    // Heights of zero sum and zero moments in x and y: the first plane is
    // z = 0 and the distances are the heights. 20 .. 80 % of 8 points keeps
    // ranks 2 .. 5: the heights -2, -1, 1, 2, listed in that order, for the
    // region and the overall plane alike.
    const double heights[2][4] = {{3.0, -1.0, -4.0, 2.0}, {-3.0, 1.0, 4.0, -2.0}};
    // The pitch is 1 and the origin 0, so the coordinates are whole numbers and serve directly as
    // indices into the height table.
    const auto mesh = GridCloud(4, 2, 1.0, 1.0, 0.0, 0.0, [&](double x, double y) {
        return heights[static_cast<int>(y)][static_cast<int>(x)];
    });
    // Each entry is the grid point carrying that height: -2 sits at column 3 of row 1, for
    // example. In grid order the heights would come out differently, so the comparison also proves
    // the sorting.
    const CloudFitPlane::Points rankOrder{
        {3.0, 1.0, -2.0}, {1.0, 0.0, -1.0}, {1.0, 1.0, 1.0}, {3.0, 0.0, 2.0}};
    CloudFlatness::InputParm input;
    input.areaMode = 1;
    input.planeMode = 1;
    input.filterMode = 2;
    input.lowerPercent = 20.0;
    input.upperPercent = 80.0;
    // The edges lie half a pitch outside the outer points, so all 8 points are inside and none
    // sits on a border.
    input.regions = {Box(-0.5, -0.5, 4.0, 2.0)};
    CloudFlatness flatness;
    CloudFitPlane::CloudFitPlaneResult fit;
    CloudFlatness::CloudFlatnessResult result;
    ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
    ASSERT_TRUE(result.overall.first);
    ASSERT_TRUE(result.regionValues[0].first);
    EXPECT_EQ(fit.allPoints.second, rankOrder);
    EXPECT_EQ(fit.regionPoints[0].second, rankOrder);
}

TEST(CloudFlatness, GridSizeAndCellGeometry) {
    const auto mesh = FlatnessCloud([](double, double) { return 1.0; });
    struct SizeCase {
        double width, length, cellWidth, cellLength;
        bool measured;
        std::size_t cells;
    };
    // 10 / 3 leaves 3 whole cells each way, hence 9. A length of 9.9995 still takes one cell of
    // 10, so a tiny shortfall is forgiven. Zero and NaN cell sizes are refused, and 1e-4 would ask
    // for 1e10 cells against a cloud of 6561 points.
    const SizeCase cases[] = {
        {10, 10, 10, 10, true, 1},           {10, 10, 3, 3, true, 9},
        {10, 9.9995, 10, 10, true, 1},       {10, 10, 0, 3, false, 0},
        {10, 10, std::nan(""), 3, false, 0}, {10, 10, 1e-4, 1e-4, false, 0},  // more cells than the cloud has
    };
    for (const auto& c : cases) {
        CloudFlatness::InputParm input;
        input.areaMode = 2;
        input.gridArea = {1.0, 1.0, -10.0, c.width, c.length, 20.0, 0.0};
        input.cellWidth = c.cellWidth;
        input.cellLength = c.cellLength;
        CloudFlatness flatness;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        EXPECT_EQ(flatness.GetFlatness(mesh, input, fit, result), c.measured) << c.cellWidth;
        EXPECT_EQ(result.cellBoxes.size(), c.cells);
    }
    {
        // Cells wider than the area: floor(10 / 20) = 0 columns, no cell laid,
        // the last run's cells gone.
        CloudFlatness::InputParm input;
        input.areaMode = 2;
        input.gridArea = {1.0, 1.0, -10.0, 10.0, 10.0, 20.0, 0.0};
        input.cellWidth = 20.0;
        input.cellLength = 3.0;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        // Fills the result with two stale cells, so the empty lists below prove that a refused
        // grid clears them.
        result.cellBoxes.resize(2);
        result.cellCorners.resize(2);
        EXPECT_FALSE(CloudFlatness().GetFlatness(mesh, input, fit, result));
        EXPECT_TRUE(result.cellBoxes.empty());
        EXPECT_TRUE(result.cellCorners.empty());
    }
    // A quarter turn about the centre of a 20 x 10 area.
    CloudFlatness::InputParm input;
    input.areaMode = 2;
    // The area covers x 0 .. 20 and y 5 .. 15, which puts its centre at (10, 10) and two cells of
    // 10 x 10 side by side in x.
    input.gridArea = {0.0, 5.0, -10.0, 20.0, 10.0, 20.0, 90.0};
    input.cellWidth = 10.0;
    input.cellLength = 10.0;
    CloudFlatness flatness;
    CloudFitPlane::CloudFitPlaneResult fit;
    CloudFlatness::CloudFlatnessResult result;
    flatness.GetFlatness(mesh, input, fit, result);
    ASSERT_EQ(result.cellCorners.size(), 2u);
    EXPECT_TRUE(result.gridRotated);
    // Cell 0 (0..10, 5..15) turned about (10, 10): (0, 5) goes to (15, 0).
    EXPECT_NEAR(result.cellCorners[0][0].first, 15.0, 1e-9);
    EXPECT_NEAR(result.cellCorners[0][0].second, 0.0, 1e-9);
    // Turned, cell 0 covers x 5 .. 15 and y 0 .. 10.
    EXPECT_NEAR(result.cellBoxes[0].minX, 5.0, 1e-9);
    EXPECT_NEAR(result.cellBoxes[0].maxY, 10.0, 1e-9);
    // Cell 1 follows directly above it at y 10 .. 20: neighbours in x have become neighbours in y.
    EXPECT_NEAR(result.cellBoxes[1].minY, 10.0, 1e-9);
}

// The reference road of one unturned cell: its box's cells column by column.
CloudFlatness::Points CellColumnByColumn(const scan::ScanPointCloudMesh& mesh, const regionPolygon& box,
                                         double zLow, double zHigh) {
    CloudFlatness::Points points;
    std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    // The first and last index are both part of the box, hence the <= in the loops below.
    scan::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, box.minX, box.maxX, c0, c1);
    scan::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, box.minY, box.maxY, r0, r1);
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::int32_t column = c0; column <= c1; ++column) {
        for (std::int32_t row = r0; row <= r1; ++row) {
            // Holes in the cloud are NaN heights and are left out; both height limits count as
            // inside.
            if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) && zLow <= z && z <= zHigh) {
                points.emplace_back(x, y, z);
            }
        }
    }
    return points;
}

TEST(CloudFlatness, GridCellsScannedSideBySideKeepTheCellOrderExactly) {
    // The overall list is every cell's list in cell order, as one scan after
    // the other made it; the values are the same on one core and on all.
    TaskFlowManager::StartUp();
    // The fixed seed gives the same holes and noise on every run, and the cloud is built once, so
    // both angles and both lane settings see identical points.
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto mesh = FlatnessCloud([&](double x, double y) {
        return unit(random) < 0.1 ? std::nan("") : 0.01 * x - 0.02 * y + 0.05 * unit(random);
    });
    for (const double angle : {0.0, 20.0}) {
        SCOPED_TRACE(angle);
        CloudFlatness::InputParm input;
        input.areaMode = 2;
        input.planeMode = 1;
        // 17 / 3 leaves 5 whole columns and 15 / 2.5 gives 6 rows, 30 cells in all; the 2 mm left
        // over in x are not measured.
        input.gridArea = {1.0, 2.0, -10.0, 17.0, 15.0, 20.0, angle};
        input.cellWidth = 3.0;
        input.cellLength = 2.5;
        CloudFlatness::CloudFlatnessResult results[2];
        CloudFitPlane::CloudFitPlaneResult fits[2];
        // The lane count doubles as the index: entry 1 holds the run on one lane, entry 0 the run
        // without a limit.
        for (const std::size_t lanes : {1u, 0u}) {
            LimitParallelLanes(lanes);
            CloudFlatness flatness;
            ASSERT_TRUE(flatness.GetFlatness(mesh, input, fits[lanes], results[lanes]));
        }
        LimitParallelLanes(0);
        CloudFlatness::Points joined;
        // Cells include their edges, so a point on the line between two cells is in both lists and
        // appears twice in the overall one. This differs from the region list, where a shared
        // point counts once overall.
        for (std::size_t k = 0; k < fits[0].regionPoints.size(); ++k) {
            const auto& cell = fits[0].regionPoints[k].second;
            joined.insert(joined.end(), cell.begin(), cell.end());
            if (angle == 0.0) {
                // Only an unturned cell equals its bounding box; the box of a turned cell also
                // holds points outside the cell. The height limits -10 and 10 come from the area's
                // z of -10 and height of 20.
                ASSERT_EQ(cell, CellColumnByColumn(mesh, results[0].cellBoxes[k], -10.0, 10.0)) << k;
            }
        }
        EXPECT_EQ(fits[0].allPoints.second, joined);
        // Both runs are held against the same joined list, so the one-lane and the unlimited run
        // are also equal to each other.
        EXPECT_EQ(fits[1].allPoints.second, joined);
        EXPECT_EQ(Flatness(results[0].overall), Flatness(results[1].overall));
        ASSERT_EQ(results[0].regionValues.size(), results[1].regionValues.size());
        for (std::size_t k = 0; k < results[0].regionValues.size(); ++k) {
            EXPECT_EQ(results[0].regionValues[k].second, results[1].regionValues[k].second) << k;
        }
    }
    TaskFlowManager::ShutDown();
}

TEST(CloudFlatness, TheOverallGridPlaneAndExtremesAreTheOldRoadsBitForBit) {
    // The road before: the cells' points added one after the other into the
    // overall sums and list, the extremes taken in one walk over the list.
    TaskFlowManager::StartUp();
    // A failed assertion returns early: the executor and the lane limit go back all the same.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        // A shared_ptr calls its deleter even when it holds a null pointer, which is what makes
        // this work as a scope guard; a unique_ptr would skip the call.
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto mesh = GridCloud(330, 310, 0.1, 0.1, 0.0, 0.0, [&](double x, double y) {
        return unit(random) < 0.05 ? std::nan("") : 0.01 * x - 0.02 * y + 0.05 * unit(random);
    });
    CloudFlatness::InputParm input;
    input.areaMode = 2;
    input.planeMode = 1;
    // 32 / 4 by 30 / 7.5 gives 8 x 4 cells over roughly 320 x 300 points, of which about 5 % are
    // holes.
    input.gridArea = {0.5, 0.5, -10.0, 32.0, 30.0, 20.0, 0.0};
    input.cellWidth = 4.0;
    input.cellLength = 7.5;
    for (const std::size_t lanes : {1u, 0u}) {
        LimitParallelLanes(lanes);
        CloudFlatness flatness;
        CloudFlatness::CloudFlatnessResult result;
        CloudFitPlane::CloudFitPlaneResult fit;
        ASSERT_TRUE(flatness.GetFlatness(mesh, input, fit, result));
        LimitParallelLanes(0);
        planePar sums;
        CloudFitPlane::Points joined;
        for (const auto& cell : fit.regionPoints) {
            for (const auto& [x, y, z] : cell.second) {
                // Adds the point to the sums and appends it to the list. Floating-point sums
                // depend on the order of adding, so the walk has to follow the cells in order for
                // the plane to match to the last bit.
                computePlaneParm(x, y, z, sums, joined);
            }
        }
        // Makes sure the cloud is big enough for this test to mean something: some 90000 points
        // remain after the holes.
        ASSERT_GT(joined.size(), 65536u);
        EXPECT_EQ(fit.allPoints.second, joined);
        CloudFitPlane::CloudFitPlaneResult plane;
        ASSERT_TRUE(computePlane(sums, plane));
        EXPECT_EQ(std::get<0>(fit.plane), plane.normalX);
        EXPECT_EQ(std::get<1>(fit.plane), plane.normalY);
        EXPECT_EQ(std::get<2>(fit.plane), plane.normalZ);
        EXPECT_EQ(std::get<3>(fit.plane), plane.offset);
        // The normal is not taken to have length 1, so the plane equation has to be divided by its
        // length to give a distance in mm.
        const double length = std::sqrt(plane.normalX * plane.normalX + plane.normalY * plane.normalY +
                                        plane.normalZ * plane.normalZ);
        double most = -1e9, least = 1e9;
        for (const auto& [x, y, z] : joined) {
            const double d =
                (plane.normalX * x + plane.normalY * y + plane.normalZ * z + plane.offset) / length;
            most = std::max(most, d);
            least = std::min(least, d);
        }
        EXPECT_EQ(std::get<0>(result.overall.second), most * 1000.0);
        EXPECT_EQ(std::get<1>(result.overall.second), least * 1000.0);
        // The difference is taken in mm and scaled afterwards. Scaling both extremes first could
        // round differently and break the exact comparison.
        EXPECT_EQ(std::get<2>(result.overall.second), (most - least) * 1000.0);
    }
}

TEST(CloudFlatness, AnAverageGridCellNeedsFivePoints) {
    // Cells of 0.25 x 0.25 mm hold 2 x 2 = 4 grid points.
    const auto mesh = FlatnessCloud([](double x, double) { return x; });
    // The same four points are enough for a cell's plane in "all" but one too few in "average".
    for (const std::int32_t planeMode : {1, 2}) {
        CloudFlatness::InputParm input;
        input.areaMode = 2;
        input.planeMode = planeMode;
        // Four cells of 0.25 mm lie on only 3 x 3 grid points; each cell still has 4 because
        // neighbours share their edge points.
        input.gridArea = {1.0, 1.0, -10.0, 0.5, 0.5, 20.0, 0.0};
        input.cellWidth = 0.25;
        input.cellLength = 0.25;
        CloudFlatness flatness;
        CloudFitPlane::CloudFitPlaneResult fit;
        CloudFlatness::CloudFlatnessResult result;
        flatness.GetFlatness(mesh, input, fit, result);
        ASSERT_EQ(fit.regionPoints[0].second.size(), 4u);
        EXPECT_EQ(result.regionValues[0].first, planeMode == 1) << planeMode;
    }
}

// The road before the regions were measured side by side: one region after
// the other on the shared fit and working values, as MeasureRegions did.
void OldRegionsRoad(const CloudFlatness::InputParm& input, std::size_t fewest, bool keepFlags,
                    CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatness::CloudFlatnessResult& result) {
    // The fit and the working values are shared by all regions and overwritten by each measured
    // one, so after the loop they show what the last computed region left. The value list must
    // already have one entry per point list.
    for (std::size_t j = 0; j < fit.regionPoints.size(); ++j) {
        auto& list = fit.regionPoints[j];
        auto& value = result.regionValues[j];
        if (list.second.size() < fewest) {
            // With keepFlags a region with too few points keeps the flags it came with; otherwise
            // it is marked invalid.
            if (!keepFlags) {
                list.first = value.first = false;
            }
            continue;
        }
        list.first = true;
        planePar sums;
        // computePlaneParm also appends each point to a list; the region already has its points,
        // so that copy is thrown away.
        CloudFitPlane::Points unused;
        for (const auto& [x, y, z] : list.second) {
            computePlaneParm(x, y, z, sums, unused);
        }
        bool measured = CloudFlatness::computePlaneNormal(sums, fit);
        if (measured && input.filterMode == 2) {
            CloudFlatness::PointList kept;
            // The refit writes its plane over the first one in the shared fit. Zero means that the
            // band left no usable plane.
            measured = CloudFlatness::computePlaneDataFiltering(input, sums, fit, list.second, kept) != 0;
            if (measured) {
                // The band's points replace the region's list only on success; a failed region
                // keeps its full list but is flagged invalid.
                list.second = std::move(kept.second);
            }
        }
        if (!measured) {
            list.first = value.first = false;
            continue;
        }
        // Taken after the filtering, so with the band on this is the refitted plane and the
        // distances are those of the kept points.
        const CloudFlatness::Plane plane{fit.normalX, fit.normalY, fit.normalZ, fit.offset};
        CloudFlatness::GetFlatnessResult(list, plane, result);
        const double scale = input.unitMode == 2 ? 1.0 : 1000.0;
        // Only the reported value is scaled; the working values in result stay in mm.
        value = {true, {result.maxDistance * scale, result.minDistance * scale, result.range * scale}};
        fit.regionPlanes[j] = plane;
    }
}

TEST(CloudFlatness, RegionsMeasuredSideBySideAreTheOldRoadsExactly) {
    // Every region's plane and values, and the fit and working values the
    // last one leaves, on one core and on all, with and without the band;
    // cells with a few points or none fail as they did. The same kept fit
    // record serves every run, as the surface flatness tool keeps it.
    TaskFlowManager::StartUp();
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    CloudFitPlane::CloudFitPlaneResult kept;
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // The first three trials have few holes; the last three lose 90 % of the points, so that
        // many cells run short and take the failing branches.
        const double holes = trial < 3 ? 0.05 : 0.9;
        const auto mesh = FlatnessCloud([&](double x, double y) {
            return unit(random) < holes ? std::nan("") : 0.01 * x - 0.02 * y + 0.05 * unit(random);
        });
        CloudFlatness::InputParm input;
        input.areaMode = 2;
        input.planeMode = 1;
        // Even trials use the band and odd ones do not, as only mode 2 filters. Trial 2 is also
        // the only one with a turned grid.
        input.filterMode = trial % 2 == 0 ? 2 : 1;
        input.upperPercent = 90.0;
        input.lowerPercent = 10.0;
        input.gridArea = {0.5, 0.5, -10.0, 19.0, 18.0, 20.0, trial == 2 ? 15.0 : 0.0};
        input.cellWidth = 1.5 + 0.5 * trial;
        input.cellLength = 2.0;
        for (const std::size_t lanes : {1u, 0u}) {
            SCOPED_TRACE(lanes);
            LimitParallelLanes(lanes);
            // The record still holds the previous run's data. Clearing it while keeping its
            // storage must give the same result as the fresh record used below.
            kept.ResetKeepingStorage();
            CloudFlatness::CloudFlatnessResult result;
            CloudFlatness().GetFlatness(mesh, input, kept, result);
            LimitParallelLanes(0);
            // The old road from the same cells' lists, before the band took them.
            CloudFitPlane::CloudFitPlaneResult fresh, old;
            CloudFlatness::CloudFlatnessResult freshResult, oldResult;
            CloudFlatness::InputParm unbanded = input;
            // The band overwrites the cell lists with the points it keeps, so the full lists for
            // the serial calculation have to come from a run without it.
            unbanded.filterMode = 1;
            CloudFlatness().GetFlatness(mesh, unbanded, old, oldResult);
            CloudFlatness().GetFlatness(mesh, input, fresh, freshResult);
            // The overall plane ran last: the cells' shared values as it found them.
            old.normalX = old.normalY = old.normalZ = old.offset = 0.0;
            for (auto& value : oldResult.regionValues) {
                value = {};
            }
            for (auto& list : old.regionPoints) {
                list.first = false;
            }
            // 4 is the fewest points a cell needs in "all". The flags were just set to false, so
            // leaving them alone means invalid.
            OldRegionsRoad(input, 4, true, old, oldResult);
            ASSERT_EQ(kept.regionPoints.size(), old.regionPoints.size());
            std::size_t measured = 0;
            for (std::size_t k = 0; k < old.regionPoints.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(kept.regionPoints[k], old.regionPoints[k]);
                EXPECT_EQ(fresh.regionPoints[k], old.regionPoints[k]);
                EXPECT_EQ(result.regionValues[k], oldResult.regionValues[k]);
                EXPECT_EQ(result.regionValues[k], freshResult.regionValues[k]);
                // A failed cell gets no new plane here, and old may still hold the one from its
                // run without the band, so only measured cells are compared.
                if (old.regionPoints[k].first) {
                    EXPECT_EQ(kept.regionPlanes[k], old.regionPlanes[k]);
                    ++measured;
                }
            }
            // Guards against a trial in which every cell fails and the comparisons above show
            // little.
            EXPECT_GT(measured, 0u);
            // Compared with fresh and not with old, whose overall list and plane come from the run
            // without the band.
            EXPECT_EQ(kept.allPoints, fresh.allPoints);
            EXPECT_EQ(kept.plane, fresh.plane);
            EXPECT_EQ(kept.normalX, fresh.normalX);
            EXPECT_EQ(kept.offset, fresh.offset);
            EXPECT_EQ(result.overall, freshResult.overall);
            EXPECT_EQ(result.range, freshResult.range);
            if (!fresh.allPoints.first) {
                // No overall plane: the cells' last shared values stand.
                EXPECT_EQ(kept.normalX, old.normalX);
                EXPECT_EQ(kept.normalZ, old.normalZ);
                EXPECT_EQ(result.maxDistance, oldResult.maxDistance);
            }
        }
    }
}

TEST(CloudFlatness, EmptyAndInvalidCloudsGiveNoValue) {
    CloudFlatness::InputParm input;
    input.regions = {Box(1, 1, 4, 4)};
    const scan::ScanPointCloudMesh empty;
    const auto invalid = FlatnessCloud([](double, double) { return std::nan(""); });
    // Rows are 0.25 mm apart, so the tolerance of 0.01 keeps the single row at y = 2. The region
    // then has enough points by count, but they lie on one line and fix no unique plane.
    const auto collinear =
        FlatnessCloud([](double x, double y) { return std::abs(y - 2.0) < 0.01 ? x : std::nan(""); });
    for (const auto* mesh : {&empty, &invalid, &collinear}) {
        // The region list and the grid gather their points in different ways, so each cloud goes
        // through both.
        for (const std::int32_t areaMode : {1, 2}) {
            input.areaMode = areaMode;
            input.gridArea = {0.0, 0.0, -10.0, 8.0, 8.0, 20.0, 0.0};
            input.cellWidth = input.cellLength = 4.0;
            CloudFlatness flatness;
            CloudFitPlane::CloudFitPlaneResult fit;
            CloudFlatness::CloudFlatnessResult result;
            flatness.GetFlatness(*mesh, input, fit, result);
            // The flag itself is left open here; what must hold is that a value marked valid is a
            // finite number.
            if (result.overall.first) {
                EXPECT_TRUE(std::isfinite(Flatness(result.overall)));
            }
            for (const auto& value : result.regionValues) {
                EXPECT_TRUE(!value.first || std::isfinite(Flatness(value)));
            }
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
