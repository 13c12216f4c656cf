#include "Quorvane/Tools/PointCloud/CloudCircleEdge.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;
constexpr double kCircleDegrees = 57.29577951308232;

CloudEdge::Points PlanPoints(const std::vector<std::pair<double, double>>& xy) {
    CloudEdge::Points points;
    for (const auto& [x, y] : xy) {
        CloudEdge::CloudEdgePoint p;
        p.x = x, p.y = y;
        points.push_back(p);
    }
    return points;
}

TEST(CloudCircleEdge, CalipersSitOnTheCircleAndNeverOverlap) {
    CloudCircleEdge circle;
    struct CaliperCase {
        double count, span;
        std::vector<double> angles;
    };
    const CaliperCase cases[] = {
        {4, 360, {45, 135, 225, 315}},
        {5, 360, {0, 72, 144, 216, 288}},
        {2, 90, {22.5, 67.5}},
    };
    for (const auto& c : cases) {
        CloudCircleEdge::CaliperPar par;
        par.caliper_count = c.count;
        par.angle_span = c.span;
        par.caliper_length = 100.0;
        par.caliper_width = 1.0;
        std::vector<CloudCircleEdge::Rectangle> calipers;
        circle.getCaliperArea({0.0, 0.0, -1.0, 20.0, 10.0, 2.0, 0.0}, par, calipers);
        ASSERT_EQ(calipers.size(), c.angles.size());
        EXPECT_DOUBLE_EQ(par.radius, 5.0);
        EXPECT_DOUBLE_EQ(par.center_x, 10.0);
        for (std::size_t i = 0; i < calipers.size(); ++i) {
            EXPECT_NEAR(calipers[i].angle_, c.angles[i], 1e-9);
            EXPECT_DOUBLE_EQ(calipers[i].size_x_, static_cast<double>(1.8F) * 5.0);
            // The caliper's centre lies on the circle, opposite its angle.
            const double mx = calipers[i].x_ + calipers[i].size_x_ / 2.0,
                         my = calipers[i].y_ + calipers[i].size_y_ / 2.0;
            EXPECT_NEAR(mx, 10.0 - 5.0 * std::cos(c.angles[i] / kCircleDegrees), 1e-9);
            EXPECT_NEAR(my, 5.0 - 5.0 * std::sin(c.angles[i] / kCircleDegrees), 1e-9);
        }
    }
    // One caliper over the whole turn keeps its width.
    CloudCircleEdge::CaliperPar one;
    one.caliper_count = 1;
    one.caliper_length = 2.0;
    one.caliper_width = 1.5;
    std::vector<CloudCircleEdge::Rectangle> single;
    circle.getCaliperArea({0.0, 0.0, -1.0, 10.0, 10.0, 2.0, 0.0}, one, single);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_DOUBLE_EQ(single[0].size_y_, 1.5);
    // Many calipers: narrowed, still positive.
    CloudCircleEdge::CaliperPar many;
    many.caliper_count = 360;
    many.caliper_length = 2.0;
    many.caliper_width = 5.0;
    std::vector<CloudCircleEdge::Rectangle> ring;
    circle.getCaliperArea({0.0, 0.0, -1.0, 10.0, 10.0, 2.0, 0.0}, many, ring);
    EXPECT_GT(ring[0].size_y_, 0.0);
    EXPECT_LT(ring[0].size_y_, 0.1);
}

TEST(CloudCircleEdge, SmallestCirclesOfThreePoints) {
    struct ThreeCase {
        std::vector<std::pair<double, double>> points;
        double cx, cy, r;
    };
    const ThreeCase cases[] = {
        {{{0, 0}, {1, 0}, {3, 0}}, 1.5, 0.0, 1.5},    // collinear
        {{{0, 0}, {4, 0}, {2, 0.5}}, 2.0, 0.0, 2.0},  // obtuse: on the longest side
        {{{0, 0}, {2, 0}, {1, std::sqrt(3.0)}}, 1.0, 1.0 / std::sqrt(3.0), 2.0 / std::sqrt(3.0)},
    };
    for (const auto& c : cases) {
        CloudCircleEdge::Centre centre;
        double r = 0.0;
        CloudCircleEdge::minCirclePoints3(PlanPoints(c.points), centre, r);
        EXPECT_NEAR(std::get<0>(centre), c.cx, 1e-9);
        EXPECT_NEAR(std::get<1>(centre), c.cy, 1e-9);
        EXPECT_NEAR(r, c.r, 1e-9);
    }
}

TEST(CloudCircleEdge, CircumscribedCircleMatchesTheSmallestEnclosingCircle) {
    CloudCircleEdge circle;
    CloudCircleEdge::Centre centre;
    double r = 0.0;
    ASSERT_TRUE(circle.MCC(PlanPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}), centre, r));
    EXPECT_NEAR(std::get<0>(centre), 0.5, 1e-9);
    EXPECT_NEAR(r, std::sqrt(0.5), 1e-9);
    EXPECT_FALSE(circle.MCC(PlanPoints({{0, 0}, {1, 1}}), centre, r));

    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-10.0, 10.0);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<double, double>> xy;
        std::vector<cv::Point2f> cvPoints;
        for (int i = 0; i < 60; ++i) {
            const double x = spread(random), y = 0.5 * spread(random);
            xy.emplace_back(x, y);
            cvPoints.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
        cv::Point2f cvCentre;
        float cvRadius = 0.0F;
        cv::minEnclosingCircle(cvPoints, cvCentre, cvRadius);
        ASSERT_TRUE(circle.MCC(PlanPoints(xy), centre, r));
        EXPECT_NEAR(r, cvRadius, 1e-3) << round;
        EXPECT_NEAR(std::get<0>(centre), cvCentre.x, 1e-3) << round;
        EXPECT_NEAR(std::get<1>(centre), cvCentre.y, 1e-3) << round;
    }
}

TEST(CloudCircleEdge, MinimumZoneOfPointsOnACircle) {
    CloudCircleEdge circle;
    std::vector<std::pair<double, double>> xy;
    for (int i = 0; i < 36; ++i) {
        const double t = i * 10.0 / kCircleDegrees;
        // Alternately 0.01 inside and outside: a zone 0.02 wide.
        const double r = 5.0 + (i % 2 == 0 ? 0.01 : -0.01);
        xy.emplace_back(3.0 + r * std::cos(t), -2.0 + r * std::sin(t));
    }
    CloudCircleEdge::Centre centre{99.0, 99.0};
    double inner = 0.0, outer = 0.0;
    ASSERT_TRUE(circle.MZC(PlanPoints(xy), centre, inner, outer));
    EXPECT_NEAR(std::get<0>(centre), 3.0, 1e-3);
    EXPECT_NEAR(std::get<1>(centre), -2.0, 1e-3);
    EXPECT_NEAR(inner, 4.99, 1e-3);
    EXPECT_NEAR(outer, 5.01, 1e-3);
    CloudCircleEdge::Centre untouched{7.0, 7.0};
    EXPECT_FALSE(circle.MZC(PlanPoints({{0, 0}, {1, 0}, {3, 0}}), untouched, inner, outer));
    EXPECT_EQ(std::get<0>(untouched), 7.0);
}

// Points filling a disc: every ring holding them is wider than the start
// circle's radius, so the fit answers with both radii 0.
TEST(CloudCircleEdge, MinimumZoneOfAFilledDiscKeepsItsRadiiZero) {
    CloudCircleEdge circle;
    std::vector<std::pair<double, double>> xy;
    for (int i = -10; i <= 10; ++i) {
        for (int j = -10; j <= 10; ++j) {
            if (i * i + j * j <= 100) {
                xy.emplace_back(1.0 + i, 4.0 + j);
            }
        }
    }
    CloudCircleEdge::Centre centre{99.0, 99.0};
    double inner = 7.0, outer = 7.0;
    ASSERT_TRUE(circle.MZC(PlanPoints(xy), centre, inner, outer));
    EXPECT_EQ(inner, 0.0);
    EXPECT_EQ(outer, 0.0);
    EXPECT_NEAR(std::get<0>(centre), 1.0, 1e-6) << "the start circle's centre";
    EXPECT_NEAR(std::get<1>(centre), 4.0, 1e-6);
}

// Points on the sides of a regular polygon of circumradius 5 about (2, -3),
// `perSide` to a side from one corner to the next, the corners included.
std::vector<std::pair<double, double>> PolygonSides(int corners, int perSide) {
    std::vector<std::pair<double, double>> xy;
    for (int k = 0; k < corners; ++k) {
        const double a = 0.3 + 2.0 * M_PI * k / corners, b = 0.3 + 2.0 * M_PI * (k + 1) / corners;
        for (int i = 0; i < perSide; ++i) {
            const double t = perSide == 1 ? 0.0 : static_cast<double>(i) / (perSide - 1);
            xy.emplace_back(2.0 + 5.0 * ((1 - t) * std::cos(a) + t * std::cos(b)),
                            -3.0 + 5.0 * ((1 - t) * std::sin(a) + t * std::sin(b)));
        }
    }
    return xy;
}

TEST(CloudCircleEdge, InscribedCircleKnownAnswers) {
    struct InscribedCase {
        const char* what;
        std::vector<std::pair<double, double>> points;
        double cx, cy, r;
        double tolerance;
        double centreTolerance;
    };
    std::vector<std::pair<double, double>> pushed;
    for (int i = 0; i < 360; ++i) {
        const double t = i / kCircleDegrees;
        const double r = i == 0 ? 4.0 : 5.0;  // the point at 0 degrees 1 mm inside
        pushed.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    std::vector<std::pair<double, double>> arc;
    for (int i = 0; i <= 180; ++i) {
        arc.emplace_back(1.0 + 5.0 * std::cos(i / kCircleDegrees), 1.0 + 5.0 * std::sin(i / kCircleDegrees));
    }
    const double apothem4 = 5.0 * std::cos(M_PI / 4), apothem6 = 5.0 * std::cos(M_PI / 6);
    const InscribedCase cases[] = {
        // The corners alone: every corner is on the circle through them.
        {"triangle corners", PolygonSides(3, 1), 2.0, -3.0, 5.0, 1e-9, 1e-9},
        {"square corners", PolygonSides(4, 1), 2.0, -3.0, 5.0, 1e-9, 1e-9},
        {"pentagon corners", PolygonSides(5, 1), 2.0, -3.0, 5.0, 1e-9, 1e-9},
        {"octagon corners", PolygonSides(8, 1), 2.0, -3.0, 5.0, 1e-9, 1e-9},
        // Sides sampled through their middles: the inscribed circle.
        {"square sides", PolygonSides(4, 41), 2.0, -3.0, apothem4, 1e-9, 1e-9},
        {"hexagon sides", PolygonSides(6, 41), 2.0, -3.0, apothem6, 1e-9, 1e-9},
        // Touches the pushed point and the opposite side; the samples 0.09
        // apart let the centre slip along them by a little.
        {"circle with one point pushed in", pushed, -0.5, 0.0, 4.5, 1e-3, 0.01},
        // Only half a ring: the centre lies on the hull's straight side.
        {"half ring", arc, 1.0, 1.0, 5.0, 1e-9, 1e-9},
    };
    CloudCircleEdge circle;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloudCircleEdge::Centre centre{99.0, 99.0};
        double r = 0.0;
        ASSERT_TRUE(circle.MIC(PlanPoints(c.points), centre, r));
        EXPECT_NEAR(std::get<0>(centre), c.cx, c.centreTolerance);
        EXPECT_NEAR(std::get<1>(centre), c.cy, c.centreTolerance);
        EXPECT_NEAR(r, c.r, c.tolerance);
        // Never a circle that holds a point.
        for (const auto& [x, y] : c.points) {
            EXPECT_GE(std::hypot(x - std::get<0>(centre), y - std::get<1>(centre)), r - 1e-12);
        }
    }

    // Corners of a square and its middle: a side's middle, 5 from three points.
    CloudCircleEdge::Centre centre;
    double r = 0.0;
    ASSERT_TRUE(circle.MIC(PlanPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}), centre, r));
    EXPECT_NEAR(r, 5.0, 1e-9);
    const double fromMiddle = std::hypot(std::get<0>(centre) - 5.0, std::get<1>(centre) - 5.0);
    EXPECT_NEAR(fromMiddle, 5.0, 1e-9) << std::get<0>(centre) << ", " << std::get<1>(centre);
}

TEST(CloudCircleEdge, NoInscribedCircleOfTooFewOrCollinearPoints) {
    const std::vector<std::vector<std::pair<double, double>>> refused{
        {},
        {{1, 1}, {2, 2}},
        {{0, 0}, {1, 0}, {3, 0}, {7, 0}},
        {{0, 0}, {1, 1}, {2, 2}, {-5, -5}},
        {{0, 0}, {0, 0}, {4, 4}},
        {{0, 0}, {1, 0}, {std::nan(""), 1}},
    };
    CloudCircleEdge circle;
    for (const auto& points : refused) {
        CloudCircleEdge::Centre centre{7.0, 8.0};
        double r = 9.0;
        EXPECT_FALSE(circle.MIC(PlanPoints(points), centre, r)) << points.size() << " points";
        EXPECT_EQ(std::get<0>(centre), 7.0);
        EXPECT_EQ(std::get<1>(centre), 8.0);
        EXPECT_EQ(r, 9.0);
    }
}

// The algebraic circle x^2 + y^2 + a x + b y + c = 0 nearest the points in
// least squares, solved about the points' mean; false for points nearly on
// one line (the scatter's smaller principal moment below a thousandth of the
// larger).
bool AlgebraicCircle(const CloudCircleEdge::Points& points, double& cx, double& cy, double& r) {
    const auto n = static_cast<double>(points.size());
    double mx = 0.0, my = 0.0;
    for (const auto& p : points) {
        mx += p.x / n, my += p.y / n;
    }
    double suu = 0.0, svv = 0.0, suv = 0.0, suz = 0.0, svz = 0.0, sz = 0.0;
    for (const auto& p : points) {
        const double u = p.x - mx, v = p.y - my, z = u * u + v * v;
        suu += u * u, svv += v * v, suv += u * v, suz += u * z, svz += v * z, sz += z;
    }
    const double half = (suu + svv) / 2.0;
    const double apart = std::sqrt(half * half - (suu * svv - suv * suv));
    if (!((half - apart) / (half + apart) >= 0.001)) {
        return false;
    }
    // About the mean the sums of u and v vanish: c stands apart from a and b.
    const double det = suu * svv - suv * suv;
    const double a = (-suz * svv + svz * suv) / det, b = (-svz * suu + suz * suv) / det, c = -sz / n;
    cx = mx - a / 2.0, cy = my - b / 2.0;
    r = std::sqrt(a * a + b * b - 4.0 * c) / 2.0;
    return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r);
}

// The reference road of the minimum zone: from the algebraic circle, eight
// passes of a grid of 21 x 21 steps of a hundredth of its radius, halved
// each pass; the lists of grid values only grow, and every pair of them is
// weighed again each pass by the distances themselves.
bool DirectMinimumZone(const CloudCircleEdge::Points& points, CloudCircleEdge::Centre& centre, double& inner,
                       double& outer) {
    double cx = 0.0, cy = 0.0, r0 = 0.0;
    if (points.size() < 3 || !AlgebraicCircle(points, cx, cy, r0)) {
        return false;
    }
    double step = r0 / 100.0, best = r0, bestInner = 0.0, bestOuter = 0.0, bx = cx, by = cy;
    std::vector<double> xs, ys;
    for (int pass = 0; pass < 8; ++pass) {
        for (int i = -10; i <= 10; ++i) {
            xs.push_back(cx + i * step);
            ys.push_back(cy + i * step);
        }
        for (const double x : xs) {
            for (const double y : ys) {
                double most = 0.0, least = std::numeric_limits<double>::infinity();
                for (const auto& p : points) {
                    const double d = std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
                    most = std::max(most, d);
                    least = std::min(least, d);
                }
                if (most - least < best) {
                    best = most - least, bestOuter = most, bestInner = least, bx = x, by = y;
                }
            }
        }
        cx = bx, cy = by;
        step /= 2.0;
    }
    centre = {bx, by};
    inner = bestInner;
    outer = bestOuter;
    return true;
}

TEST(CloudCircleEdge, TheMinimumZoneIsTheDirectRoads) {
    TaskFlowManager::StartUp();
    std::mt19937 random(126);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const CloudCircleEdge circle;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::pair<double, double>> xy;
        const int count = 3 + trial * 37;
        for (int i = 0; i < count; ++i) {
            const double t = i * 6.2831853 / count + 0.1 * unit(random);
            const double r = 20.0 + 0.05 * unit(random);
            xy.emplace_back(51.0 + r * std::cos(t), 49.0 + r * std::sin(t));
        }
        const auto points = PlanPoints(xy);
        CloudCircleEdge::Centre centre, direct;
        double inner = 0.0, outer = 0.0, directInner = 0.0, directOuter = 0.0;
        ASSERT_EQ(circle.MZC(points, centre, inner, outer),
                  DirectMinimumZone(points, direct, directInner, directOuter));
        // The two roads round apart only in the last digits; a start circle
        // or a grid gone wrong moves the answer by a good part of the last
        // step (1.6e-3 here).
        EXPECT_NEAR(std::get<0>(centre), std::get<0>(direct), 1e-9);
        EXPECT_NEAR(std::get<1>(centre), std::get<1>(direct), 1e-9);
        EXPECT_NEAR(inner, directInner, 1e-9);
        EXPECT_NEAR(outer, directOuter, 1e-9);
    }
    TaskFlowManager::ShutDown();
}

// A plate at height 2 with a bore (to height 0) or a boss (height 4) of
// radius 5 about (10, 10); 20 x 20 mm at 0.1 mm across, rowPitch along.
scan::ScanPointCloudMesh RoundFeature(bool bore, double rowPitch = 0.1) {
    const auto rows = static_cast<std::int32_t>(std::lround(20.0 / rowPitch)) + 1;
    return GridCloud(201, rows, 0.1, rowPitch, 0.0, 0.0, [=](double x, double y) {
        const bool inside = std::hypot(x - 10.0, y - 10.0) < 5.0;
        return inside ? (bore ? 0.0 : 4.0) : 2.0;
    });
}

CloudEdge::MyStruct CircleSearch(std::int32_t direction) {
    CloudEdge::MyStruct input;
    input.direction = direction;
    input.regions = {{4.0, 4.0, -1.0, 12.0, 12.0, 6.0, 0.0}};  // radius 6
    input.edge_par.step_threshold = 0.5;
    input.edge_par.direction = 3;
    input.path_spacing = 0.1;
    input.circle_side = 1;
    return input;
}

// One circle-edge run whose outputs start as NaN.
struct CircleRun {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CloudCircleEdge::Centre centre{kNaN, kNaN};
    CloudCircleEdge::Radii radii{kNaN, kNaN};
    double height = kNaN;
    std::vector<bool> mask;
    CloudCircleEdge::Deviation lowest{}, highest{};
    CloudEdge::Points points;
    std::vector<CloudCircleEdge::Rectangle> calipers;

    CircleRun(const scan::ScanPointCloudMesh& mesh, const CloudEdge::MyStruct& input,
              CloudCircleEdge::CaliperPar par) {
        CloudCircleEdge().getCloudEdgeCircle(mesh, input, par, centre, radii, height, mask, lowest, highest,
                                             points, calipers);
    }
};

CloudCircleEdge::CaliperPar Calipers(double count, double length, double width, std::int64_t type) {
    CloudCircleEdge::CaliperPar par;
    par.caliper_count = count;
    par.caliper_length = length;
    par.caliper_width = width;
    par.fit_type = type;
    return par;
}

TEST(CloudCircleEdge, BoresAndBossesByEveryFitType) {
    // Rows five times as far apart as the columns read the rim as finely:
    // the calipers, turned off the grid's axes, take the finer pitch.
    for (const auto& [bore, rowPitch] :
         {std::pair{true, 0.1}, std::pair{false, 0.1}, std::pair{true, 0.5}, std::pair{false, 0.5}}) {
        const auto mesh = RoundFeature(bore, rowPitch);
        for (const std::int32_t direction : {1, 2}) {
            for (const std::int64_t type : {1, 2, 3, 4}) {
                SCOPED_TRACE(::testing::Message() << (bore ? "bore" : "boss") << ", rows " << rowPitch
                                                  << ", direction " << direction << ", type " << type);
                const CircleRun run(mesh, CircleSearch(direction), Calipers(36, 4.0, 0.5, type));
                const auto& [centre, radii, height, mask, lowest, highest, points, calipers] = run;
                EXPECT_EQ(calipers.size(), 36u);
                EXPECT_GE(points.size(), 36u * 3u);
                // The inscribed circle answers to the nearest points alone,
                // which coarse rows put up to half a row off the rim.
                const double centreTolerance = type == 4 ? 0.05 + 0.25 * (rowPitch - 0.1) : 0.05;
                EXPECT_NEAR(std::get<0>(centre), 10.0, centreTolerance);
                EXPECT_NEAR(std::get<1>(centre), 10.0, centreTolerance);
                // The circumscribed and zone circles answer to the farthest
                // points, as far off.
                const double tolerance = type == 1 ? 0.15 : 0.15 + 0.5 * (rowPitch - 0.1);
                EXPECT_NEAR(std::get<0>(radii), 5.0, tolerance);
                EXPECT_NEAR(std::get<1>(radii), 5.0, tolerance);
                EXPECT_TRUE(std::isfinite(height));
                EXPECT_TRUE(std::isfinite(std::get<0>(lowest)) && std::isfinite(std::get<0>(highest)));
            }
        }
    }
}

TEST(CloudCircleEdge, MasksOutliersAndTheReferencePlane) {
    const auto mesh = RoundFeature(true);
    CloudCircleEdge circle;
    CloudCircleEdge::CaliperPar par;
    par.caliper_count = 36;
    par.caliper_length = 4.0;
    par.caliper_width = 0.5;
    // A mask turned 45 degrees over the rim's right side: its bounding box
    // would reach further than it does.
    par.mask_count = 2;
    par.masks = {{14.0, 9.0, -1.0, 2.0, 2.0, 6.0, 45.0}, {4.0, 9.0, 5.0, 2.0, 2.0, 1.0, 0.0}};
    par.fit_type = 1;
    CloudCircleEdge::Centre centre;
    CloudCircleEdge::Radii radii;
    double height = 0.0;
    std::vector<bool> mask;
    CloudCircleEdge::Deviation lowest{}, highest{};
    CloudEdge::Points points;
    std::vector<CloudCircleEdge::Rectangle> calipers;
    auto input = CircleSearch(1);
    input.outlier_fraction = 10.0;
    circle.getCloudEdgeCircle(mesh, input, par, centre, radii, height, mask, lowest, highest, points,
                              calipers);
    scan::RegionInform turned;
    turned.SetRegionInform(par.masks[0]);
    std::size_t nearCorner = 0;
    for (const auto& p : points) {
        EXPECT_FALSE(scan::RegionInform::IsInterPolygon(p.x, p.y, turned.polygon_)) << p.x << ", " << p.y;
        nearCorner +=
            p.x > turned.x_min_ && p.x < turned.x_max_ && p.y > turned.y_min_ && p.y < turned.y_max_;
    }
    EXPECT_GT(nearCorner, 0u) << "points in the box's corners stay";
    ASSERT_EQ(mask.size(), points.size());
    EXPECT_EQ(static_cast<std::size_t>(std::count(mask.begin(), mask.end(), true)), points.size() / 10);
    EXPECT_NEAR(std::get<0>(radii), 5.0, 0.15);

    // The second mask lies above the rim's heights: nothing on the left is masked.
    bool left = false;
    for (const auto& p : points) {
        left = left || (p.x < 6.0 && std::abs(p.y - 10.0) < 1.0);
    }
    EXPECT_TRUE(left);

    // Plane angles rotate the points: x about y by 90 degrees turns x into -z.
    par.mask_count = 0;
    par.plane_angle_x = 0.0;
    par.plane_angle_y = 90.0;
    CloudEdge::Points rotated;
    circle.getPlaneTransform(points, 0.0, 90.0, rotated);
    ASSERT_EQ(rotated.size(), points.size());
    EXPECT_NEAR(rotated[0].z, -points[0].x, 1e-9);
    EXPECT_NEAR(rotated[0].x, points[0].z, 1e-9);
}

TEST(CloudCircleEdge, NoEdgePointsLeaveTheCallersValues) {
    const scan::ScanPointCloudMesh empty;
    const auto invalid = GridCloud(50, 50, 0.2, 0.2, 0, 0, [](double, double) { return std::nan(""); });
    const auto flat = GridCloud(50, 50, 0.2, 0.2, 0, 0, [](double, double) { return 1.0; });
    for (const auto* mesh : {&empty, &invalid, &flat}) {
        for (const std::int64_t type : {1, 2, 3, 4, 7}) {
            auto input = CircleSearch(1);
            input.regions = {{1.0, 1.0, -1.0, 8.0, 8.0, 6.0, 0.0}};
            const CircleRun run(*mesh, input, Calipers(12, 2.0, 0.5, type));
            const auto& [centre, radii, height, mask, lowest, highest, points, calipers] = run;
            EXPECT_TRUE(points.empty());
            EXPECT_TRUE(std::isnan(std::get<0>(centre)) && std::isnan(std::get<0>(radii)) &&
                        std::isnan(height))
                << type;
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
