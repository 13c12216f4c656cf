/*
 * These tests run IntersectMath on straight synthetic profiles whose slope and intercept are
 * known, so each expected meeting and angle can be worked out by hand. The axis calls finish in
 * one step, while a reference line takes two calls that pass one intersectPamResult between them.
 * They also fix what callers may rely on when no result exists: a false return for a failed fit or
 * a flat line, but a true return with NaN coordinates for parallel lines.
 */
#include "Quorvane/Tools/profile/IntersectMath.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using testing::ListOf;
using testing::UniformProfile;

constexpr double kMathTolerance = 1e-6;

// Samples z = k x + b at 21 points, X -5 to 5 in steps of 0.5, so a fit has to return k and b
// within the tolerance.
FitLine::ProfileList LineOf(double k, double b) {
    return ListOf(UniformProfile(-5.0, 0.5, 21, [=](double x) { return k * x + b; }));
}

TEST(IntersectMathTest, AxisIntersectionsInBothAngleRanges) {
    using Call = bool (IntersectMath::*)(const FitLine::ProfileList&, intersectPamResult&) const;
    struct Case {
        const char* what;
        Call call;
        double k, b;
        int range;
        double x, z, angle;
    };
    // Angles follow from the slope. For slope 0.5 the X axis gives atan(0.5) = 26.565, and the Z
    // axis gives 26.565 - 90 = -63.435. Range 1 adds 180 to a negative angle, so -63.435 becomes
    // 116.565, and leaves a positive one as it is.
    const Case cases[] = {
        {"rising, X axis", &IntersectMath::GetXAxisResult, 1, 1, 0, -1, 0, 45},
        {"rising, X axis, 0-180", &IntersectMath::GetXAxisResult, 1, 1, 1, -1, 0, 45},
        {"falling, X axis", &IntersectMath::GetXAxisResult, -1, 1, 0, 1, 0, -45},
        {"falling, X axis, 0-180", &IntersectMath::GetXAxisResult, -1, 1, 1, 1, 0, 135},
        {"half slope, X axis", &IntersectMath::GetXAxisResult, 0.5, -1, 1, 2, 0, 26.56505117707799},
        {"rising, Z axis", &IntersectMath::GetZAxisResult, 1, 1, 0, 0, 1, -45},
        {"rising, Z axis, 0-180", &IntersectMath::GetZAxisResult, 1, 1, 1, 0, 1, 135},
        {"falling, Z axis", &IntersectMath::GetZAxisResult, -1, 1, 0, 0, 1, 45},
        {"falling, Z axis, 0-180", &IntersectMath::GetZAxisResult, -1, 1, 1, 0, 1, 45},
        {"half slope, Z axis", &IntersectMath::GetZAxisResult, 0.5, -1, 0, 0, -1, -63.43494882292201},
        {"half slope, Z axis, 0-180", &IntersectMath::GetZAxisResult, 0.5, -1, 1, 0, -1, 116.56505117707799},
    };
    for (const Case& c : cases) {
        IntersectMath math;
        math.SetAngle(c.range);
        intersectPamResult record;
        ASSERT_TRUE((math.*c.call)(LineOf(c.k, c.b), record)) << c.what;
        EXPECT_NEAR(record.x, c.x, kMathTolerance) << c.what;
        EXPECT_NEAR(record.z, c.z, kMathTolerance) << c.what;
        EXPECT_NEAR(record.angle, c.angle, kMathTolerance) << c.what;
        EXPECT_NEAR(record.line_slope, c.k, kMathTolerance) << c.what;
        EXPECT_NEAR(record.line_intercept, c.b, kMathTolerance) << c.what;
    }
}

// A slope of 0.0005 is not zero: z = 0.0005 x + 3 would meet the X axis at X -6000. The expected
// false shows that flatness is judged with a margin, for both axes.
TEST(IntersectMathTest, NoAxisIntersectionForFlatLinesAndNoZAxisOneForUprightPoints) {
    IntersectMath math;
    intersectPamResult record;
    EXPECT_FALSE(math.GetXAxisResult(LineOf(0.0005, 3.0), record));
    EXPECT_FALSE(math.GetZAxisResult(LineOf(0.0005, 3.0), record));
    // Upright points: the fit marks them steep; they meet the X axis at their X, never the Z axis.
    scan::ProfileData upright = testing::PointProfile({2, 2, 2, 2}, {0, 1, 2, 3});
    EXPECT_FALSE(math.GetZAxisResult(ListOf(upright), record));
    EXPECT_EQ(record.x, 0.0);
    EXPECT_EQ(record.z, 0.0);
    EXPECT_EQ(record.angle, 0.0);
    ASSERT_TRUE(math.GetXAxisResult(ListOf(upright), record));
    EXPECT_NEAR(record.x, 2.0, kMathTolerance);
    // Fewer than two points: false, the record as it was.
    record.x = 9.0;
    // The 9 differs from a new record's 0 and from the 2 found above, so a reset or a rewrite of x
    // would show.
    EXPECT_FALSE(math.GetLineResult(ListOf(testing::PointProfile({1}, {1})), record));
    EXPECT_EQ(record.x, 9.0);
}

TEST(IntersectMathTest, ReferenceLineIntersections) {
    struct Case {
        const char* what;
        double k1, b1, k2, b2;
        int range;
        double x, z, angle, reference;
    };
    // In the acute case 0.5 x = 2 x + 1 gives x = -2/3 and z = -1/3. The angle is measured minus
    // reference, 26.565 - 63.435 = -36.870, or 143.130 in range 1. The reference's own angle stays
    // the same in both ranges, even at -45.
    const Case cases[] = {
        {"square, -90-90", 1, 0, -1, 2, 0, 1, 1, 90, -45},
        {"square, 0-180", 1, 0, -1, 2, 1, 1, 1, 90, -45},
        {"acute", 0.5, 0, 2, 1, 0, -2.0 / 3.0, -1.0 / 3.0, -36.86989764584402, 63.43494882292201},
        {"acute, 0-180", 0.5, 0, 2, 1, 1, -2.0 / 3.0, -1.0 / 3.0, 143.13010235415598, 63.43494882292201},
    };
    for (const Case& c : cases) {
        IntersectMath measured;
        IntersectMath reference;
        measured.SetAngle(c.range);
        reference.SetAngle(c.range);
        intersectPamResult record;
        // The two objects share nothing but the record, so the measured line must be written to it
        // before GetLineResultRef can meet it.
        ASSERT_TRUE(measured.GetLineResult(LineOf(c.k1, c.b1), record)) << c.what;
        ASSERT_TRUE(reference.GetLineResultRef(LineOf(c.k2, c.b2), record)) << c.what;
        EXPECT_NEAR(record.x, c.x, kMathTolerance) << c.what;
        EXPECT_NEAR(record.z, c.z, kMathTolerance) << c.what;
        EXPECT_NEAR(record.angle, c.angle, kMathTolerance) << c.what;
        EXPECT_NEAR(record.ref_line_angle, c.reference, kMathTolerance) << c.what;
        EXPECT_NEAR(record.ref_line_slope, c.k2, kMathTolerance) << c.what;
    }
}

TEST(IntersectMathTest, ParallelLinesMeetNowhereAndAnUnknownRangeLeavesTheAngle) {
    IntersectMath measured;
    IntersectMath reference;
    intersectPamResult record;
    ASSERT_TRUE(measured.GetLineResult(LineOf(0.5, 0.0), record));
    // Parallel lines still count as success, so a caller has to test the coordinates for NaN and
    // can't rely on the return value.
    ASSERT_TRUE(reference.GetLineResultRef(LineOf(0.5, 3.0), record));
    EXPECT_TRUE(std::isnan(record.x));
    EXPECT_TRUE(std::isnan(record.z));
    EXPECT_EQ(record.angle, 0.0);
    EXPECT_EQ(record.ref_line_angle, 0.0);

    IntersectMath other;
    // Ranges 0 and 1 would both give 45 for this line. With range 2 the meeting is still computed
    // and only the angle keeps its initial 0.
    other.SetAngle(2);
    intersectPamResult untouched;
    ASSERT_TRUE(other.GetXAxisResult(LineOf(1.0, 1.0), untouched));
    EXPECT_NEAR(untouched.x, -1.0, kMathTolerance);
    EXPECT_EQ(untouched.angle, 0.0);
}

}  // namespace
}  // namespace Quorvane::tools
