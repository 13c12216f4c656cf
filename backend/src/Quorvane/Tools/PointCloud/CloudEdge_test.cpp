#include "Quorvane/Tools/PointCloud/CloudEdge.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;
constexpr double kEdgeDegrees = 57.29577951308232;

ToolEdge::edge StepSearch() {
    ToolEdge::edge settings;
    settings.step_threshold = 0.3;
    settings.selection = 0;
    settings.direction = 3;
    return settings;
}

// Level 0 beside a line through (kLineX, kLineY) at `angle` degrees, 1 on
// its left (counter-clockwise) side; 20 x 20 mm at 0.125 mm. The line
// passes between grid points.
constexpr double kLineX = 10.03;
constexpr double kLineY = 10.03;

scan::ScanPointCloudMesh StepAlong(double angle, const std::function<double(double, double)>& extra = {}) {
    const double c = std::cos(angle / kEdgeDegrees), s = std::sin(angle / kEdgeDegrees);
    return GridCloud(161, 161, 0.125, 0.125, 0.0, 0.0, [=](double x, double y) {
        if (extra) {
            const double z = extra(x, y);
            if (!std::isnan(z)) {
                return z;
            }
        }
        return c * (y - kLineY) - s * (x - kLineX) > 0.0 ? 1.0 : 0.0;
    });
}

double FoldedAngle(double degrees) {
    while (degrees > 90.0) {
        degrees -= 180.0;
    }
    while (degrees <= -90.0) {
        degrees += 180.0;
    }
    return degrees;
}

// Difference of two line angles, modulo a half turn.
double AngleGap(double a, double b) {
    return std::abs(FoldedAngle(a - b));
}

// The angle of cv::fitLine through the points (those the mask keeps).
double FitLineAngle(const CloudEdge::Points& points, const std::vector<bool>& mask) {
    std::vector<cv::Point2f> xy;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (mask.empty() || !mask[i]) {
            xy.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
        }
    }
    cv::Vec4f line;
    cv::fitLine(xy, line, cv::DIST_L2, 0, 0.01, 0.01);
    return FoldedAngle(std::atan2(line[1], line[0]) * kEdgeDegrees);
}

TEST(CloudEdge, PathsAreChosenAtTheSpacingAndSkippedWithoutAProfile) {
    CloudEdge edge;
    struct KeyCase {
        double length, spacing, pitch;
        std::vector<std::uint32_t> expected;
    };
    const KeyCase cases[] = {
        {5.0, 1.0, 1.0, {0, 1, 2, 3, 4}},
        {10.0, 3.0, 1.0, {0, 3, 6}},
        {10.0, 2.5, 1.0, {0, 2, 5, 7}},  // 2.5 lies half a pitch from 2 and from 3: the first
        {10.0, 0.0, 1.0, {}},
    };
    for (const auto& c : cases) {
        CloudEdge::Indices rows, columns;
        edge.getCloudKeyData({0, 0, 0, 4.0, c.length, 1, 0}, {true, {c.spacing, c.pitch}}, rows, {0.0, 0.0});
        edge.getCloudKeyData({0, 0, 0, c.length, 4.0, 1, 0}, {false, {c.spacing, c.pitch}}, columns,
                             {0.0, 0.0});
        EXPECT_EQ(rows, c.expected) << c.spacing;
        EXPECT_EQ(columns, c.expected) << c.spacing;
    }
    // Offset 0.6 on 5 rows at spacing 1.2: targets -0.6, 0.6, 1.8, 3.0; the
    // first is 0.6 from profile 0, so the search from profile 0 takes it
    // unmatched, and the others then find 1, 2 and 3.
    CloudEdge::Indices offsetRows;
    edge.getCloudKeyData({0, 0, 0, 4.0, 5.0, 1, 0}, {true, {1.2, 1.0}}, offsetRows, {0.0, 0.6});
    EXPECT_EQ(offsetRows, (CloudEdge::Indices{0, 1, 2, 3}));
    // Columns search from profile 0 every time and skip the unmatched one.
    CloudEdge::Indices offsetColumns;
    edge.getCloudKeyData({0, 0, 0, 5.0, 4.0, 1, 0}, {false, {1.2, 1.0}}, offsetColumns, {0.6, 0.0});
    EXPECT_EQ(offsetColumns, (CloudEdge::Indices{1, 2, 3}));
    CloudEdge::Indices block;
    edge.getCloudKeyData_new({4, 7}, {true, {2.0, 1.0}}, block, {0.0, 0.0});
    EXPECT_EQ(block, (CloudEdge::Indices{0, 2, 4, 6})) << "seven wanted paths over seven rows";
}

CloudEdge::Profiles PathsOfHeights(const std::vector<std::vector<double>>& heights, double pitch = 0.1) {
    CloudEdge::Profiles paths;
    for (const auto& z : heights) {
        auto path = std::make_shared<scan::ProfileData>();
        path->uniform_sampling = true;
        path->resolution = pitch;
        for (std::size_t i = 0; i < z.size(); ++i) {
            path->profile_data_x32.push_back(pitch * static_cast<double>(i));
        }
        path->profile_data_z32 = z;
        paths.push_back(path);
    }
    return paths;
}

TEST(CloudEdge, GapsAreFilledAcrossThePathsWithinTheLargestGap) {
    const double e = scan::InvalidValue;
    struct GapCase {
        const char* what;
        std::vector<double> column;  // point 0 of each path, in path order
        std::uint32_t maxGap;
        CloudEdge::Indices selected;
        std::vector<double> filled;
    };
    const GapCase cases[] = {
        {"two below, one above", {3, e, e, 9}, 2, {2}, {3, e, 7, 9}},
        {"in order: a filled height serves the next path", {10, e, e, 40}, 2, {1, 2}, {10, 20, 30, 40}},
        {"a gap wider than allowed", {10, e, e, 40}, 1, {1, 2}, {10, e, e, 40}},
        {"nothing below", {e, e, 40}, 3, {0, 1}, {e, e, 40}},
        {"a largest gap of 0", {10, e, 30}, 0, {1}, {10, e, 30}},
        {"only the selected paths", {10, e, 30, e, 50}, 1, {3}, {10, e, 30, 40, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<double>> heights;
        for (const double z : c.column) {
            heights.push_back({z, 1.0});
        }
        auto paths = PathsOfHeights(heights);
        CloudEdge().GapFull(paths, c.maxGap, c.selected);
        for (std::size_t p = 0; p < paths.size(); ++p) {
            EXPECT_DOUBLE_EQ(paths[p]->profile_data_z32[0], c.filled[p]) << "path " << p;
            EXPECT_DOUBLE_EQ(paths[p]->profile_data_z32[1], 1.0);
        }
    }
}

TEST(CloudEdge, EmptyHeightsTakeAConstantAndProfilesAreCopiedAtUnitPitch) {
    const double e = scan::InvalidValue;
    auto paths = PathsOfHeights({{e, 2.0}, {e, e}, {e, 4.0}}, 0.25);
    CloudEdge().voidFull(paths, -1.5, {0, 1, 7});
    EXPECT_EQ(paths[0]->profile_data_z32, (std::vector<double>{-1.5, 2.0}));
    EXPECT_EQ(paths[1]->profile_data_z32, (std::vector<double>{-1.5, -1.5}));
    EXPECT_EQ(paths[2]->profile_data_z32, (std::vector<double>{e, 4.0})) << "not selected";

    CloudEdge::Profiles copies = PathsOfHeights({{9.0}});
    CloudEdge().getNewProfileData({paths[0], nullptr, paths[2]}, copies);
    ASSERT_EQ(copies.size(), 3u) << "appended after what was there";
    for (std::size_t k : {1u, 2u}) {
        const auto& source = *paths[k == 1 ? 0 : 2];
        EXPECT_NE(copies[k], paths[k == 1 ? 0 : 2]) << "a new profile";
        EXPECT_EQ(copies[k]->resolution, 1.0);
        EXPECT_EQ(copies[k]->profile_data_z32, source.profile_data_z32);
        EXPECT_EQ(copies[k]->profile_data_x32, (std::vector<double>{0.0, 0.0}));
    }
}

TEST(CloudEdge, AveragingRunsOverTheNeighbouringPathsClipped) {
    const double empty = scan::InvalidValue;
    auto paths = PathsOfHeights({{1.0, 4.0}, {3.0, empty}, {5.0, 7.0}, {7.0, empty}});
    CloudEdge().MeanFilter(paths, 3, {0, 1, 2, 3});
    // In place and in order: path 1 sees path 0 already averaged.
    EXPECT_DOUBLE_EQ(paths[0]->profile_data_z32[0], 2.0);
    EXPECT_DOUBLE_EQ(paths[1]->profile_data_z32[0], (2.0 + 3.0 + 5.0) / 3.0);
    EXPECT_DOUBLE_EQ(paths[3]->profile_data_z32[0], (paths[2]->profile_data_z32[0] + 7.0) / 2.0);
    EXPECT_DOUBLE_EQ(paths[1]->profile_data_z32[1], empty) << "an empty height stays empty";
    EXPECT_DOUBLE_EQ(paths[0]->profile_data_z32[1], 4.0) << "valid only in its own path";

    // A relative threshold of 50 %: steps of 1.0 and 0.6 stay, 0.4 goes.
    std::vector<std::vector<double>> steps;
    for (const double step : {1.0, 0.6, 0.4}) {
        std::vector<double> z(20, 0.0);
        std::fill(z.begin() + 10, z.end(), step);
        steps.push_back(z);
    }
    CloudEdge::Points hits;
    CloudEdge().getCloudEdgePoints(PathsOfHeights(steps), StepSearch(), hits, {0, 1, 2}, {true, 50.0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].path, 0u);
    EXPECT_EQ(hits[1].path, 1u);
    EXPECT_EQ(hits[0].index, 9) << "the cell just before the step";
}

TEST(CloudEdge, PathAveragingNeedsAPositivePitchAndAWidthAboveIt) {
    // Three one-point paths 1, 3, 8. A window past every path averages them
    // all, in place and in order: 4, then (4 + 3 + 8) / 3 = 5, then 17 / 3.
    const struct {
        double pitch;
        double width;
        std::vector<double> heights;
    } cases[] = {
        {0.0, 1.0, {1.0, 3.0, 8.0}},
        {-1.0, 1.0, {1.0, 3.0, 8.0}},
        {1.0, 1.0, {1.0, 3.0, 8.0}},
        {1.0, std::numeric_limits<double>::infinity(), {4.0, 5.0, 17.0 / 3.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        SCOPED_TRACE(c.width);
        auto paths = PathsOfHeights({{1.0}, {3.0}, {8.0}});
        CloudEdge::FilterPar filter;
        filter.pitch = c.pitch;
        filter.path_width = c.width;
        CloudEdge().getFilterCloud(paths, filter, {0, 1, 2});
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(paths[k]->profile_data_z32[0], c.heights[k]) << k;
        }
    }
}

// Heights of one path at 1 mm: flat 0, up to 20 over x 14 .. 24, flat,
// down again over x 34 .. 44 (bottom, top, top, bottom corners).
std::vector<double> TrapezoidPath() {
    std::vector<double> z(60);
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double x = static_cast<double>(i);
        z[i] = x <= 14.0   ? 0.0
               : x <= 24.0 ? 2.0 * (x - 14.0)
               : x <= 34.0 ? 20.0
               : x <= 44.0 ? 20.0 - 2.0 * (x - 34.0)
                           : 0.0;
    }
    return z;
}

TEST(CloudEdge, CornerHitsTakeTheCornerTheTypeAsksFor) {
    std::vector<double> steep(60);
    for (std::size_t i = 0; i < steep.size(); ++i) {
        const double x = static_cast<double>(i);
        steep[i] = x < 20.0 ? 0.0 : (x < 30.0 ? 3.0 * (x - 19.0) : 30.0);
    }
    const std::vector<double> tooShort(5, 1.0);
    auto paths = PathsOfHeights({TrapezoidPath(), tooShort, steep}, 1.0);
    paths.push_back(nullptr);
    struct CornerCase {
        CloudEdge::corner_type corner;
        std::uint32_t path;
        bool found;
        double x, z;
    };
    const CornerCase cases[] = {
        {6, 0, true, 24.0, 20.0}, {7, 0, true, 14.0, 0.0},  {8, 0, true, 34.0, 20.0},
        {9, 0, true, 44.0, 0.0},  {1, 2, true, 29.0, 30.0},  // the head is the sharper corner of the step
        {5, 0, false, 0, 0},      {0, 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        CloudEdge edge;
        CloudEdge::Points hits(1);  // appended to, not cleared
        // The short, missing and unknown paths add nothing.
        edge.getCloudCornerPoints(paths, c.corner, hits, {c.path, 1, 3, 9});
        ASSERT_EQ(hits.size(), c.found ? 2u : 1u);
        if (c.found) {
            EXPECT_EQ(hits[1].path, c.path);
            EXPECT_NEAR(hits[1].x, c.x, 1e-9);
            EXPECT_EQ(hits[1].index, static_cast<std::int32_t>(c.x));
            EXPECT_NEAR(hits[1].z, c.z, 1e-9);
            EXPECT_EQ(hits[1].step, 0.0) << "corners carry no step";
        }
    }
}

TEST(CloudEdge, TheEdgeLineOfCornerHitsFollowsTheRidge) {
    // A roof whose ridge runs along y at x 10.
    const auto mesh = GridCloud(161, 161, 0.125, 0.125, 0.0, 0.0,
                                [](double x, double) { return 5.0 - 0.5 * std::abs(x - 10.0); });
    CloudEdge::MyStruct input;
    input.direction = 1;
    input.regions = {{4.0, 4.0, -5.0, 12.0, 12.0, 20.0, 0.0}};
    input.path_spacing = 0.5;
    struct RidgeCase {
        std::int32_t mode;
        CloudEdge::corner_type corner;
        bool found;
    };
    // An unknown corner type or detection mode searches nothing.
    const RidgeCase cases[] = {{2, 1, true}, {2, 6, true}, {2, 8, true}, {2, 5, false}, {3, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", corner " << c.corner);
        input.detection_mode = c.mode;
        input.corner = c.corner;
        StraightLine::StraightLineResult line;
        CloudEdge::Points points;
        std::vector<bool> mask;
        CloudEdge::Arrow arrow;
        ASSERT_EQ(CloudEdge().getCloudEdgeLine(mesh, input, line, points, mask, arrow), c.found);
        if (!c.found) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_GT(points.size(), 20u);
        EXPECT_NEAR(line.angle, 90.0, 0.1);
        for (const auto& p : points) {
            EXPECT_NEAR(p.x, 10.0, 0.13) << p.y;
            EXPECT_NEAR(p.z, 5.0, 0.07) << p.y;
        }
    }
}

struct LineCase {
    double angle;
    std::int32_t direction;
    double regionAngle;
};

TEST(CloudEdge, EdgeLinesFollowStepsAtEveryAngleAndDirection) {
    const LineCase cases[] = {{90.0, 1, 0.0}, {90.0, 3, 0.0}, {30.0, 1, 0.0}, {30.0, 2, 0.0},
                              {0.0, 2, 0.0},  {0.0, 4, 0.0},  {60.0, 1, 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line " << c.angle << ", direction " << c.direction);
        const auto mesh = StepAlong(c.angle);
        CloudEdge::MyStruct input;
        input.direction = c.direction;
        input.regions = {{4.0, 4.0, -5.0, 12.0, 12.0, 10.0, c.regionAngle}};
        input.edge_par = StepSearch();
        input.path_spacing = 0.25;
        for (const double outliers : {0.0, 10.0}) {
            input.outlier_fraction = outliers;
            CloudEdge edge;
            StraightLine::StraightLineResult result;
            CloudEdge::Points points;
            std::vector<bool> mask;
            CloudEdge::Arrow arrow;
            ASSERT_TRUE(edge.getCloudEdgeLine(mesh, input, result, points, mask, arrow));
            ASSERT_GT(points.size(), 20u);
            EXPECT_LT(AngleGap(result.angle, c.angle), 0.5) << outliers;
            EXPECT_LT(AngleGap(result.angle, FitLineAngle(points, mask)), 0.5) << outliers;
            for (const auto& p : points) {
                const double off = std::cos(c.angle / kEdgeDegrees) * (p.y - kLineY) -
                                   std::sin(c.angle / kEdgeDegrees) * (p.x - kLineX);
                EXPECT_LT(std::abs(off), 0.2) << p.x << ", " << p.y;
            }
            EXPECT_TRUE(std::isfinite(result.min_error) && std::isfinite(result.max_error));
            if (std::abs(c.angle) < 89.0) {
                EXPECT_NEAR(result.slope, std::tan(c.angle / kEdgeDegrees), 0.02);
            }
        }
    }
}

TEST(CloudEdge, TheRobustFitRejectsFalseEdges) {
    // Rows 30 .. 37 (y 3.75 .. 4.6) carry a tall block at x 5 .. 6.
    const auto mesh = StepAlong(90.0, [](double x, double y) {
        return y >= 3.7 && y <= 4.65 && x >= 5.0 && x <= 6.0 ? 3.0 : std::nan("");
    });
    CloudEdge::MyStruct input;
    input.direction = 1;
    input.regions = {{2.0, 2.0, -5.0, 16.0, 16.0, 10.0, 0.0}};
    input.edge_par = StepSearch();
    input.path_spacing = 0.125;
    input.outlier_fraction = 10.0;
    CloudEdge edge;
    StraightLine::StraightLineResult robust;
    CloudEdge::Points points;
    std::vector<bool> mask;
    CloudEdge::Arrow arrow;
    ASSERT_TRUE(edge.getCloudEdgeLine(mesh, input, robust, points, mask, arrow));
    ASSERT_EQ(mask.size(), points.size());
    std::size_t marked = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].x < 7.0) {
            EXPECT_TRUE(mask[i]) << "false edge at y " << points[i].y;
        }
        marked += mask[i] ? 1 : 0;
    }
    const double q = 0.9 * static_cast<double>(points.size());
    const double keep = std::floor(q) + (q - std::floor(q) > 0.5 ? 1.0 : 0.0);
    EXPECT_EQ(static_cast<double>(marked), static_cast<double>(points.size()) - keep);
    EXPECT_NEAR(robust.angle, 90.0, 0.1);
    EXPECT_LT(AngleGap(robust.angle, FitLineAngle(points, mask)), 0.1);
    // The search arrow runs along the region's middle row.
    EXPECT_NEAR(std::get<1>(arrow), 10.0, 1e-9);
    EXPECT_NEAR(std::get<2>(arrow) - std::get<0>(arrow), 16.0, 1e-9);
}

TEST(CloudEdge, AFixedAngleOf90IsAnUprightLine) {
    const auto mesh = StepAlong(90.0);
    CloudEdge::MyStruct input;
    input.regions = {{4.0, 4.0, -5.0, 12.0, 12.0, 10.0, 0.0}};
    input.edge_par = StepSearch();
    input.fixed_angle = true;
    input.fixed_angle_value = 90.0F;
    StraightLine::StraightLineResult result;
    result.slope = 123.0;
    CloudEdge::Points points;
    std::vector<bool> mask;
    CloudEdge::Arrow arrow;
    ASSERT_TRUE(CloudEdge().getCloudEdgeLine(mesh, input, result, points, mask, arrow));
    EXPECT_EQ(result.angle, 90.0);
    EXPECT_EQ(result.slope, 123.0) << "an upright line has no slope";
    EXPECT_NEAR(result.max_error - result.min_error, 0.0, 1e-9) << "every hit on one column";

    // A level line at 0 degrees over hits at y 1 and y 3 (edges along x).
    input.fixed_angle_value = 0.0F;
    input.direction = 2;
    const auto twoLevels = GridCloud(81, 41, 0.25, 0.1, 0.0, 0.0, [](double x, double y) {
        return y > (x < 10.0 ? 1.05 : 3.05) ? 1.0 : 0.0;
    });
    input.regions = {{0.0, 0.0, -5.0, 20.0, 4.0, 10.0, 0.0}};
    StraightLine::StraightLineResult level;
    CloudEdge::Points hits;
    ASSERT_TRUE(CloudEdge().getCloudEdgeLine(twoLevels, input, level, hits, mask, arrow));
    EXPECT_NEAR(level.offset, 2.0, 0.01);
    EXPECT_NEAR(level.min_error, -1.0, 0.01);
    EXPECT_NEAR(level.max_error, 1.0, 0.01);

    // Ten paths, a level line and 20 % outliers: the two hits farthest below
    // the line are marked; no kept hit lies below it, so the maximum error
    // stays as it was.
    const double edgeOf[] = {2.06, 2.06, 2.06, 1.06, 2.06, 3.06, 2.06, 1.56, 2.06, 2.06};
    const auto tenPaths = GridCloud(10, 33, 1.0, 0.125, 0.0, 0.0, [&](double x, double y) {
        return y > edgeOf[static_cast<std::size_t>(std::lround(x))] ? 1.0 : 0.0;
    });
    input.regions = {{0.0, 0.0, -5.0, 10.0, 4.0, 10.0, 0.0}};  // ten paths wanted
    input.outlier_fraction = 20.0;
    StraightLine::StraightLineResult trimmed;
    trimmed.max_error = 77.0;
    CloudEdge::Points tenHits;
    std::vector<bool> marks;
    ASSERT_TRUE(CloudEdge().getCloudEdgeLine(tenPaths, input, trimmed, tenHits, marks, arrow));
    ASSERT_EQ(tenHits.size(), 10u);
    ASSERT_EQ(marks.size(), 10u);
    for (std::size_t i = 0; i < tenHits.size(); ++i) {
        const bool low = std::abs(tenHits[i].x - 3.0) < 0.01 || std::abs(tenHits[i].x - 7.0) < 0.01;
        EXPECT_EQ(marks[i], low) << tenHits[i].x;
    }
    EXPECT_NEAR(trimmed.offset, 1.95, 1e-9) << "the mean of every hit";
    EXPECT_EQ(trimmed.max_error, 77.0);
    EXPECT_NEAR(trimmed.min_error, -1.05, 1e-9);
    EXPECT_NEAR(trimmed.min_error_x, 5.0, 1e-9);
}

TEST(CloudEdge, TheRobustFitTrimsTheFarthestPoints) {
    CloudEdge::Points points;
    for (int i = 0; i < 10; ++i) {
        points.push_back({1.0 + 0.5 * i, 0, 2.0 * i, 0, 0, 0});
    }
    points.push_back({30.0, 0, 5.0, 0, 0, 0});
    double a = 0, b = 0, c = 0;
    std::vector<bool> mask;
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, 0.1, 0.0));
    EXPECT_TRUE(mask.back());
    EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(a * points[i].x + b * points[i].y + c, 0.0, 1e-9);
    }
    // Keep counts: 8.5 of 10 keeps 8, a fraction of 1 still keeps one.
    points.pop_back();
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, 0.15, 0.0));
    EXPECT_EQ(std::count(mask.begin(), mask.end(), false), 8);
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, 1.0, 0.0));
    EXPECT_EQ(std::count(mask.begin(), mask.end(), false), 1);

    // Upright points: an upright line, not NaN.
    CloudEdge::Points upright;
    for (int i = 0; i < 6; ++i) {
        upright.push_back({4.0, 0, static_cast<double>(i), 0, 0, 0});
    }
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(upright, a, b, c, mask, 0.2, 90.0));
    EXPECT_NEAR(std::abs(a), 1.0, 1e-9);
    EXPECT_NEAR(b, 0.0, 1e-9);
    EXPECT_NEAR(a * 4.0 + c, 0.0, 1e-9);

    // Two points: the start line through the better one.
    CloudEdge::Points two{{0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}};
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(two, a, b, c, mask, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(a, 1.0);
    EXPECT_DOUBLE_EQ(c, 0.0);

    // Non-finite points take no part; no points fail.
    CloudEdge::Points withNaN = upright;
    withNaN.push_back({std::nan(""), 0, 1.0, 0, 0, 0});
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(withNaN, a, b, c, mask, 0.2, 90.0));
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c));
    a = 7.0;
    EXPECT_FALSE(CloudEdge::FitLineOutlier::compute({}, a, b, c, mask, 0.1, 0.0));
    EXPECT_EQ(a, 7.0);
}

TEST(CloudEdge, TheStartLinesAreScoredByAscendingSums) {
    // Lines x = x_j (angle 0), s = 2^-12 and e = 2^-27: A at 0, F1 at -s,
    // C1 .. C3 at e s, F2 at (1 + e) s; a fraction of 0.1 keeps k = 5.
    // A's five smallest squares, ascending: 0, (e s)^2 three times, s^2;
    // 3 e^2 s^2 is 0.75 ulp of s^2, so the sum is s^2 (1 + 2^-52). C1's:
    // 0, 0, 0, (e s)^2, s^2 (F2); 0.25 ulp is lost, the sum is s^2. C1's
    // line wins (in list order, F1's s^2 first, A's would tie with it and
    // win as the first). Its listed points are C1 .. C3, A and F2; every
    // refined sum is within 0.001 of it, so the start line stands.
    const double s = std::ldexp(1.0, -12), e = std::ldexp(1.0, -27);
    const double xs[] = {0.0, -s, e * s, e * s, e * s, (1.0 + e) * s};
    CloudEdge::Points points;
    for (int i = 0; i < 6; ++i) {
        CloudEdge::CloudEdgePoint p;
        p.x = xs[i];
        p.y = i * s;
        points.push_back(p);
    }
    double a = 0.0, b = 0.0, c = 0.0;
    std::vector<bool> mask;
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, 0.1, 0.0));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, -e * s);
    EXPECT_EQ(mask, (std::vector<bool>{false, true, false, false, false, false}));
}

TEST(CloudEdge, TheRefinedNormalIsTheCovariancesFirstForm) {
    // Ten points on x = 0.1 y: the refined line's normal is (sxy, lambda -
    // sxx) = var(y) (0.1, -0.01) over its length, a = 10 / sqrt(101) and
    // b = -1 / sqrt(101), through the origin.
    CloudEdge::Points points;
    for (int i = 0; i < 10; ++i) {
        CloudEdge::CloudEdgePoint p;
        p.x = 0.1 * i;
        p.y = i;
        points.push_back(p);
    }
    double a = 0.0, b = 0.0, c = 0.0;
    std::vector<bool> mask;
    ASSERT_TRUE(CloudEdge::FitLineOutlier::compute(points, a, b, c, mask, 0.1, 0.0));
    EXPECT_NEAR(a, 10.0 / std::sqrt(101.0), 1e-9);
    EXPECT_NEAR(b, -1.0 / std::sqrt(101.0), 1e-9);
    EXPECT_NEAR(c, 0.0, 1e-9);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), false), 9) << "k = 9 of 10";
}

TEST(CloudEdge, NothingToSearchGivesNoLine) {
    const scan::ScanPointCloudMesh empty;
    const auto invalid = GridCloud(20, 20, 0.5, 0.5, 0, 0, [](double, double) { return std::nan(""); });
    const auto flat = GridCloud(20, 20, 0.5, 0.5, 0, 0, [](double, double) { return 1.0; });
    for (const auto* mesh : {&empty, &invalid, &flat}) {
        for (const double outliers : {0.0, 10.0}) {
            CloudEdge::MyStruct input;
            input.regions = {{1.0, 1.0, -5.0, 8.0, 8.0, 10.0, 0.0}};
            input.edge_par = StepSearch();
            input.outlier_fraction = outliers;
            StraightLine::StraightLineResult result;
            result.angle = 42.0;
            CloudEdge::Points points;
            std::vector<bool> mask;
            CloudEdge::Arrow arrow;
            EXPECT_FALSE(CloudEdge().getCloudEdgeLine(*mesh, input, result, points, mask, arrow));
            EXPECT_EQ(result.angle, 42.0);
        }
    }
    CloudEdge::MyStruct none;
    StraightLine::StraightLineResult result;
    CloudEdge::Points points;
    std::vector<bool> mask;
    CloudEdge::Arrow arrow;
    EXPECT_FALSE(CloudEdge().getCloudEdgeLine(flat, none, result, points, mask, arrow));
}

TEST(CloudEdge, DistanceSearchAndFrames) {
    const auto mesh = StepAlong(90.0);
    CloudEdge::MyStruct input;
    input.edge_par = StepSearch();
    input.regions = {{4.0, 4.0, -5.0, 12.0, 12.0, 10.0, 0.0}};
    CloudEdge edge;
    CloudEdge::Points points;
    edge.getCloudEdgeDistance_new(mesh, input, points);
    ASSERT_EQ(points.size(), 97u) << "every row of the block";
    for (const auto& p : points) {
        EXPECT_NEAR(p.x, kLineX, 0.13);
    }
    CloudEdge::Points oneColumn;
    input.regions = {{4.0, 4.0, -5.0, 0.1, 12.0, 10.0, 0.0}};
    edge.getCloudEdgeDistance_new(mesh, input, oneColumn);
    EXPECT_TRUE(oneColumn.empty());
    // The same block given from its far corner with negative sizes is no
    // block; with a negative height no cell lies in the open band.
    CloudEdge::Points reversed;
    input.regions = {{16.0, 16.0, -5.0, -12.0, -12.0, 10.0, 0.0}};
    edge.getCloudEdgeDistance_new(mesh, input, reversed);
    EXPECT_TRUE(reversed.empty());
    CloudEdge::Points upsideDown;
    input.regions = {{4.0, 4.0, 5.0, 12.0, 12.0, -10.0, 0.0}};
    edge.getCloudEdgeDistance_new(mesh, input, upsideDown);
    EXPECT_TRUE(upsideDown.empty());
    input.regions = {{4.0, 4.0, -5.0, 12.0, 12.0, 10.0, 0.0}};

    // A frame whose direction lies along the plane's normal is singular.
    CloudEdge::Points moved;
    EXPECT_FALSE(edge.getPlaneTransform(points, {0.0, 0.0, 1.0}, {0.0, 0.0, 1.0, 0.0}, moved));
    ASSERT_TRUE(edge.getPlaneTransform(points, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 2.0}, moved));
    EXPECT_NEAR(moved[0].x, points[0].x, 1e-9);
    EXPECT_NEAR(moved[0].z, 2.0, 1e-9);

    std::pair<CloudEdge::Point3, CloudEdge::Point3> line;
    edge.getFit3DLine(points, line);
    EXPECT_NEAR(std::abs(std::get<1>(line.second)), 1.0, 1e-6) << "the hits run along y";
    edge.getFit3DLine({}, line);
    EXPECT_TRUE(std::isnan(std::get<0>(line.first)));
}

}  // namespace
}  // namespace Quorvane::tools
