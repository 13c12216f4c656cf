#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/records/LightPoint.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace Quorvane::tools {
namespace {

// A grid of columns x rows cells at pitch 1 from (0, 0), heights from f.
scan::ScanPointCloudMesh PlaneMesh(std::int32_t columns, std::int32_t rows,
                                   const std::function<double(std::int32_t, std::int32_t)>& f) {
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = columns;
    mesh.height_ = rows;
    mesh.x_pitch_ = mesh.y_pitch_ = 1.0;
    mesh.z_pitch_ = 0.001;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            mesh.heights_.push_back(static_cast<float>(f(c, r)));
        }
    }
    return mesh;
}

void ExpectPlaneOfSlope2(const CloudFitPlane::CloudFitPlaneResult& r, const char* what) {
    const double s = std::sqrt(5.0);
    EXPECT_NEAR(r.normalX, -2.0 / s, 1e-9) << what;
    EXPECT_NEAR(r.normalY, 0.0, 1e-9) << what;
    EXPECT_NEAR(r.normalZ, 1.0 / s, 1e-9) << what;
    EXPECT_NEAR(r.offset, -3.0 / s, 1e-6) << what;
}

TEST(CloudFitPlane, PointsOnAPlaneGiveItByLeastSquaresAndByTotalLeastSquares) {
    const auto mesh = PlaneMesh(5, 4, [](std::int32_t c, std::int32_t) { return 2.0 * c + 3.0; });
    CloudFitPlane fit;
    fit.SetFilter(1, 100.0, 0.0);
    CloudFitPlane::CloudFitPlaneResult ls;
    ASSERT_TRUE(fit.getPlane(mesh, ls));
    ExpectPlaneOfSlope2(ls, "least squares");
    EXPECT_EQ(ls.points.size(), 20u);
    CloudFitPlane::CloudFitPlaneResult tls;
    ASSERT_TRUE(fit.getPlane2(mesh, tls));
    ExpectPlaneOfSlope2(tls, "total least squares");
    EXPECT_NEAR(std::get<0>(tls.centroid), 2.0, 1e-9);

    // The first n points of a list, n held to the list.
    scan::ScanPointCloudMesh::Position position;
    position.centre_ = tls.centroid;
    CloudFitPlane::CloudFitPlaneResult first;
    ASSERT_TRUE(fit.getPlane1(ls.points, position, 1000, first));
    ExpectPlaneOfSlope2(first, "normal equations");
    CloudFitPlane::CloudFitPlaneResult test;
    ASSERT_TRUE(fit.getPlanetest(ls.points, position, 1000, test));
    ExpectPlaneOfSlope2(test, "about the centroid");
}

TEST(CloudFitPlane, DegenerateInputFails) {
    CloudFitPlane fit;
    fit.SetFilter(1, 100.0, 0.0);
    auto three = PlaneMesh(2, 2, [](std::int32_t, std::int32_t) { return 1.0; });
    three.heights_[3] = static_cast<float>(scan::InvalidValue);
    CloudFitPlane::CloudFitPlaneResult r;
    EXPECT_FALSE(fit.getPlane(three, r));
    EXPECT_FALSE(fit.getPlane2(three, r));

    // Points in the vertical plane x = 0: the normal is written, the fit fails.
    const auto wall = PlaneMesh(1, 4, [](std::int32_t, std::int32_t r) { return r * r; });
    CloudFitPlane::CloudFitPlaneResult vertical;
    EXPECT_FALSE(fit.getPlane2(wall, vertical));
    EXPECT_NEAR(std::abs(vertical.normalX), 1.0, 1e-9);

    // One line in x and y: the normal equations are singular.
    CloudFitPlane::Points line{{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 5}};
    CloudFitPlane::CloudFitPlaneResult singular;
    singular.normalZ = 7.0;
    EXPECT_FALSE(fit.getPlane1(line, {}, 4, singular));
    EXPECT_EQ(singular.normalZ, 7.0) << "no plane z = 0 written";

    // Regions asked for but none given.
    fit.SetFitRegion({true, {}});
    CloudFitPlane::CloudFitPlaneResult none;
    EXPECT_FALSE(fit.getPlane(PlaneMesh(4, 4, [](std::int32_t, std::int32_t) { return 0.0; }), none));
    EXPECT_TRUE(none.points.empty());
}

TEST(CloudFitPlane, FitRegionsTakeCellsOnceOrPerRegion) {
    const auto mesh = PlaneMesh(10, 10, [](std::int32_t c, std::int32_t) { return 2.0 * c + 3.0; });
    CloudFitPlane fit;
    fit.SetFilter(1, 0.0, 0.0);
    // Columns 2-5 and 4-7 of rows 0-3, heights held by each box's band.
    fit.SetFitRegion({true, {{4.0, 0.0, 0.0, 3.0, 3.0, 100.0}, {2.0, 0.0, 0.0, 3.0, 3.0, 100.0}}});
    EXPECT_DOUBLE_EQ(std::get<0>(fit.fitRegions.front()), 2.0) << "sorted by x min";
    CloudFitPlane::CloudFitPlaneResult once;
    ASSERT_TRUE(fit.getPlane(mesh, once));
    EXPECT_EQ(once.points.size(), 6u * 4u);
    ExpectPlaneOfSlope2(once, "regions");
    CloudFitPlane::CloudFitPlaneResult twice;
    ASSERT_TRUE(fit.getPlaneRegion(mesh, twice));
    EXPECT_EQ(twice.points.size(), 8u * 4u);

    // A height equal to a band's end is inside; one above is not.
    fit.SetFitRegion({true, {{0.0, 0.0, 3.0, 1.0, 9.0, 2.0}}});  // columns 0-1, z 3 .. 5
    CloudFitPlane::CloudFitPlaneResult band;
    fit.getPlane(mesh, band);
    EXPECT_EQ(band.points.size(), 20u);

    // A box narrower than a pitch covers no column: the fit fails.
    fit.SetFitRegion({true, {{2.2, 0.0, 0.0, 0.5, 9.0, 100.0}}});
    CloudFitPlane::CloudFitPlaneResult narrow;
    EXPECT_FALSE(fit.getPlane(mesh, narrow));
    EXPECT_FALSE(fit.getPlane2(mesh, narrow));
}

struct BandCase {
    const char* name;
    std::int32_t side;  // side x side points
    double upper;
    double lower;
    bool fits;
    std::size_t kept;
};

TEST(CloudFitPlane, PercentileBandRefit) {
    const BandCase cases[] = {
        {"5 to 95 of 100 points", 10, 95.0, 5.0, true, 90},
        {"a band of two points", 10, 3.0, 1.0, false, 0},
        {"no filter set", 10, 0.0, 0.0, false, 0},
        {"a band rounding to one point", 0, 3.0, 1.0, false, 0},
        {"the upper end past 100", 10, 250.0, 5.0, true, 95},
    };
    for (const auto& c : cases) {
        // Five deep and five high outliers on z = 2x + 3; 40 points when side is 0.
        const std::int32_t columns = c.side == 0 ? 8 : c.side;
        const std::int32_t rows = c.side == 0 ? 5 : c.side;
        const auto mesh = PlaneMesh(columns, rows, [&](std::int32_t col, std::int32_t row) {
            const double z = 2.0 * col + 3.0;
            if (row == 1 && col < 5) {
                return z - 50.0 - col;
            }
            if (row == 3 && col < 5) {
                return z + 50.0 + col;
            }
            return z;
        });
        CloudFitPlane fit;
        fit.SetFilter(0, c.upper, c.lower);
        CloudFitPlane::CloudFitPlaneResult r;
        EXPECT_EQ(fit.getPlane(mesh, r), c.fits) << c.name;
        if (c.fits) {
            EXPECT_EQ(r.points.size(), c.kept) << c.name;
            if (c.kept == 90) {
                ExpectPlaneOfSlope2(r, c.name);
            }
        }
    }
}

TEST(CloudFitPlane, TheBandKeepsItsPointsInRankOrder) {
    // Heights of zero sum and zero moments in x and y: the first plane is
    // z = 0 and the distances are the heights. 20 .. 80 % of 8 points keeps
    // ranks round(1.6) = 2 .. round(6.4) - 1 = 5: the heights -2, -1, 1, 2,
    // listed in that order (in cell order they would be -1, 2, 1, -2).
    const double heights[2][4] = {{3.0, -1.0, -4.0, 2.0}, {-3.0, 1.0, 4.0, -2.0}};
    const auto mesh = PlaneMesh(4, 2, [&](std::int32_t col, std::int32_t row) { return heights[row][col]; });
    const CloudFitPlane::Points rankOrder{
        {3.0, 1.0, -2.0}, {1.0, 0.0, -1.0}, {1.0, 1.0, 1.0}, {3.0, 0.0, 2.0}};
    CloudFitPlane fit;
    fit.SetFilter(0, 80.0, 20.0);
    // The grid's own road.
    CloudFitPlane::CloudFitPlaneResult grid;
    ASSERT_TRUE(fit.getPlane(mesh, grid));
    EXPECT_EQ(grid.points, rankOrder);
    // The list's road.
    CloudFitPlane::CloudFitPlaneResult list;
    fit.SetFilter(1, 80.0, 20.0);
    ASSERT_TRUE(fit.getPlane(mesh, list));
    ASSERT_EQ(list.points.size(), 8u);
    CloudFitPlane::Points kept;
    ASSERT_TRUE(getDataFilter(2, 6, list, kept));
    EXPECT_EQ(kept, rankOrder);
}

// A 10 x 4 box from the origin, heights in (-1, 2); a 0.5 mm grid over 0 .. 12 x 0 .. 6.
struct CircleFitCase {
    const char* name;
    bool ring;
    std::int32_t start;
    std::int32_t span;
    std::function<bool(double, double)> keeps;  // by the offsets from the circle's centre
};

TEST(CloudFitPlane, CircularRingAndSectorFitsTakeTheInscribedCircle) {
    const auto mesh =
        testing::GridCloud(25, 13, 0.5, 0.5, 0.0, 0.0, [](double x, double y) { return 0.1 * x + 0.2 * y; });
    const CircleFitCase cases[] = {
        {"circle", false, 0, 360, [](double dx, double dy) { return std::hypot(dx, dy) <= 2.0 + 1e-9; }},
        // Each row of the hole (inner radius 1.2) also gives up its first
        // column at or inside the hole's edge on either side: dx = -1, 1 at
        // dy = 0 and dy = -0.5, 0.5 (half chord 1.2 and 1.09), dx = -0.5,
        // 0.5 at dy = -1, 1 (half chord 0.66).
        {"ring", true, 0, 360,
         [](double dx, double dy) {
             const double d = std::hypot(dx, dy);
             const bool holeEdge = (std::fabs(dy) <= 0.5 && std::fabs(dx) == 1.0) ||
                                   (std::fabs(dy) == 1.0 && std::fabs(dx) == 0.5);
             return d <= 2.0 + 1e-9 && (d > 1.2 || holeEdge);
         }},
        {"sector", false, 0, 90, [](double dx, double dy) { return std::hypot(dx, dy) <= 2.0 + 1e-9; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloudFitPlane fit;
        fit.SetFilter(1, 100.0, 0.0);
        fit.SetFitRegion({true, {{0.0, 0.0, -1.0, 10.0, 4.0, 3.0}}});
        CloudFitPlane::CloudFitPlaneResult result;
        const CloudFitPlane::SectorOptions options{true, c.ring, 1.2F, c.start, c.span};
        ASSERT_TRUE(fit.getPlane(mesh, result, options));
        std::size_t expected = 0;
        for (std::int32_t row = 0; row < mesh.height_; ++row) {
            for (std::int32_t column = 0; column < mesh.width_; ++column) {
                const double dx = column * 0.5 - 5.0, dy = row * 0.5 - 2.0;
                const bool inSector = c.span == 360 || (dx >= 0.0 && dy >= 0.0);
                expected += c.keeps(dx, dy) && inSector ? 1 : 0;
            }
        }
        EXPECT_EQ(result.points.size(), expected);
        for (const auto& [x, y, z] : result.points) {
            EXPECT_TRUE(c.keeps(x - 5.0, y - 2.0)) << x << ", " << y;
        }
        const double s = std::sqrt(1.0 + 0.01 + 0.04);
        EXPECT_NEAR(result.normalX, -0.1 / s, 1e-6);
        EXPECT_NEAR(result.normalY, -0.2 / s, 1e-6);
        if (!c.ring && c.span == 360) {
            // The first form gives the same circle.
            CloudFitPlane::CloudFitPlaneResult first;
            ASSERT_TRUE(fit.getPlane(mesh, first, CloudFitPlane::CircleOptions{true, false, 0.0F}));
            EXPECT_EQ(first.points.size(), expected);
        }
    }
}

TEST(CloudFitPlane, RingRunsTakeTheirEndColumns) {
    // The 10 x 4 box's circle of radius 2 about (5, 2) on a 0.5 mm grid.
    const auto mesh =
        testing::GridCloud(25, 13, 0.5, 0.5, 0.0, 0.0, [](double x, double y) { return 0.1 * x + 0.2 * y; });
    CloudFitPlane fit;
    fit.SetFilter(1, 100.0, 0.0);
    fit.SetFitRegion({true, {{0.0, 0.0, -1.0, 10.0, 4.0, 3.0}}});
    CloudFitPlane::CloudFitPlaneResult circle;
    ASSERT_TRUE(fit.getPlane(mesh, circle, CloudFitPlane::CircleOptions{true, false, 0.0F}));

    // A hole of radius 0.1 meets only the middle row, between columns 9.8
    // and 10.2: both runs end at column 10, which is taken twice.
    CloudFitPlane::CloudFitPlaneResult narrow;
    ASSERT_TRUE(fit.getPlane(mesh, narrow, CloudFitPlane::CircleOptions{true, true, 0.1F}));
    EXPECT_EQ(narrow.points.size(), circle.points.size() + 1);
    EXPECT_EQ(std::count_if(narrow.points.begin(), narrow.points.end(),
                            [](const CloudFitPlane::Point& p) {
                                return std::get<0>(p) == 5.0 && std::get<1>(p) == 2.0;
                            }),
              2);

    // A hole as wide as the circle leaves each chord's two end columns: the
    // rows at dy = -2, 2 touch the hole only (q = 0) and take their one
    // column 10 once, dy = -1.5, 1.5 take columns 8 and 12, dy = -1, -0.5,
    // 0.5, 1 columns 7 and 13, dy = 0 columns 6 and 14: 16 points.
    CloudFitPlane::CloudFitPlaneResult edges;
    ASSERT_TRUE(fit.getPlane(mesh, edges, CloudFitPlane::CircleOptions{true, true, 2.0F}));
    EXPECT_EQ(edges.points.size(), 16u);
    for (const auto& [x, y, z] : edges.points) {
        const double dy = std::fabs(y - 2.0);
        const double dx = std::fabs(x - 5.0);
        const double end = dy == 2.0 ? 0.0 : dy == 1.5 ? 1.0 : dy == 0.0 ? 2.0 : 1.5;
        EXPECT_EQ(dx, end) << x << ", " << y;
    }
}

TEST(CloudFitPlane, CircularFitsUseAnOpenHeightBandAndKeepEveryPointUnderTheBand) {
    const auto flat = testing::GridCloud(25, 13, 0.5, 0.5, 0.0, 0.0, [](double, double) { return 1.0; });
    CloudFitPlane fit;
    fit.SetFilter(1, 100.0, 0.0);
    fit.SetFitRegion({true, {{0.0, 0.0, 0.0, 10.0, 4.0, 1.0}}});
    CloudFitPlane::CloudFitPlaneResult boxed;
    EXPECT_TRUE(fit.getPlane(flat, boxed)) << "the box takes heights at its top";
    CloudFitPlane::CloudFitPlaneResult circled;
    EXPECT_FALSE(fit.getPlane(flat, circled, CloudFitPlane::CircleOptions{true, false, 0.0F}));
    EXPECT_TRUE(circled.points.empty());

    // With the band on, the plane comes from the band; points keeps them all.
    const auto tilted =
        testing::GridCloud(25, 13, 0.5, 0.5, 0.0, 0.0, [](double x, double) { return 0.5 * x; });
    fit.SetFitRegion({true, {{0.0, 0.0, -10.0, 10.0, 4.0, 20.0}}});
    fit.SetFilter(0, 90.0, 10.0);
    CloudFitPlane::CloudFitPlaneResult banded;
    ASSERT_TRUE(fit.getPlane(tilted, banded, CloudFitPlane::CircleOptions{true, false, 0.0F}));
    CloudFitPlane::CloudFitPlaneResult all;
    fit.SetFilter(1, 90.0, 10.0);
    ASSERT_TRUE(fit.getPlane(tilted, all, CloudFitPlane::CircleOptions{true, false, 0.0F}));
    EXPECT_EQ(banded.points.size(), all.points.size());
    EXPECT_NEAR(banded.normalX, -0.5 / std::sqrt(1.25), 1e-6);

    CloudFitPlane none;
    CloudFitPlane::CloudFitPlaneResult empty;
    EXPECT_FALSE(none.getPlane(tilted, empty, CloudFitPlane::CircleOptions{true, false, 0.0F}));
    EXPECT_FALSE(none.getPlane(tilted, empty, CloudFitPlane::SectorOptions{true, false, 0.0F, 0, 360}));
}

// The reference road of the band: every point ranked by a full sort of
// (distance, index), the band's ranks summed in rank order.
bool SortedBandFit(std::int32_t low, std::int32_t high, CloudFitPlane::CloudFitPlaneResult& result,
                   CloudFitPlane::Points& kept) {
    const auto& points = result.points;
    const auto n = static_cast<std::int32_t>(points.size());
    low = std::clamp(low, 0, n);
    high = std::clamp(high, 0, n);
    if (low >= high) {
        return false;
    }
    const double length = std::sqrt(result.normalX * result.normalX + result.normalY * result.normalY +
                                    result.normalZ * result.normalZ);
    std::vector<std::pair<double, std::int32_t>> ranked;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto& [x, y, z] = points[static_cast<std::size_t>(i)];
        ranked.emplace_back(
            (result.normalX * x + result.normalY * y + result.normalZ * z + result.offset) / length, i);
    }
    std::sort(ranked.begin(), ranked.end());
    planePar sums;
    for (std::int32_t rank = low; rank < high; ++rank) {
        const auto& [x, y, z] =
            points[static_cast<std::size_t>(ranked[static_cast<std::size_t>(rank)].second)];
        computePlaneParm(x, y, z, sums, kept);
    }
    return computePlane(sums, result);
}

TEST(CloudFitPlane, TheBandIsTheSortedBandInRankOrder) {
    // Heights on a coarse z grid make many equal distances, so the ties'
    // index order matters; the kept points and the planes are the sorted
    // road's exactly.
    std::mt19937 random(126);
    std::uniform_int_distribution<int> side(2, 60), code(0, 40);
    std::uniform_real_distribution<double> percent(-5.0, 105.0);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int columns = side(random), rows = side(random);
        const bool flat = trial % 3 == 0;
        const auto mesh = PlaneMesh(columns, rows, [&](std::int32_t c, std::int32_t) {
            return flat ? 0.25 * (code(random) % 3) : 0.05 * c + 0.01 * code(random);
        });
        CloudFitPlane::CloudFitPlaneResult start;
        CloudFitPlane fit;
        fit.SetFilter(1, 100.0, 0.0);
        if (!fit.getPlane(mesh, start)) {
            continue;
        }
        const auto n = static_cast<double>(start.points.size());
        const auto low = static_cast<std::int32_t>(std::floor(percent(random) * 0.01 * n));
        const auto high = static_cast<std::int32_t>(std::floor(percent(random) * 0.01 * n));
        auto selected = start, sorted = start;
        CloudFitPlane::Points keptSelected, keptSorted;
        const bool selectedFits = getDataFilter(low, high, selected, keptSelected);
        ASSERT_EQ(selectedFits, SortedBandFit(low, high, sorted, keptSorted));
        ASSERT_EQ(keptSelected, keptSorted);
        if (selectedFits) {
            EXPECT_EQ(selected.normalX, sorted.normalX);
            EXPECT_EQ(selected.normalY, sorted.normalY);
            EXPECT_EQ(selected.normalZ, sorted.normalZ);
            EXPECT_EQ(selected.offset, sorted.offset);
        }
    }
}

// The whole grid's band by the plain road: every valid cell in cell order
// into the list and the sums, then the band of a full sort of (distance,
// index), summed and kept in rank order.
bool SortedWholeGridBand(const scan::ScanPointCloudMesh& mesh, double upperPercent, double lowerPercent,
                         CloudFitPlane::CloudFitPlaneResult& result) {
    planePar sums;
    for (std::int32_t row = 0; row < mesh.height_; ++row) {
        const float* line = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
        const double y = mesh.y_origin_ + row * mesh.y_pitch_;
        for (std::int32_t column = 0; column < mesh.width_; ++column) {
            const double z = line[column];
            if (z != scan::InvalidValue && std::isfinite(z)) {
                computePlaneParm(mesh.x_origin_ + column * mesh.x_pitch_, y, z, sums, result.points);
            }
        }
    }
    if (sums.count < 4 || !computePlane(sums, result) || !(result.normalZ >= 0.001)) {
        return false;
    }
    const auto bandIndex = [](double percent, std::size_t n) {
        const double index = std::round(percent * 0.01 * static_cast<double>(n));
        return !(index > 0.0)                    ? 0
               : index >= static_cast<double>(n) ? static_cast<std::int32_t>(n)
                                                 : static_cast<std::int32_t>(index);
    };
    const std::size_t n = result.points.size();
    const std::int32_t low = bandIndex(lowerPercent, n), high = bandIndex(upperPercent, n);
    if (high - low <= 2) {
        return false;
    }
    CloudFitPlane::Points kept;
    if (!SortedBandFit(low, high, result, kept)) {
        return false;
    }
    result.points = std::move(kept);
    return std::abs(result.normalZ) >= 0.001;
}

TEST(CloudFitPlane, TheBlockedBandFitIsTheSortedRoadBitForBit) {
    // Large enough for the bracketed selection; a coarse height code makes
    // many equal distances at both cuts, holes change every block's count.
    TaskFlowManager::StartUp();
    // A failed assertion returns early: the executor and the lane limit go back all the same.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(51);
    std::uniform_int_distribution<int> code(0, 60);
    std::bernoulli_distribution hole(0.05);
    struct Case {
        std::int32_t columns, rows;
        double upper, lower;
        bool coarse;
    };
    for (const Case c : {Case{400, 300, 95.0, 5.0, false}, Case{400, 300, 95.0, 5.0, true},
                         Case{257, 199, 100.0, 0.0, true}, Case{300, 180, 60.0, 40.0, false},
                         Case{512, 96, 99.9, 0.1, true}, Case{300, 200, 50.0, 49.999, false}}) {
        SCOPED_TRACE(c.columns);
        const auto mesh = PlaneMesh(c.columns, c.rows, [&](std::int32_t col, std::int32_t row) {
            if (hole(random)) {
                return 1e9;
            }
            return c.coarse ? 0.5 * (code(random) % 4) : 0.01 * col - 0.02 * row + 0.001 * code(random);
        });
        for (const std::size_t lanes : {1u, 0u}) {
            LimitParallelLanes(lanes);
            CloudFitPlane fit;
            fit.SetFilter(0, c.upper, c.lower);
            CloudFitPlane::CloudFitPlaneResult now, before;
            const bool fitted = fit.getPlane(mesh, now);
            ASSERT_EQ(fitted, SortedWholeGridBand(mesh, c.upper, c.lower, before));
            LimitParallelLanes(0);
            // A band too thin to fit leaves every point in the list.
            ASSERT_EQ(now.points, before.points);
            if (!fitted) {
                continue;
            }
            EXPECT_EQ(now.normalX, before.normalX);
            EXPECT_EQ(now.normalY, before.normalY);
            EXPECT_EQ(now.normalZ, before.normalZ);
            EXPECT_EQ(now.offset, before.offset);
            ASSERT_EQ(now.points, before.points);
        }
    }
}

TEST(CloudFitPlane, AKeptRecordFitsAsAFreshOne) {
    // One fit and one record kept from frame to frame, reset between them,
    // against a new fit into a new record: the band, the plain fit and the
    // band too thin to fit (every point left in the list), on clouds of
    // different sizes so the kept storage is both too small and too large.
    TaskFlowManager::StartUp();
    const std::shared_ptr<void> restore(nullptr, [](void*) { TaskFlowManager::ShutDown(); });
    std::mt19937 random(126);
    std::uniform_int_distribution<int> code(0, 60);
    std::bernoulli_distribution hole(0.05);
    struct Case {
        std::int32_t columns, rows;
        std::int32_t mode;
        double upper, lower;
    };
    CloudFitPlane kept;
    CloudFitPlane::CloudFitPlaneResult record;
    for (const Case c :
         {Case{400, 300, 0, 95.0, 5.0}, Case{120, 90, 0, 95.0, 5.0}, Case{500, 330, 0, 80.0, 20.0},
          Case{300, 200, 1, 100.0, 0.0}, Case{200, 100, 0, 50.0, 49.999}, Case{450, 300, 0, 95.0, 5.0}}) {
        SCOPED_TRACE(c.columns);
        const auto mesh = PlaneMesh(c.columns, c.rows, [&](std::int32_t col, std::int32_t row) {
            return hole(random) ? 1e9 : 0.01 * col - 0.02 * row + 0.001 * code(random);
        });
        kept.SetFilter(c.mode, c.upper, c.lower);
        record.ResetKeepingStorage();
        const bool fitted = kept.getPlane(mesh, record);
        CloudFitPlane fresh;
        fresh.SetFilter(c.mode, c.upper, c.lower);
        CloudFitPlane::CloudFitPlaneResult now;
        ASSERT_EQ(fitted, fresh.getPlane(mesh, now));
        EXPECT_EQ(record.normalX, now.normalX);
        EXPECT_EQ(record.normalY, now.normalY);
        EXPECT_EQ(record.normalZ, now.normalZ);
        EXPECT_EQ(record.offset, now.offset);
        ASSERT_EQ(record.points, now.points);
        ASSERT_FALSE(record.points.empty());
    }
    // A reset record reads as a new one whatever it held.
    record.allPoints = {true, record.points};
    record.regionPoints = {{true, record.points}};
    record.regionPlanes = {{1.0, 2.0, 3.0, 4.0}};
    record.centroid = {1.0, 2.0, 3.0};
    record.plane = {1.0, 2.0, 3.0, 4.0};
    record.ResetKeepingStorage();
    const CloudFitPlane::CloudFitPlaneResult fresh;
    EXPECT_EQ(record.normalX, fresh.normalX);
    EXPECT_EQ(record.offset, fresh.offset);
    EXPECT_TRUE(record.points.empty());
    EXPECT_EQ(record.allPoints, fresh.allPoints);
    ASSERT_EQ(record.regionPoints.size(), 1u);
    EXPECT_EQ(record.regionPoints[0], fresh.allPoints);
    EXPECT_TRUE(record.regionPlanes.empty());
    EXPECT_EQ(record.centroid, fresh.centroid);
    EXPECT_EQ(record.plane, fresh.plane);
}

TEST(CloudFitPlane, AGridWithoutCellsFitsNothingWhateverItsRowCount) {
    // A negative column count with rows and no heights: nothing is read.
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = -3;
    mesh.height_ = 70;
    mesh.x_pitch_ = mesh.y_pitch_ = 1.0;
    for (const std::int32_t mode : {0, 1}) {
        CloudFitPlane fit;
        fit.SetFilter(mode, 95.0, 5.0);
        CloudFitPlane::CloudFitPlaneResult result;
        EXPECT_FALSE(fit.getPlane(mesh, result)) << mode;
        EXPECT_TRUE(result.points.empty()) << mode;
    }
}

}  // namespace
}  // namespace Quorvane::tools
