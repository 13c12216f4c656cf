/*
 * Checks the corner search on synthetic profiles whose centre, tangent point and edge are known in
 * closed form. Most tests set parameters on a fresh search, run compute on a profile with a 2 mm
 * arc and compare the result fields; the last steps down to OptcalRCircle, and one calls FindWidth
 * directly. LeftEdge supplies the standard profile, which several tests damage, crop or search
 * with other parameters.
 */
#include "Quorvane/Tools/profile/algorithms/FindRoundCorner.h"

#include "Quorvane/Tools/profile/algorithms/PanelProfileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

using CornerResult = FindRoundCorner::RoundCornerResult;
using testing::PanelEdgeZ;
using testing::UniformProfile;

constexpr double kCornerRadius = 2.0;

// Level surface from X 0, edge at X 7 (surface width 5 plus offset 2 from the
// first point, so the tangent point lies straight above the centre).
scan::ProfileData LeftEdge() {
    // 100 points at pitch 0.1 reach X 9.9, hence the 9.9 - 7.0 in the mirrored test further down.
    return UniformProfile(0.0, 0.1, 100,
                          [](double x) { return PanelEdgeZ(x, 7.0, kCornerRadius, 0.0, false); });
}

// The tangent point sits at 90 degrees on the circle, so a 90 degree turn ends level with the
// centre, at (9, -2). There the tangent is upright, the extreme case for the slope.
TEST(FindRoundCorner, QuarterArcGivesClosedFormEdgeForBothEdgeTypes) {
    for (int edgeType : {0, 1}) {
        SCOPED_TRACE(edgeType);
        FindRoundCorner search;
        auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
        param->edge_type = edgeType;
        search.SetRoundCornerParam(param);
        auto result = std::make_shared<CornerResult>();
        ASSERT_TRUE(search.compute(LeftEdge(), result));
        EXPECT_NEAR(result->center_x, 7.0, 1e-6);
        EXPECT_NEAR(result->center_z, -kCornerRadius, 1e-6);
        EXPECT_NEAR(result->k, 0.0, 1e-9);
        EXPECT_NEAR(result->b, 0.0, 1e-9);
        EXPECT_NEAR(result->line_start_x, 0.0, 1e-9);
        EXPECT_NEAR(result->line_end_x, 5.0, 1e-9);
        EXPECT_NEAR(result->arc_start_x, 7.0, 1e-6);
        EXPECT_NEAR(result->arc_start_z, 0.0, 1e-6);
        // Exact comparison works because EdgePoint assigns this constant when the tangent is
        // nearly upright.
        EXPECT_EQ(result->edge_k, 1e6);
        EXPECT_NEAR(result->measure_radius, kCornerRadius, 1e-6);
        // For edge type 1 the slope of 1e6 is not quite upright: climbing 2 from (9, -2) to the
        // surface shifts X by 2e-6, just inside this tolerance.
        EXPECT_NEAR(result->edge_x, 7.0 + kCornerRadius, 1.01e-6 * kCornerRadius);
        EXPECT_NEAR(result->edge_z, edgeType == 0 ? -kCornerRadius : 0.0, 1e-6 * kCornerRadius);
    }
}

TEST(FindRoundCorner, SearchFromTheEndAddsTheEdgeAngle) {
    // Mirror image: the edge falls off towards -X, found from the last point.
    const scan::ProfileData profile = UniformProfile(
        0.0, 0.1, 100, [](double x) { return PanelEdgeZ(x, 9.9 - 7.0, kCornerRadius, 0.0, true); });
    FindRoundCorner search;
    auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
    // The copied points get reversed, so the walk meets the level surface first and the edge angle
    // is added.
    param->from_left = false;
    search.SetRoundCornerParam(param);
    auto result = std::make_shared<CornerResult>();
    ASSERT_TRUE(search.compute(profile, result));
    EXPECT_NEAR(result->center_x, 2.9, 1e-6);
    // 90 plus 90 degrees is 180, which puts the edge at 2.9 - 2 = 0.9.
    EXPECT_NEAR(result->edge_x, 2.9 - kCornerRadius, 1e-6);
    EXPECT_NEAR(result->edge_z, -kCornerRadius, 1e-6);
}

// Each case makes one change to a setup that is otherwise found, so the refusal can be put down to
// that change.
TEST(FindRoundCorner, RefusesWhatItCannotSearch) {
    const scan::ProfileData good = LeftEdge();
    struct Case {
        const char* name;
        void (*change)(scan::ProfileData&, FindRoundCorner::RoundCornerParam&);
    };
    // The negative angle gets past the parameter checks: its chord, about -1.04, makes FindWidth
    // leave the arc end on the tangent point, which is below the minimum chord. The negative
    // offset is refused at the start of SearchRoundCorner.
    const Case cases[] = {
        {"not uniform",
         [](scan::ProfileData& p, FindRoundCorner::RoundCornerParam&) { p.uniform_sampling = false; }},
        {"tiny pitch",
         [](scan::ProfileData& p, FindRoundCorner::RoundCornerParam&) { p.resolution = 0.0004; }},
        {"tiny radius",
         [](scan::ProfileData&, FindRoundCorner::RoundCornerParam& c) { c.nominal_radius = 0.005; }},
        {"tiny width",
         [](scan::ProfileData&, FindRoundCorner::RoundCornerParam& c) { c.surface_width = 0.005; }},
        {"negative angle",
         [](scan::ProfileData&, FindRoundCorner::RoundCornerParam& c) { c.edge_angle = -30.0; }},
        {"negative offset",
         [](scan::ProfileData&, FindRoundCorner::RoundCornerParam& c) { c.surface_offset = -1.0; }},
        {"no points",
         [](scan::ProfileData& p, FindRoundCorner::RoundCornerParam&) {
             p.profile_data_x32.clear();
             p.profile_data_z32.clear();
         }},
        {"level only",
         [](scan::ProfileData& p, FindRoundCorner::RoundCornerParam&) {
             // The surface line fits perfectly here, but the drop stays 0 and fails the sagitta
             // check.
             std::fill(p.profile_data_z32.begin(), p.profile_data_z32.end(), 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan::ProfileData profile = good;
        FindRoundCorner search;
        auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
        c.change(profile, *param);
        search.SetRoundCornerParam(param);
        auto result = std::make_shared<CornerResult>();
        // A marker value: edge_x is assigned at the very end of EdgePoint, so a refused search
        // must leave it alone.
        result->edge_x = 42.0;
        EXPECT_FALSE(search.compute(profile, result));
        EXPECT_EQ(result->edge_x, 42.0);
    }
}

// No turn at all: the arc end is the tangent point itself, and the edge
// point on the arc is the tangent point's place on the circle.
TEST(FindRoundCorner, ZeroEdgeAngleGivesTheTangentPointAsEdge) {
    FindRoundCorner search;
    auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
    param->edge_angle = 0.0;
    search.SetRoundCornerParam(param);
    // sin(0) is exactly 0, so these need no tolerance.
    EXPECT_EQ(search.edge_chord, 0.0);
    EXPECT_EQ(search.edge_sagitta, 0.0);
    auto result = std::make_shared<CornerResult>();
    // With a target of 0, FindWidth walks back to the tangent point itself. The arc then holds one
    // point, a share of 1 / 1, and the circle is fitted to that point and the line.
    ASSERT_TRUE(search.compute(LeftEdge(), result));
    EXPECT_NEAR(result->edge_x, result->arc_start_x, 1e-9);
    EXPECT_NEAR(result->edge_z, result->arc_start_z, 1e-9);
}

TEST(FindRoundCorner, EdgeTangentParallelToTheSurfaceHasNoCorner) {
    // A half turn leaves the tangent level, parallel to the surface line.
    FindRoundCorner search;
    auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
    // The chord for 180 degrees is 4, more than the quarter arc offers, so the search accepts it
    // through the minimum-turn limits.
    param->edge_angle = 180.0;
    param->edge_type = 1;
    search.SetRoundCornerParam(param);
    const scan::ProfileData profile = UniformProfile(0.0, 0.1, 120, [](double x) {
        if (x <= 7.0) {
            return 0.0;
        }
        const double u = x - 7.0;
        return u <= kCornerRadius
                   ? -kCornerRadius + std::sqrt(std::max(0.0, kCornerRadius * kCornerRadius - u * u))
                   : scan::InvalidValue;
    });
    // The refusal comes from EdgePoint: turning from 90 to -90 degrees gives a tangent slope of
    // about 0, equal to that of the surface.
    EXPECT_FALSE(search.compute(profile, std::make_shared<CornerResult>()));
}

TEST(FindRoundCorner, FindWidthWalksBackFromTheCandidate) {
    FindRoundCorner::WorkingCopy level;
    FindRoundCorner::WorkingCopy rising;
    for (int i = 0; i < 200; ++i) {
        level.xs.push_back(i * 0.1);
        level.zs.push_back(0.0);
        rising.xs.push_back(i * 0.1);
        rising.zs.push_back(i * 0.1);
    }
    int out = -1;
    EXPECT_TRUE(FindRoundCorner::FindWidth(level, out, 10, 199, 5.0, 0.1));
    // Level points are 0.1 apart, so the first candidate 10 + 50 is already exact.
    EXPECT_EQ(out, 60);
    EXPECT_TRUE(FindRoundCorner::FindWidth(rising, out, 10, 199, 5.0, 0.1));
    // Points on the 45 degree slope are 0.1414 apart: index 45 lies at 4.95 and 46 at 5.09, so 45
    // is closer to 5.
    EXPECT_EQ(out, 45);
    EXPECT_FALSE(FindRoundCorner::FindWidth(level, out, 180, 199, 5.0, 0.1));
    // 180 + 50 is past the limit, so the limit itself is reported together with false.
    EXPECT_EQ(out, 199);
    // Shows that a negative target, whose candidate lies before the start, doesn't touch the
    // output.
    out = 7;
    EXPECT_FALSE(FindRoundCorner::FindWidth(level, out, 10, 199, -5.0, 0.1));
    EXPECT_EQ(out, 7);
}

TEST(FindRoundCorner, VoidsShorterThanTheLimitAreBridged) {
    // Resolution 0.1 and a void width of 0.35: three missing points are
    // filled, four end the run.
    for (int missing : {3, 4}) {
        SCOPED_TRACE(missing);
        scan::ProfileData profile = LeftEdge();
        for (int i = 0; i < missing; ++i) {
            profile.profile_data_z32[20 + i] = scan::InvalidValue;
        }
        FindRoundCorner search;
        auto param = std::make_shared<FindRoundCorner::RoundCornerParam>();
        param->max_void_width = 0.35;
        // The surface is level across the void, so its step of 0 is below this limit; a limit of 0
        // would bridge nothing, because the comparison is strict.
        param->max_void_depth = 0.1;
        search.SetRoundCornerParam(param);
        auto result = std::make_shared<CornerResult>();
        const bool found = search.compute(profile, result);
        if (missing == 3) {
            ASSERT_TRUE(found);
            // A line starting at the first point proves the run was not split at index 20.
            EXPECT_NEAR(result->line_start_x, 0.0, 1e-9);
        } else {
            // The run before the void is under 2 mm long, too short for a surface width of 5. The
            // next starts at X 2.4, and 5 mm from there already reaches into the arc, so not
            // finding a corner is accepted as well.
            EXPECT_TRUE(!found || result->line_start_x > 2.0);
        }
    }
}

TEST(FindRoundCorner, SearchRegionCutsThePoints) {
    FindRoundCorner search;
    auto result = std::make_shared<CornerResult>();
    search.region_enabled = true;
    // X, Z, width, height: this band spans Z -5 to 5 and keeps the whole arc.
    search.region = {0.0, -5.0, 10.0, 10.0};
    ASSERT_TRUE(search.compute(LeftEdge(), result));
    EXPECT_NEAR(result->center_x, 7.0, 1e-6);
    EXPECT_NEAR(result->arc_end_z, -kCornerRadius, 1e-6);
    // Z strictly above -1 only: the arc ends where it leaves the band.
    search.region = {0.0, -1.0, 10.0, 10.0};
    ASSERT_TRUE(search.compute(LeftEdge(), result));
    EXPECT_GT(result->arc_end_z, -1.0);
    // The arc crosses -1 at 1.73 past the tangent point; the last sample before that, at 1.7, has
    // Z of about -0.95.
    EXPECT_LT(result->arc_end_z, -0.8);
    // This region starts beyond the last point, so no index window is left to search.
    search.region = {50.0, -5.0, 10.0, 10.0};
    EXPECT_FALSE(search.compute(LeftEdge(), result));
    search.region = {0.0, 1.0, 10.0, 10.0};  // Z band above every point
    EXPECT_FALSE(search.compute(LeftEdge(), result));
}

TEST(FindRoundCorner, TangentCircleConvergesOntoTheArc) {
    FindRoundCorner::OptcalRCircle circle;
    circle.radius = 2.0;
    circle.line = {0.0, 0.0};
    // Starts 0.1 off in both directions, well within the half-radius limit on a single step.
    circle.center = {7.1, -1.9};
    std::vector<double> xs;
    std::vector<double> zs;
    for (int i = 0; i <= 20; ++i) {
        // 21 points over a quarter turn, from the tangent point (7, 0) to (9, -2).
        const double a = 1.5707963267948966 * i / 20.0;
        xs.push_back(7.0 + 2.0 * std::sin(a));
        zs.push_back(-2.0 + 2.0 * std::cos(a));
    }
    double cx = 0.0;
    double cz = 0.0;
    ASSERT_TRUE(circle.compute(xs, zs, cx, cz));
    EXPECT_NEAR(cx, 7.0, 1e-6);
    EXPECT_NEAR(cz, -2.0, 1e-6);
    // On success the circle itself is left at the returned centre, hence exact equality.
    EXPECT_EQ(circle.center[0], cx);
}

}  // namespace
}  // namespace Quorvane::tools
