/*
 * Checks each numeric step of the point set measurement alone, with grids and points small enough
 * to work out by hand. The window, selection and margin tests run tables of cases, and the row
 * averages are read from a 6 x 2 mesh. The plane fit is compared with an independent least-squares
 * solution far from the origin, then tried on points that span one direction only and on too few
 * points.
 */
#include "Quorvane/Tools/PointCloud/PointSetMeasure.h"

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::MakeFlatMesh;

TEST(PointSetMeasure, WindowCellsFollowTheGridAndItsEdges) {
    struct Case {
        const char* name;
        double low;
        double high;
        double origin;
        double pitch;
        std::int32_t count;
        bool thousandths;
        std::int32_t first;
        std::int32_t end;
    };
    // The third case depends on the rounding: 4.0004 / 0.1 is 40.004 and would start at cell 41,
    // while 4000 um starts at 40. Windows beside the grid and unusable pitches all come back as
    // {0, 0}.
    const Case cases[] = {
        // The last cell (x = 6.0) is left out.
        {"point 5.0, size 2.0", 4.0, 6.0, 0.0, 0.1, 200, true, 40, 60},
        {"unrounded pitch of 12.5 um", 0.75, 1.25, 0.0, 0.0125, 200, true, 60, 100},
        {"edges rounded to micrometres", 4.0004, 6.0004, 0.0, 0.1, 200, true, 40, 60},
        {"without rounding", 4.05, 6.05, 0.0, 0.1, 200, false, 41, 60},
        {"held to the grid", -1.0, 1.0, 0.0, 0.1, 5, false, 0, 4},
        {"beyond the grid", 30.0, 32.0, 0.0, 0.1, 200, false, 0, 0},
        {"before the grid", -5.0, -3.0, 0.0, 0.1, 200, false, 0, 0},
        {"pitch too small for a grid", 0.0, 1.0, 0.0, 0.0005, 200, true, 0, 0},
        {"pitch not finite", 0.0, 1.0, 0.0, std::nan(""), 200, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = PointSetMeasure::Cells(c.low, c.high, c.origin, c.pitch, c.count, c.thousandths);
        EXPECT_EQ(cells.first, c.first);
        EXPECT_EQ(cells.end, c.end);
    }
}

TEST(PointSetMeasure, NearestPublishedPointStrictlyInsideTheRegion) {
    const PointSetMeasure::Box box{0.0, 0.0, 0.0, 10.0, 10.0, 5.0};
    struct Case {
        const char* name;
        std::vector<PointSetMeasure::Point> points;
        bool testZ;
        std::int32_t chosen;
    };
    // The box's centre is (5, 5). (4, 6) is about 1.41 away and beats (1, 1) at 5.66. The height 7
    // lies above the box's top at 5, which matters only when testZ is set.
    const Case cases[] = {
        {"on the border", {{0.0F, 5.0F, 1.0F}}, false, -1},
        {"nearest the centre", {{1.0F, 1.0F, 1.0F}, {4.0F, 6.0F, 1.0F}}, false, 1},
        {"equally near: the earlier", {{4.0F, 5.0F, 1.0F}, {6.0F, 5.0F, 1.0F}}, false, 0},
        {"outside the height", {{5.0F, 5.0F, 7.0F}, {2.0F, 2.0F, 1.0F}}, true, 1},
        {"height not tested", {{5.0F, 5.0F, 7.0F}, {2.0F, 2.0F, 1.0F}}, false, 0},
        {"none", {}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointSetMeasure::SelectPoint(c.points, box, c.testZ), c.chosen);
    }
}

TEST(PointSetMeasure, InnerWindowKeepsTheMiddleOfTheWindow) {
    struct Case {
        std::int32_t cells;
        float region;
        float point;
        std::int32_t margin;
    };
    // 21 cells with half the point size give 21 * 0.5 * 0.5 = 5.25, cut to 5. A region as large as
    // the point or larger leaves no margin.
    const Case cases[] = {{20, 0.5F, 2.0F, 7}, {20, 2.0F, 2.0F, 0}, {20, 3.0F, 2.0F, 0}, {21, 1.0F, 2.0F, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointSetMeasure::InnerMargin(c.cells, c.region, c.point), c.margin)
            << c.cells << " " << c.region;
    }
}

TEST(PointSetMeasure, RowAveragesStayInsideTheWindowAndTheHeightRange) {
    auto mesh = MakeFlatMesh(6, 2, 1.0, 1.0, 0.0, 0.0, 0.0F);
    // Row 0: 1 2 3 4 5 6; row 1: empty, 10 (outside), 3, 3, 3, 3.
    mesh->heights_ = {1, 2, 3, 4, 5, 6, 1e9F, 10, 3, 3, 3, 3};
    PointSetMeasure::Window window;
    // Half-open, so the window holds columns 1 to 4: 2 3 4 5 in row 0 and 10 3 3 3 in row 1.
    window.columns = {1, 5};
    window.rows = {0, 2};
    const PointSetMeasure::RowAverages own(*mesh, window, 0, 0.0, 9.0);
    double mean = 0.0;
    ASSERT_TRUE(own.Average(0, 0, mean));
    EXPECT_EQ(mean, 2.0);
    EXPECT_FALSE(own.Average(0, 1, mean)) << "outside the height range";
    const PointSetMeasure::RowAverages wide(*mesh, window, 1, 0.0, 9.0);
    ASSERT_TRUE(wide.Average(0, 0, mean));
    EXPECT_EQ(mean, 2.5) << "columns 1 and 2: column 0 lies outside the window";
    ASSERT_TRUE(wide.Average(3, 0, mean));
    EXPECT_EQ(mean, 4.5);
    // The filter reaches window columns 0 and 1, but the 10 is outside the height range, so the
    // mean is that of the single 3.
    ASSERT_TRUE(wide.Average(0, 1, mean));
    EXPECT_EQ(mean, 3.0);
    // The window has four columns, 0 to 3.
    EXPECT_FALSE(wide.Average(4, 0, mean)) << "past the window";
    EXPECT_FALSE(wide.Average(-1, 0, mean));
}

TEST(PointSetMeasure, PlaneFitAgreesWithLeastSquaresFarFromTheOrigin) {
    // A tilted plane with a bump, far from the origin.
    PointSetMeasure::FitSums sums;
    std::vector<std::array<double, 3>> points;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 40; ++column) {
            const double x = 5000.0 + 0.1 * column;
            const double y = -3000.0 + 0.05 * row;
            // The bump raises 6 x 5 = 30 of the 1200 points by 0.8. The points then lie on no
            // single plane, and the expected slopes have to come from a reference fit.
            const bool bump = column > 15 && column < 22 && row > 10 && row < 16;
            const double z = 0.3 * x - 0.2 * y + 7.0 + (bump ? 0.8 : 0.0);
            sums.Add(x, y, z);
            points.push_back({x, y, z});
        }
    }
    PointSetMeasure::FittedPlane plane;
    ASSERT_TRUE(PointSetMeasure::FitPlane(sums, plane));
    Eigen::MatrixXd design(static_cast<Eigen::Index>(points.size()), 3);
    Eigen::VectorXd heights(static_cast<Eigen::Index>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto row = static_cast<Eigen::Index>(i);
        // Centred here too, so the reference is not the weaker fit.
        design(row, 0) = points[i][0] - 5000.0;
        design(row, 1) = points[i][1] + 3000.0;
        design(row, 2) = 1.0;
        heights(row) = points[i][2];
    }
    // A QR solution of the full design matrix shares no step with the eigenvalue way of FitPlane.
    const Eigen::Vector3d reference = design.colPivHouseholderQr().solve(heights);
    EXPECT_NEAR(plane.a, reference(0), 1e-9);
    EXPECT_NEAR(plane.b, reference(1), 1e-9);
    // The reference was fitted in x - 5000 and y + 3000, so its offset is moved back to the
    // cloud's coordinates. Slope differences are multiplied by thousands there, hence the wider
    // tolerance.
    EXPECT_NEAR(plane.c, reference(2) - reference(0) * 5000.0 + reference(1) * 3000.0, 1e-6);

    // A line of points spans one direction only: the other gets slope 0.
    PointSetMeasure::FitSums line;
    // The points follow z = 2x + 1 at a fixed y of 2. With slope 0 in y, that y adds nothing to
    // the offset, which stays 1.
    for (int i = 0; i < 5; ++i) {
        line.Add(i, 2.0, 2.0 * i + 1.0);
    }
    ASSERT_TRUE(PointSetMeasure::FitPlane(line, plane));
    EXPECT_NEAR(plane.a, 2.0, 1e-12);
    EXPECT_EQ(plane.b, 0.0);
    EXPECT_NEAR(plane.c, 1.0, 1e-12);
    PointSetMeasure::FitSums two;
    two.Add(0.0, 0.0, 0.0);
    two.Add(1.0, 1.0, 1.0);
    EXPECT_FALSE(PointSetMeasure::FitPlane(two, plane));
}

}  // namespace
}  // namespace Quorvane::tools
