/*
 * Runs the groove and bar searches on made-up profiles whose dips, planes and missing points sit
 * on a known grid, so widths, depths and areas can be worked out by hand. Groove tests mostly go
 * through GrooveExecute, which runs the search with fresh line fitters and collects grooves and
 * lines; bar tests use GrooveExecuteBar or call one step directly. The settings builders give
 * values that find the grooves, and a test then changes the ones it is about.
 */
#include "Quorvane/Tools/profile/algorithms/Groove.h"

#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

// A pitch that is exact in binary, so widths compare exactly.
constexpr double kRectGroovePitch = 0.125;
constexpr double kGrooveThreshold = 0.2;

// Both ends belong to the range, and the quarter pitch of slack keeps a grid point on a bound
// inside: [5, 7] holds 17 points.
bool GrooveWithin(double x, double from, double to) {
    return x > from - kRectGroovePitch / 4.0 && x < to + kRectGroovePitch / 4.0;
}

// Level z = 0 over X 0 .. 30 with rectangular dips: [5, 7] depth 1; [12, 15]
// depth 1 up to 13.5 and 2 from there; [20, 21] depth 1.5.
scan::ProfileData GrooveThreeDips() {
    return testing::UniformProfile(0.0, kRectGroovePitch, 241, [](double x) {
        if (GrooveWithin(x, 5.0, 7.0)) {
            return -1.0;
        }
        if (GrooveWithin(x, 12.0, 13.375)) {
            return -1.0;
        }
        if (GrooveWithin(x, 13.5, 15.0)) {
            return -2.0;
        }
        return GrooveWithin(x, 20.0, 21.0) ? -1.5 : 0.0;
    });
}

// The base line is fitted on the level ground at X 0 to 4 and 26 to 30, so no dip pulls it down.
// All three dips exceed the limits of 0.5.
Par SamePlaneGroove() {
    Par settings;
    settings.threshold = kGrooveThreshold;
    settings.min_width = 0.5;
    settings.min_height = 0.5;
    settings.max_gap = 0.2;
    settings.same_plane_regions = {true, {{0.0, -5.0, 4.0, 10.0}, {26.0, -5.0, 4.0, 10.0}}};
    return settings;
}

struct RectGrooveRun {
    std::vector<tool_result> grooves;
    line_result lines;
};

// New fitters for each call keep the regions set by one run out of the next.
RectGrooveRun GrooveExecute(const scan::ProfileData& profile, const Par& settings) {
    RectGrooveRun run;
    Groove::execute(std::make_shared<FitLine>(), std::make_shared<FitLine>(), std::make_shared<FitLine>(),
                    profile, settings, run.grooves, run.lines);
    return run;
}

TEST(GrooveSearch, LevelLineWithDipsGivesEdgesWidthDepthAreaAndWeightedX) {
    const RectGrooveRun run = GrooveExecute(GrooveThreeDips(), SamePlaneGroove());
    ASSERT_TRUE(run.lines.same_plane_valid);
    EXPECT_NEAR(run.lines.same_plane_slope, 0.0, 1e-12);
    EXPECT_NEAR(run.lines.same_plane_intercept, 0.0, 1e-12);
    ASSERT_EQ(run.grooves.size(), 3U);

    // Areas count a point as a column one pitch wide, so the first dip gives 17 * 0.125 = 2.125
    // and not the 2.0 of its outline.
    struct Expected {
        double left;
        double right;
        double depth;
        double area;
        double weightedX;
        double edgeZ;
    };
    // The middle dip's weights are its depths beyond the threshold: 0.8 for
    // the 12 points from 12 (X sum 152.25), 1.8 for the 13 from 13.5 (X sum 185.25).
    const Expected expected[] = {
        {5.0, 7.0, 1.0, kRectGroovePitch * 17 * 1.0, 6.0, -1.0},
        {12.0, 15.0, 38.0 / 25.0, kRectGroovePitch * 38.0, (0.8 * 152.25 + 1.8 * 185.25) / 33.0, -1.0},
        {20.0, 21.0, 1.5, kRectGroovePitch * 9 * 1.5, 20.5, -1.5},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const tool_result& groove = run.grooves[i];
        const Expected& e = expected[i];
        // Exact equality holds because the edges are grid points and the pitch is a power of two.
        EXPECT_DOUBLE_EQ(groove.left_point[0], e.left);
        EXPECT_DOUBLE_EQ(groove.right_point[0], e.right);
        EXPECT_DOUBLE_EQ(groove.left_point[1], e.edgeZ);
        EXPECT_NEAR(groove.middle_point[0], (e.left + e.right) / 2.0, 1e-12);
        EXPECT_NEAR(groove.centre_point[0], (e.left + e.right) / 2.0, 1e-12);  // bottom point
        // The bottom point's height is the mean over the dip: -1.52 for the stepped one, not its
        // lowest -2.
        EXPECT_NEAR(groove.centre_point[1], -e.depth, 1e-12);
        EXPECT_NEAR(groove.left_foot[1], 0.0, 1e-12);
        EXPECT_NEAR(groove.width, e.right - e.left, 1e-12);
        EXPECT_NEAR(groove.height, e.depth, 1e-12);
        EXPECT_NEAR(groove.area, e.area, 1e-12);
        EXPECT_NEAR(groove.weighted_x, e.weightedX, 1e-9);
        EXPECT_EQ(groove.points.size(),
                  static_cast<std::size_t>(std::lround((e.right - e.left) / kRectGroovePitch)) + 1);
    }
}

TEST(GrooveSearch, DepthAndWidthLimitsAreStrictInSamePlane) {
    struct Case {
        double minDepth;
        double minWidth;
        std::vector<double> lefts;
    };
    // The middle dip passes the depth limit of 1.5 by its mean depth of 1.52.
    const Case cases[] = {
        {1.5, 0.5, {12.0}},             // depth 1 and exactly 1.5 fail
        {0.5, 2.0, {12.0}},             // widths 2 (exactly the limit) and 1 fail
        {0.5, 3.0, {}},                 // no groove is wider than 3
        {0.5, 0.5, {5.0, 12.0, 20.0}},  // all pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minDepth + 10 * c.minWidth);
        Par settings = SamePlaneGroove();
        settings.min_height = c.minDepth;
        settings.min_width = c.minWidth;
        const RectGrooveRun run = GrooveExecute(GrooveThreeDips(), settings);
        ASSERT_EQ(run.grooves.size(), c.lefts.size());
        for (std::size_t i = 0; i < c.lefts.size(); ++i) {
            EXPECT_DOUBLE_EQ(run.grooves[i].left_point[0], c.lefts[i]);
        }
    }
}

TEST(GrooveSearch, GroovesOpenAtEitherEndAreClosedByTheEndPoints) {
    // Deep from X 0 to 2 and from 28 to the end; the base fitted in the middle.
    const auto profile = testing::UniformProfile(0.0, kRectGroovePitch, 241, [](double x) {
        return x < 2.0 + kRectGroovePitch / 4.0 || x > 28.0 - kRectGroovePitch / 4.0 ? -1.0 : 0.0;
    });
    Par settings = SamePlaneGroove();
    // X 8 to 22 is level, so the deep ends do not tilt the base. The first groove has only an end
    // crossing and the second only a start crossing; find_edge supplies the other side.
    settings.same_plane_regions = {true, {{8.0, -5.0, 14.0, 10.0}}};
    const RectGrooveRun run = GrooveExecute(profile, settings);
    ASSERT_EQ(run.grooves.size(), 2U);
    EXPECT_DOUBLE_EQ(run.grooves[0].left_point[0], 0.0);
    EXPECT_DOUBLE_EQ(run.grooves[0].right_point[0], 2.0);
    EXPECT_DOUBLE_EQ(run.grooves[1].left_point[0], 28.0);
    EXPECT_DOUBLE_EQ(run.grooves[1].right_point[0], 30.0);

    // The same with a missing tail: the last measured point closes the groove.
    auto cut = profile;
    // Index 235, X 29.375, is now the last measured point. Nothing measured follows the missing
    // tail, so there is no second side to bridge to.
    for (std::size_t i = 236; i < cut.profile_data_z32.size(); ++i) {
        cut.profile_data_z32[i] = scan::InvalidValue;
    }
    const RectGrooveRun shortened = GrooveExecute(cut, settings);
    ASSERT_EQ(shortened.grooves.size(), 2U);
    EXPECT_DOUBLE_EQ(shortened.grooves[1].right_point[0], 235 * kRectGroovePitch);
}

TEST(GrooveSearch, LongRunOfMissingPointsSplitsAGrooveUnlessFilled) {
    // One dip [10, 16], its points from 12.5 to 13.5 missing (a run of 7).
    auto profile = testing::UniformProfile(0.0, kRectGroovePitch, 241,
                                           [](double x) { return GrooveWithin(x, 10.0, 16.0) ? -1.0 : 0.0; });
    // These are X 12.625 to 13.375; the measured points at indices 100 and 108 lie 8 steps apart.
    for (std::size_t i = 101; i <= 107; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    Par settings = SamePlaneGroove();
    const RectGrooveRun split = GrooveExecute(profile, settings);
    // No crossing is seen at the missing run. The left part is closed by the last measured point
    // before it, and the right part, whose first crossing is an end, is opened by the first
    // measured point after it.
    ASSERT_EQ(split.grooves.size(), 2U);
    EXPECT_DOUBLE_EQ(split.grooves[0].left_point[0], 10.0);
    EXPECT_DOUBLE_EQ(split.grooves[0].right_point[0], 12.5);
    EXPECT_DOUBLE_EQ(split.grooves[1].left_point[0], 13.5);
    EXPECT_DOUBLE_EQ(split.grooves[1].right_point[0], 16.0);

    settings.max_gap = 1.0;  // 8 steps bridge the run
    const RectGrooveRun bridged = GrooveExecute(profile, settings);
    ASSERT_EQ(bridged.grooves.size(), 1U);
    EXPECT_DOUBLE_EQ(bridged.grooves[0].left_point[0], 10.0);
    EXPECT_DOUBLE_EQ(bridged.grooves[0].right_point[0], 16.0);
    // 6 / 0.125 + 1 = 49, so the 7 filled points are counted too.
    EXPECT_EQ(bridged.grooves[0].points.size(), 49U);
}

TEST(GrooveSearch, FailedBaseFitGivesNaNLineAndNoGroove) {
    Par settings = SamePlaneGroove();
    // The profile ends at X 30, so this region holds no points to fit.
    settings.same_plane_regions = {true, {{100.0, -5.0, 4.0, 10.0}}};
    const RectGrooveRun run = GrooveExecute(GrooveThreeDips(), settings);
    EXPECT_FALSE(run.lines.same_plane_valid);
    EXPECT_TRUE(std::isnan(run.lines.same_plane_slope));
    EXPECT_TRUE(std::isnan(run.lines.same_plane_intercept));
    EXPECT_TRUE(run.grooves.empty());

    // No data in the region: nothing written at all.
    settings = SamePlaneGroove();
    settings.region_enabled = 1.0;
    settings.region = {40.0, -5.0, 5.0, 10.0};
    line_result untouched;
    // The 7.0 must survive, which tells an early return from a failed fit that writes NaN.
    untouched.same_plane_slope = 7.0;
    std::vector<tool_result> grooves;
    Groove::execute(std::make_shared<FitLine>(), nullptr, nullptr, GrooveThreeDips(), settings, grooves,
                    untouched);
    EXPECT_EQ(untouched.same_plane_slope, 7.0);
    EXPECT_TRUE(grooves.empty());
}

// Left plane z = 0 up to X 10, a floor at -2 over [10, 14], the right plane
// at 0.5 from 14 on.
scan::ProfileData GrooveTwoPlanes() {
    // The floor includes both X 10 and X 14, which makes 33 points.
    return testing::UniformProfile(0.0, kRectGroovePitch, 241, [](double x) {
        if (GrooveWithin(x, 10.0, 14.0)) {
            return -2.0;
        }
        return x < 10.0 ? 0.0 : 0.5;
    });
}

// The fit regions, X 0 to 8 and 16 to 30, stay on the planes and clear of the floor.
Par GrooveDifferencePlanes(area_type base) {
    Par settings;
    settings.strip_type = 1;
    settings.threshold = kGrooveThreshold;
    settings.min_width = 0.5;
    settings.min_height = 0.5;
    settings.base_type = base;
    settings.left_line_regions = {true, {{0.0, -5.0, 8.0, 10.0}}};
    settings.right_line_regions = {true, {{16.0, -5.0, 14.0, 10.0}}};
    return settings;
}

TEST(GrooveSearch, DifferencePlanesMeasureFromTheChosenBaseLine) {
    const double joinSlope = 0.5 / 4.0;
    struct Case {
        area_type base;
        double depth;
        double bottomX;
        double vertical;  // the floor's depth below the base at each floor point, summed
    };
    double joinSum = 0.0;
    // Under the joined base the vertical depth grows evenly from 2.0 at X 10 to 2.5 at X 14.
    for (int i = 0; i <= 32; ++i) {
        joinSum += 2.0 + joinSlope * i * kRectGroovePitch;
    }
    // Below a level base the floor points are equally deep, and the first one, X 10, is kept as
    // bottom. The joined base rises to the right, so X 14 is deepest, with a right-angle depth of
    // 2.5 / sqrt(1 + 0.125 * 0.125), about 2.48.
    const Case cases[] = {
        {area_type::left_line, 2.0, 10.0, 33 * 2.0},
        {area_type::right_line, 2.5, 10.0, 33 * 2.5},
        {area_type::left_and_right, 2.5 / std::sqrt(1.0 + joinSlope * joinSlope), 14.0, joinSum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.base));
        const RectGrooveRun run = GrooveExecute(GrooveTwoPlanes(), GrooveDifferencePlanes(c.base));
        ASSERT_TRUE(run.lines.left_valid && run.lines.right_valid);
        EXPECT_NEAR(run.lines.right_intercept, 0.5, 1e-12);
        ASSERT_EQ(run.grooves.size(), 1U);
        const tool_result& groove = run.grooves[0];
        EXPECT_DOUBLE_EQ(groove.left_point[0], 10.0);
        EXPECT_DOUBLE_EQ(groove.right_point[0], 14.0);
        EXPECT_NEAR(groove.height, c.depth, 1e-12);
        EXPECT_DOUBLE_EQ(groove.centre_point[0], c.bottomX);
        EXPECT_NEAR(groove.area, kRectGroovePitch * c.vertical, 1e-9);
        EXPECT_EQ(groove.points.size(), 33U);
        EXPECT_DOUBLE_EQ(groove.middle_point[0], 12.0);
        EXPECT_DOUBLE_EQ(groove.middle_point[1], -2.0);
        EXPECT_TRUE(std::isnan(groove.weighted_x));
    }
}

TEST(GrooveSearch, WidthExactlyAtTheLimitPassesBetweenPlanesOnly) {
    // The groove runs from X 10 to 14, exactly 4.0 wide. Between planes a width equal to the limit
    // passes and a limit one pitch larger rejects it; the same-plane search below needs more than
    // the limit.
    Par between = GrooveDifferencePlanes(area_type::left_line);
    between.min_width = 4.0;
    EXPECT_EQ(GrooveExecute(GrooveTwoPlanes(), between).grooves.size(), 1U);
    between.min_width = 4.125;
    EXPECT_TRUE(GrooveExecute(GrooveTwoPlanes(), between).grooves.empty());

    const auto level = testing::UniformProfile(
        0.0, kRectGroovePitch, 241, [](double x) { return GrooveWithin(x, 10.0, 14.0) ? -2.0 : 0.0; });
    Par same = SamePlaneGroove();
    same.min_width = 4.0;
    EXPECT_TRUE(GrooveExecute(level, same).grooves.empty());
}

TEST(GrooveSearch, EmptyRightFitRegionsInvalidateBothLines) {
    Par settings = GrooveDifferencePlanes(area_type::left_line);
    // The left regions are unchanged and would give a line, yet the left values must be NaN too.
    settings.right_line_regions = {true, {}};
    const RectGrooveRun run = GrooveExecute(GrooveTwoPlanes(), settings);
    EXPECT_FALSE(run.lines.left_valid);
    EXPECT_FALSE(run.lines.right_valid);
    for (double value :
         {run.lines.left_slope, run.lines.left_intercept, run.lines.right_slope, run.lines.right_intercept}) {
        EXPECT_TRUE(std::isnan(value));
    }
    EXPECT_TRUE(run.grooves.empty());
}

TEST(GrooveSearch, DistancesHoldOneValuePerPoint) {
    auto profile = GrooveThreeDips();
    profile.profile_data_z32[0] = scan::InvalidValue;
    profile.profile_data_z32.back() = scan::InvalidValue;
    std::vector<double> x = profile.profile_data_x32;
    std::vector<double> z = profile.profile_data_z32;
    // The break runs between the measured indices 50 and 60. It cuts the first dip, indices 40 to
    // 56, so that groove closes at index 50, X 6.25.
    Groove::BreakList breaks{{50, 60}};
    for (int i = 51; i < 60; ++i) {
        z[static_cast<std::size_t>(i)] = scan::InvalidValue;
    }
    std::vector<int> edges;
    std::vector<double> distances;
    Groove::find_edge(x, z, breaks, 0.0, 0.0, kGrooveThreshold, edges, distances);
    // Missing points keep their own slot, because find_same_groove looks distances up by point
    // index.
    ASSERT_EQ(distances.size(), z.size());
    EXPECT_EQ(distances[0], scan::InvalidValue);
    EXPECT_EQ(distances[55], scan::InvalidValue);
    EXPECT_EQ(distances.back(), scan::InvalidValue);
    EXPECT_NEAR(distances[1], kGrooveThreshold, 1e-12);
    EXPECT_NEAR(distances[40], -0.8, 1e-12);  // X 5, one deep
    ASSERT_EQ(breaks.size(), 3U);             // the two boundary entries were added
    EXPECT_EQ(edges.size() % 2, 0U);
}

// Bar process_data with a gap limit of 12 steps: runs by their number of
// missing points, with ends on or off the line.
TEST(GrooveBarSearch, RunsOfMissingPointsAreInterpolatedBarsOrBreaks) {
    enum class Kind { Interpolated, Bar, Break };
    struct Case {
        int missing;
        bool endsOnLine;
        Kind kind;
    };
    // With a limit of 12 the boundaries are 2, 4 and 12 steps, and a run has one step more than it
    // has missing points. So 2 missing points, 3 steps, are a bar only with ends on the line; 11
    // make 12 steps, still a bar; 12 make 13, a break even with ends on the line.
    const Case cases[] = {{1, true, Kind::Interpolated},  {2, true, Kind::Bar},
                          {2, false, Kind::Interpolated}, {3, true, Kind::Bar},
                          {3, false, Kind::Interpolated}, {4, false, Kind::Bar},
                          {11, false, Kind::Bar},         {12, true, Kind::Break}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.missing << ' ' << c.endsOnLine);
        auto profile = testing::UniformProfile(0.0, 0.1, 60, [](double) { return 0.0; });
        // s and e are the measured points on either side of the run.
        const int s = 20;
        const int e = s + c.missing + 1;
        for (int i = s + 1; i < e; ++i) {
            profile.profile_data_z32[static_cast<std::size_t>(i)] = scan::InvalidValue;
        }
        // A height of 1.0 puts both ends well outside the line tolerance of 0.3.
        if (!c.endsOnLine) {
            profile.profile_data_z32[static_cast<std::size_t>(s)] = 1.0;
            profile.profile_data_z32[static_cast<std::size_t>(e)] = 1.0;
        }
        // 1.12 / 0.1 + 0.5 = 11.7 rounds up to 12 and stays clear of a whole number, so
        // floating-point error cannot shift the limit.
        const barParmeter settings{0.3, 0.0, 0.0, 1.12};
        Groove::BreakList breaks;
        Groove::BarList bars;
        std::vector<double> x;
        std::vector<double> z;
        Groove::process_data(profile, settings, 0.0, 0.0, breaks, bars, x, z);
        ASSERT_EQ(z.size(), 60U);
        // Bars and breaks must leave the run missing. A bar is listed as a break too, so both
        // kinds give one entry in breaks.
        const bool filled = z[static_cast<std::size_t>(s + 1)] != scan::InvalidValue;
        EXPECT_EQ(filled, c.kind == Kind::Interpolated);
        EXPECT_EQ(breaks.size(), c.kind == Kind::Interpolated ? 0U : 1U);
        ASSERT_EQ(bars.size(), c.kind == Kind::Bar ? 1U : 0U);
        if (c.kind == Kind::Bar) {
            EXPECT_NEAR(bars[0].first[0], 0.1 * (s + e) / 2.0, 1e-12);
            EXPECT_NEAR(bars[0].second, 0.1 * (e - s), 1e-12);
        }
    }
}

constexpr double kBarPitch = 0.0625;
constexpr double kBarTilt = 10.0;
constexpr double kBarIntercept = 5.0;

// A bar line tilted +10 degrees over X 0 .. 60, as 16-bit codes; with
// grooves 2 wide and 1 deep every 8 (from 6, 14, ..., 54) when asked.
scan::ProfileData GrooveTiltedBar(bool grooved) {
    const double slope = std::tan(kBarTilt * M_PI / 180.0);
    auto profile = testing::UniformProfile(0.0, kBarPitch, 961, [slope, grooved](double x) {
        const double line = slope * x + kBarIntercept;
        // Position within an 8 wide period that starts at X 6: 0 at X 6 and 2 at X 8. X 0 would
        // also give 2 and count as groove, which x > 5 rules out.
        const double inPitch = std::fmod(x - 6.0 + 8.0, 8.0);
        return grooved && x > 5.0 && inPitch < 2.0 + kBarPitch / 4.0 ? line - 1.0 : line;
    });
    profile.resolution_z = 0.001;
    // Going through 16-bit codes rounds the heights, which is why the height checks on this bar
    // allow 1e-3.
    profile.EncodeData16();
    profile.DecodeData32();  // the doubles the codes stand for
    return profile;
}

struct GrooveBarRun {
    double angle = 0.0;
    double x_offset = 0.0;
    double z_offset = 0.0;
    Groove::BarList bars;
    bool fitted = false;
};

GrooveBarRun GrooveExecuteBar(const scan::ProfileData& profile, double barWidth) {
    GrooveBarRun run;
    Groove::executeBar(profile, barWidth, run.angle, run.x_offset, run.z_offset, run.bars, run.fitted);
    return run;
}

TEST(GrooveBarSearch, TiltedLineIsLevelledOntoZeroAndTheOrigin) {
    const GrooveBarRun run = GrooveExecuteBar(GrooveTiltedBar(false), 2.0);
    ASSERT_TRUE(run.fitted);
    // The angle undoes the tilt, so +10 degrees gives -10.
    EXPECT_NEAR(run.angle, -kBarTilt, 1e-4);
    const double theta = run.angle * M_PI / 180.0;
    const double slope = std::tan(kBarTilt * M_PI / 180.0);
    // Applies the rotation and the shift by hand: a z offset of -5 * cos(10), about -4.92, must
    // bring the start, middle and end of the line to height 0.
    for (double x : {0.0, 30.0, 60.0}) {
        const double z = slope * x + kBarIntercept;
        EXPECT_NEAR(x * std::sin(theta) + z * std::cos(theta) + run.z_offset, 0.0, 1e-3) << x;
    }
    // The line's point at X 0 goes to the origin.
    EXPECT_NEAR(-kBarIntercept * std::sin(theta) + run.x_offset, 0.0, 1e-3);
    EXPECT_TRUE(run.bars.empty());
}

TEST(GrooveBarSearch, GroovesOfKnownWidthAndPitchGiveTheirCentres) {
    const scan::ProfileData bar = GrooveTiltedBar(true);
    // Kept for the comparison at the end, since executeBar decodes and must do so on its own copy.
    const scan::ProfileData before = bar;
    const GrooveBarRun run = GrooveExecuteBar(bar, 2.0);
    ASSERT_TRUE(run.fitted);
    const double slope = std::tan(kBarTilt * M_PI / 180.0);
    // Groove points take part in the line fit: 231 of the 961 points lie 1 deep and pull the line
    // down by about 0.24. The floors still lie roughly 0.75 below it, far beyond the threshold of
    // 3 * 0.0625 = 0.1875.
    ASSERT_EQ(run.bars.size(), 7U);
    for (std::size_t i = 0; i < run.bars.size(); ++i) {
        const double centre = 7.0 + 8.0 * static_cast<double>(i);
        EXPECT_NEAR(run.bars[i].first[0], centre, 1e-9) << i;
        // The centre lies on the groove floor, 1 below the bar's own line.
        EXPECT_NEAR(run.bars[i].first[1], slope * centre + kBarIntercept - 1.0, 1e-3) << i;
        EXPECT_NEAR(run.bars[i].second, 2.0, 1e-9) << i;
    }
    // Along the tilted line the grooves are 2.03 wide: not wider than half of 4.2.
    EXPECT_TRUE(GrooveExecuteBar(bar, 4.2).bars.empty());
    // The caller's profile is not touched.
    EXPECT_EQ(bar.profile_data_z32, before.profile_data_z32);
    EXPECT_EQ(bar.profile_data_x32, before.profile_data_x32);
}

TEST(GrooveBarSearch, NoLineLeavesTheOutputsUntouched) {
    struct Case {
        const char* name;
        scan::ProfileData profile;
    };
    // Codes of 31000 leave no measured point, four equal x values give a slope of 0 / 0, and a
    // single point is below the minimum of two.
    scan::ProfileData outOfRange = GrooveTiltedBar(false);
    std::fill(outOfRange.profile_data_z.begin(), outOfRange.profile_data_z.end(), std::int16_t{31000});
    scan::ProfileData vertical = testing::PointProfile({3.0, 3.0, 3.0, 3.0}, {0.0, 1.0, 2.0, 3.0});
    scan::ProfileData single = testing::PointProfile({3.0}, {1.0});
    const Case cases[] = {{"codes beyond 30000", outOfRange}, {"vertical", vertical}, {"one point", single}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start with recognisable values and fitted starts as true, so the checks show
        // that fitted is written and the rest is not.
        double angle = 9.0;
        double xOffset = 9.0;
        double zOffset = 9.0;
        Groove::BarList bars;
        bool fitted = true;
        Groove::executeBar(c.profile, 4.0, angle, xOffset, zOffset, bars, fitted);
        EXPECT_FALSE(fitted);
        EXPECT_EQ(angle, 9.0);
        EXPECT_EQ(xOffset, 9.0);
        EXPECT_EQ(zOffset, 9.0);
        EXPECT_TRUE(bars.empty());
    }
}

TEST(GrooveBarSearch, LevelBarWithoutGridStepIsLevelledWithoutBars) {
    // The step of 0.0004 is refused as a grid pitch, but the line z = x + 2 can still be fitted.
    auto profile = testing::UniformProfile(0.0, 0.0004, 50, [](double x) { return x + 2.0; });
    double angle = 0.0;
    double xOffset = 0.0;
    double zOffset = 0.0;
    Groove::BarList bars;
    bool fitted = false;
    Groove::executeBar(profile, 4.0, angle, xOffset, zOffset, bars, fitted);
    ASSERT_TRUE(fitted);
    // Slope 1 gives -45 degrees and intercept 2 gives about -1.414 for both offsets: the levelling
    // is finished before the step is checked.
    EXPECT_NEAR(angle, -45.0, 1e-9);
    EXPECT_NEAR(xOffset, -2.0 * std::sin(M_PI / 4.0), 1e-9);
    EXPECT_NEAR(zOffset, -2.0 * std::cos(M_PI / 4.0), 1e-9);
    EXPECT_TRUE(bars.empty());
}

}  // namespace
}  // namespace Quorvane::tools
