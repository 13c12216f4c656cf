/*
 * Checks the cone fit on synthetic grids whose apex and angle are known. The good cases cover the
 * whole grid, a region away from the apex and a region starting just past a row; the last test
 * runs clouds that must be refused with both outputs left alone.
 */
#include "Quorvane/Tools/PointCloud/FitCone.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// A cone opening downwards from the apex (10, 5, 20) with the given half angle.
scan::ScanPointCloudMesh Cone(double halfDegrees) {
    const double t = std::tan(halfDegrees * 0.017453292519943295);
    // The grid spans x 0 .. 20 and y -5 .. 15, with the apex above its centre. The function gives
    // NaN within 0.5 of the axis, so the apex has to come from the fit.
    return SurfaceGrid(81, 81, 0.25, 0.25, 0.0, -5.0, [t](double x, double y) {
        const double r = std::hypot(x - 10.0, y - 5.0);
        return r > 0.5 ? 20.0 - r / t : std::nan("");
    });
}

TEST(FitConeTest, ThirtyDegreeHalfAngleGivesSixtyAndTheApex) {
    FitCone::Apex apex{};
    double angle = 0.0;
    ASSERT_TRUE(FitCone::fitCone(Cone(30.0), {false, {}}, apex, angle));
    EXPECT_NEAR(angle, 60.0, 1e-3);
    EXPECT_NEAR(std::get<0>(apex), 10.0, 1e-3);
    EXPECT_NEAR(std::get<1>(apex), 5.0, 1e-3);
    EXPECT_NEAR(std::get<2>(apex), 20.0, 1e-3);
}

TEST(FitConeTest, ApexOutsideTheRegionIsStillFound) {
    FitCone::Apex apex{};
    double angle = 0.0;
    // Covers x 0 .. 6 and y -5 .. 1, well short of the apex at (10, 5); the band -1000 .. 1000
    // holds every height of the cone.
    const FitCone::Region corner{true, {0.0, -5.0, -1000.0, 6.0, 6.0, 2000.0, 0.0}};
    ASSERT_TRUE(FitCone::fitCone(Cone(30.0), corner, apex, angle));
    EXPECT_NEAR(angle, 60.0, 1e-2);
    EXPECT_NEAR(std::get<0>(apex), 10.0, 1e-2);
}

TEST(FitConeTest, RowsOfTheRegionAreTakenOnTheRawCoordinates) {
    // The region starts 0.2 um past row 4: on the raw coordinates row 4 is
    // outside, so its wrecked heights do not spoil the cone.
    auto mesh = Cone(30.0);
    for (std::int32_t column = 0; column < mesh.width_; ++column) {
        // 500 lies inside the region's band, so only the choice of rows can keep these cells out.
        // Row 4 is at y = -4 and the region starts at -3.9998, which would be -4.000 to the
        // nearest thousandth.
        testing::CellOf(mesh, column, 4) = 500.0F;
    }
    const FitCone::Region region{true, {0.0, -5.0 + 4 * 0.25 + 0.0002, -1000.0, 6.0, 6.0, 2000.0, 0.0}};
    FitCone::Apex apex{};
    double angle = 0.0;
    ASSERT_TRUE(FitCone::fitCone(mesh, region, apex, angle));
    EXPECT_NEAR(angle, 60.0, 1e-2);
    EXPECT_NEAR(std::get<0>(apex), 10.0, 1e-2);
}

TEST(FitConeTest, DegenerateCloudsFail) {
    const FitCone::Apex untouched{1.0, 2.0, 3.0};
    struct Case {
        const char* name;
        scan::ScanPointCloudMesh mesh;
        FitCone::Region region;
    };
    const auto plane =
        SurfaceGrid(20, 20, 1.0, 1.0, 0.0, 0.0, [](double x, double) { return 2.0 + 0.5 * x; });
    const auto few = SurfaceGrid(3, 3, 1.0, 1.0, 0.0, 0.0, [](double x, double y) { return x * y; });
    // The plane lies in many quadrics, so none is determined; nine points are one short of the
    // minimum; a length of 0 leaves no row to read. An unchanged apex shows that each refusal
    // comes before the apex is written.
    for (const Case& c : {Case{"plane", plane, {false, {}}}, Case{"nine points", few, {false, {}}},
                          Case{"one row", plane, {true, {0.0, 3.0, -10.0, 10.0, 0.0, 20.0, 0.0}}}}) {
        SCOPED_TRACE(c.name);
        FitCone::Apex apex = untouched;
        double angle = 7.0;
        EXPECT_FALSE(FitCone::fitCone(c.mesh, c.region, apex, angle));
        EXPECT_EQ(apex, untouched);
        EXPECT_DOUBLE_EQ(angle, 7.0);
    }
}

}  // namespace
}  // namespace Quorvane::tools
