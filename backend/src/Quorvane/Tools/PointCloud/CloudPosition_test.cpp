/*
 * Checks positions, volumes, dimensions and cell heights on small synthetic grids with results
 * that can be computed by hand. Each case builds a grid from a height function, runs one
 * calculator over all of it or over a region, and compares both the status and the values. Failure
 * cases matter as much as the numbers: empty grids, regions off the grid, unknown modes and
 * weightless heights must report 0.
 */
#include "Quorvane/Tools/PointCloud/CloudPosition.h"
#include "Quorvane/Tools/PointCloud/CloudDimension.h"
#include "Quorvane/Tools/PointCloud/CloudHeight.h"
#include "Quorvane/Tools/PointCloud/CloudVolume.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;
// GridCloud skips cells whose height is NaN, so they keep the invalid value and take no part in
// the results.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// x and y give the low corner, not the centre: a 4 x 4 box at (8, 8) turns about (10, 10). The
// default z span of -50 to 50 covers every height used with it here.
scan::RegionInform PositionBox(double x, double y, double w, double l, double angle = 0.0, double z = -50.0,
                               double h = 100.0) {
    scan::RegionInform region;
    region.SetRegionInform({x, y, z, w, l, h, angle});
    return region;
}

// A null region means the whole grid. The result starts fresh at zero on each call, so a failed
// search shows up as zeros along with the status in found.
CloudPosition::CloudPositionResult PositionOf(const scan::ScanPointCloudMesh& mesh, std::uint32_t mode,
                                              const scan::RegionInform* region, std::int32_t& found) {
    CloudPosition::CloudPositionResult result;
    found = CloudPosition().getPosition(
        mesh, {region != nullptr, region ? *region : scan::RegionInform{}, mode}, result);
    return result;
}

TEST(CloudPosition, ExtremesMeansAndCentroidOfAFewPoints) {
    // 10 x 10 cells at 1 mm; points at (9, 2) 1.0, (9, 5) 3.0, (2, 7) 3.0, (4, 4) -2.0.
    const auto mesh = GridCloud(10, 10, 1.0, 1.0, 0.0, 0.0, [](double x, double y) {
        // Exact comparison works because a pitch of 1 from an origin of 0 gives whole coordinates
        // without rounding.
        if (x == 9 && y == 2)
            return 1.0;
        if (x == 9 && y == 5)
            return 3.0;
        if (x == 2 && y == 7)
            return 3.0;
        if (x == 4 && y == 4)
            return -2.0;
        return kEmpty;
    });
    struct ModeCase {
        std::uint32_t mode;
        double x, y, z;
    };
    // The average is (9 + 9 + 2 + 4) / 4 = 6 in x and 18 / 4 = 4.5 in y. The centroid weighs the
    // points by 1, 3, 3 and 2, a total of 9; the lowest point adds 2 * -2 = -4 to the height sum,
    // which is then halved.
    const ModeCase cases[] = {
        {CloudPosition::kMaxX, 9, 2, 1},  // the lower row of the last column
        {CloudPosition::kMinX, 2, 7, 3},
        {CloudPosition::kMaxY, 2, 7, 3},
        {CloudPosition::kMinY, 9, 2, 1},
        {CloudPosition::kMaxZ, 9, 5, 3},  // first in storage order
        {CloudPosition::kMinZ, 4, 4, -2},
        {CloudPosition::kAverage, 6, 4.5, 1.25},
        {CloudPosition::kCentroid, (9 + 27 + 6 + 8) / 9.0, (2 + 15 + 21 + 8) / 9.0,
         0.5 * (1 + 9 + 9 - 4) / 9.0},
    };
    for (const auto& c : cases) {
        std::int32_t found = 0;
        const auto p = PositionOf(mesh, c.mode, nullptr, found);
        ASSERT_NE(found, 0) << c.mode;
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.mode;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.mode;
        EXPECT_NEAR(p.z, c.z, 1e-9) << c.mode;
    }
    // Inside an upright region the plateau's first point is the lowest column.
    const scan::RegionInform region = PositionBox(0, 0, 10, 10);
    std::int32_t found = 0;
    // Height 3 occurs at (9, 5) and (2, 7). The whole grid is visited row by row and gives the
    // first; the region is visited column by column and gives the second.
    const auto top = PositionOf(mesh, CloudPosition::kMaxZ, &region, found);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(top.x, 2.0, 1e-9);
    // 9 is the first value past kCentroid. This call also sets found for the check that follows.
    EXPECT_EQ(PositionOf(mesh, 9, nullptr, found).x, 0.0);
    EXPECT_EQ(found, 0) << "unknown mode";
}

TEST(CloudPosition, TheMedianDecodesItsCodeWhateverTheZStartSays) {
    // Heights 5 + i / 100 about a z offset of 5: z start is left at 0.
    auto mesh = GridCloud(
        9, 1, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return 5.0 + x / 100.0; }, 5.0);
    // GridCloud had set this to 5 - 30 = -25. Moving it shows that decoding relies on the offset
    // alone: the middle code is 40, and 5 + 40 * 0.001 = 5.04.
    mesh.z_min_ = 0.0;
    std::int32_t found = 0;
    const auto median = PositionOf(mesh, CloudPosition::kMedian, nullptr, found);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(median.x, 4.0, 1e-6);
    EXPECT_NEAR(median.z, 5.04, 1e-6);
    // One point: its column, row and height.
    const auto single = GridCloud(5, 5, 1.0, 1.0, 0.0, 0.0,
                                  [](double x, double y) { return x == 3 && y == 1 ? 0.25 : kEmpty; });
    const auto one = PositionOf(single, CloudPosition::kMedian, nullptr, found);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(one.x, 3.0, 1e-6);
    EXPECT_NEAR(one.y, 1.0, 1e-6);
    EXPECT_NEAR(one.z, 0.25, 1e-6);
    // Volume's median thickness reads the same code.
    CloudVolume::InputParm input;
    input.location = CloudVolume::kMedian;
    CloudVolume::CloudVolumeResult volume;
    // The ramp grid with its altered z_min_ is used again, so a volume decoding from that field
    // would miss 5.04.
    ASSERT_EQ(CloudVolume().getVolume(mesh, input, volume), 1);
    EXPECT_NEAR(volume.thickness, 5.04, 1e-6);
}

TEST(CloudPosition, TurnedRegionsAndRegionsBesideTheGrid) {
    // A cone about (10, 10): z = 10 - distance.
    const auto mesh = GridCloud(81, 81, 0.25, 0.25, 0.0, 0.0,
                                [](double x, double y) { return 10.0 - std::hypot(x - 10.0, y - 10.0); });
    // A square turned 45 degrees about (10, 10): its corners lie at x 10 +- 2 sqrt 2.
    const scan::RegionInform diamond = PositionBox(8, 8, 4, 4, 45.0);
    std::int32_t found = 0;
    const auto right = PositionOf(mesh, CloudPosition::kMaxX, &diamond, found);
    ASSERT_EQ(found, 1);
    // The corner lies at 10 + 2.828 = 12.828, so column 12.75 is inside and 13.0 is not. On that
    // column the diamond is only about 0.08 high to either side of y = 10.
    EXPECT_NEAR(right.x, 12.75, 1e-9) << "the last grid column inside the corner";
    EXPECT_NEAR(right.y, 10.0, 0.25);
    const auto low = PositionOf(mesh, CloudPosition::kMinY, &diamond, found);
    ASSERT_EQ(found, 1);
    // The low corner is at 7.172, which makes 7.25 the first row inside.
    EXPECT_NEAR(low.y, 7.25, 1e-9);
    const auto peak = PositionOf(mesh, CloudPosition::kMaxZ, &diamond, found);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(peak.x, 10.0, 1e-9);
    EXPECT_NEAR(peak.y, 10.0, 1e-9);
    const auto mean = PositionOf(mesh, CloudPosition::kAverage, &diamond, found);
    // Grid and diamond are both symmetric about (10, 10), so the offsets of the cells cancel in
    // the mean.
    EXPECT_NEAR(mean.x, 10.0, 1e-6);
    EXPECT_NEAR(mean.y, 10.0, 1e-6);

    const scan::RegionInform beside = PositionBox(100, 100, 4, 4);
    // Modes 0 to 8 are the whole enum, so each way of searching has to cope with a region that
    // misses the grid.
    for (std::uint32_t mode = 0; mode <= 8; ++mode) {
        PositionOf(mesh, mode, &beside, found);
        EXPECT_EQ(found, 0) << mode;
    }
    // Heights all at 0 weigh nothing: no centroid, not NaN.
    const auto flat = GridCloud(5, 5, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 0.0; });
    PositionOf(flat, CloudPosition::kCentroid, nullptr, found);
    EXPECT_EQ(found, 0);
    const scan::ScanPointCloudMesh empty;
    for (std::uint32_t mode = 0; mode <= 8; ++mode) {
        PositionOf(empty, mode, nullptr, found);
        EXPECT_EQ(found, 0) << mode;
    }
}

TEST(CloudVolume, AreaVolumeAndThicknessInMillimetresAndCentimetres) {
    // 10 x 10 valid cells at 0.1 mm.
    struct VolumeCase {
        double height;
        bool edge;
        std::uint32_t unit;
        double area, volume, thickness;
    };
    // One hundred cells of 0.01 make an area of 1.0. The 40 edge points add half a cell each, 40 *
    // 0.005 = 0.2. Unit 2 divides the area by 100, the volume by 1000 and the thickness by 10. For
    // a negative height the volume stays positive while the thickness keeps its sign.
    const VolumeCase cases[] = {
        {2.0, false, 1, 1.0, 2.0, 2.0},
        {2.0, true, 1, 1.2, 2.4, 2.0},
        {2.0, true, 2, 0.012, 0.0024, 0.2},
        {-2.0, false, 1, 1.0, 2.0, -2.0},
    };
    for (const auto& c : cases) {
        const auto mesh = GridCloud(10, 10, 0.1, 0.1, 0.0, 0.0, [&](double, double) { return c.height; });
        CloudVolume::InputParm input;
        input.location = CloudVolume::kMaxZ;
        input.unit = c.unit;
        input.useEdge = c.edge;
        input.edgePoints = 40;
        CloudVolume::CloudVolumeResult result;
        ASSERT_EQ(CloudVolume().getVolume(mesh, input, result), 1);
        EXPECT_NEAR(result.area, c.area, 1e-9);
        EXPECT_NEAR(result.volume, c.volume, 1e-9);
        EXPECT_NEAR(result.thickness, c.thickness, 1e-6);
        // All heights are equal, so the highest point is a tie that the first visited cell must
        // win.
        EXPECT_NEAR(result.x, 0.0, 1e-12) << "the first point visited";
    }
}

TEST(CloudVolume, LocationsAndFailures) {
    // A ramp z = x over 0 .. 4 at 1 mm.
    const auto mesh = GridCloud(5, 5, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return x; });
    struct LocationCase {
        std::uint32_t location;
        double x, thickness;
    };
    // On this ramp the thickness equals the x of the chosen location. For the volume centroid it
    // is the full 3.0, not halved as the centroid height of CloudPosition is.
    const LocationCase cases[] = {
        {CloudVolume::kMaxZ, 4.0, 4.0},           {CloudVolume::kMinZ, 0.0, 0.0},
        {CloudVolume::kAverage, 2.0, 2.0},        {CloudVolume::kAreaCentre, 2.0, 2.0},
        {CloudVolume::kVolumeCentroid, 3.0, 3.0},  // sum x^2 / sum x = 30 / 10
    };
    for (const auto& c : cases) {
        CloudVolume::InputParm input;
        input.location = c.location;
        CloudVolume::CloudVolumeResult result;
        ASSERT_EQ(CloudVolume().getVolume(mesh, input, result), 1) << c.location;
        EXPECT_NEAR(result.x, c.x, 1e-9) << c.location;
        EXPECT_NEAR(result.thickness, c.thickness, 1e-6) << c.location;
    }
    const auto flat = GridCloud(5, 5, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 0.0; });
    CloudVolume::InputParm centroid;
    centroid.location = CloudVolume::kVolumeCentroid;
    CloudVolume::CloudVolumeResult none;
    EXPECT_EQ(CloudVolume().getVolume(flat, centroid, none), 0) << "no centroid of nothing";
    CloudVolume::InputParm beside;
    beside.useRegion = true;
    beside.region = PositionBox(50, 50, 2, 2);
    EXPECT_EQ(CloudVolume().getVolume(mesh, beside, none), 0);
    // A turned region: the diamond's cells, each counted once.
    CloudVolume::InputParm turned;
    turned.useRegion = true;
    turned.region = PositionBox(1, 1, 2, 2, 45.0);
    CloudVolume::CloudVolumeResult diamond;
    ASSERT_EQ(CloudVolume().getVolume(mesh, turned, diamond), 1);
    // The diamond reaches 1.414 from (2, 2) along the axes. Neighbours one step away fit, but
    // diagonal ones need a reach of 2, which leaves five cells of area 1.
    EXPECT_NEAR(diamond.area, 5.0, 1e-9) << "(2, 2) and its four neighbours";
    double x = 0.0, y = 0.0;
    EXPECT_TRUE(CloudVolume().get2DXY(mesh, turned, x, y));
    EXPECT_NEAR(x, 2.0, 1e-9);
}

TEST(CloudDimension, DistancesBetweenTwoPositions) {
    const auto mesh = GridCloud(11, 11, 1.0, 1.0, 0.0, 0.0, [](double x, double y) {
        if (x == 2 && y == 3)
            return 5.0;
        if (x == 8 && y == 7)
            return -1.0;
        return 0.0;
    });
    CloudDimension::InputParm input;
    input.mode1 = CloudPosition::kMaxZ;
    input.mode2 = CloudPosition::kMinZ;
    CloudDimension::CloudDimensionResult result;
    ASSERT_EQ(CloudDimension().getDimension(mesh, input, result), 1);
    EXPECT_DOUBLE_EQ(result.width, 6.0);
    EXPECT_DOUBLE_EQ(result.length, 4.0);
    // Height is the second position minus the first, -1 - 5, so swapping the modes would flip its
    // sign.
    EXPECT_DOUBLE_EQ(result.height, -6.0) << "peak to valley";
    EXPECT_NEAR(result.distance, std::sqrt(36.0 + 16.0 + 36.0), 1e-12);
    EXPECT_NEAR(result.planeDistance, std::sqrt(52.0), 1e-12);
    EXPECT_DOUBLE_EQ(result.centre.x, 5.0);
    EXPECT_DOUBLE_EQ(result.centre.z, 2.0);

    // No position mode has the value 12, so the second search fails after the first could have
    // succeeded. The width of 7 set below shows that nothing is written in that case.
    input.mode2 = 12;
    CloudDimension::CloudDimensionResult untouched;
    untouched.width = 7.0;
    EXPECT_EQ(CloudDimension().getDimension(mesh, input, untouched), 0);
    EXPECT_EQ(untouched.width, 7.0);
}

TEST(CloudVolume, EmptyCloudsGiveNoVolumeOrHeight) {
    const scan::ScanPointCloudMesh empty;
    const auto invalid = GridCloud(10, 10, 0.5, 0.5, 0, 0, [](double, double) { return kEmpty; });
    // The two grids fail differently: one has no cells at all, the other has 100 cells without a
    // valid height.
    for (const auto* mesh : {&empty, &invalid}) {
        for (std::uint32_t location = 0; location <= 5; ++location) {
            CloudVolume::InputParm input;
            input.location = location;
            CloudVolume::CloudVolumeResult result;
            EXPECT_EQ(CloudVolume().getVolume(*mesh, input, result), 0) << location;
            EXPECT_EQ(result.volume, 0.0);
        }
    }
    // Cell heights need their cells on a grid with points.
    CloudHeight::InputParm cells;
    cells.region = {0.0, 0.0, -5.0, 4.0, 4.0, 10.0, 0.0};
    cells.squares = {{true, 1.0, 1.0, 1.0}};
    CloudHeight::CloudHeightResult heights;
    EXPECT_EQ(CloudHeight().GetHeght(empty, cells, heights), 0);
    EXPECT_EQ(CloudHeight().GetHeght(invalid, cells, heights), 0);
}

}  // namespace
}  // namespace Quorvane::tools
