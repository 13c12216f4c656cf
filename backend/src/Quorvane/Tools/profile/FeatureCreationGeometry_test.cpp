/*
 * Runs CreateFeatures and EquationLine on small shapes whose results can be worked out by hand.
 * The builders below turn plain numbers into references with good states, and each test passes
 * them through CreateFeatures with settings and a fixed range. The main table covers the outputs
 * of the modes, their limits and the placeholder that stands in after a failure. The later tests
 * cover what the table has no column for: the radius for the display, lines without slope and the
 * equation line. No state is shared between tests apart from the constant range.
 */
#include "Quorvane/Tools/profile/FeatureCreationGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Quorvane::tools::feature_creation {
namespace {

// The centre is X 0, Z 10. Because the two differ, a placeholder at (0, 10) can be told from a
// result measured at (0, 0).
const MeasuringRange kRange{-10.0, 10.0, 0.0, 20.0};

Point P(double x, double z) {
    return {{x, true}, {z, true}};
}
Line L(double k, double b) {
    return {true, {k, true}, {b, true}};
}
// The x goes into b with a good state, yet has_slope is false, so b must not be taken as a
// position. Vertical(3) with z = 2 x + 1 is expected to cross at (0, 1), on the centre of the X
// range, and not at (3, 7).
Line Vertical(double x) {
    return {false, {}, {x, true}};
}
Circle C(double cx, double cz, double r) {
    return {{cx, true}, {cz, true}, {r, true}};
}

// One table row. A measured row must list all five expected values because the loop indexes them
// without a bounds check; a failing row leaves the list empty.
struct Case {
    std::string name;
    std::uint8_t mode;
    References references;
    std::uint8_t direction;
    bool measured;
    // X, Z, X Angle, Y Angle, Z Angle
    std::vector<double> expected;
};

// Slots that are not set stay absent, so a mode sees only the kinds of reference its row names.
References Points(Point p1, Point p2) {
    References r;
    r.point1 = p1, r.point2 = p2;
    return r;
}
// Used by the circle rows. Three collinear points, two coincident ones, or a pair sharing an x or
// a z, as in (1, 0), (-1, 0), (0, 1), are expected to measure nothing.
References Points(Point p1, Point p2, Point p3) {
    References r = Points(p1, p2);
    r.point3 = p3;
    return r;
}
// The point takes slot 1 and the line slot 2, the arrangement the perpendicular and parallel modes
// read.
References PointAndLine(Point p1, Line l2) {
    References r;
    r.point1 = p1, r.line2 = l2;
    return r;
}
// For z = x and the unit circle the crossings are (s, s) and (-s, -s), with s about 0.7071. Upper
// picks the first, Lower the second and Middle their midpoint (0, 0). For a tangent all three
// directions give the same point.
References LineAndCircle(Line l1, Circle c2) {
    References r;
    r.line1 = l1, r.circle2 = c2;
    return r;
}
References Lines(Line l1, Line l2) {
    References r;
    r.line1 = l1, r.line2 = l2;
    return r;
}
References OneLine(Line l1) {
    References r;
    r.line1 = l1;
    return r;
}

// Angles depend on the order of the points as well as on the slope: from (0, 0) to (-1, 1) the Y
// Angle is 135 and the Z Angle 180, while to (1, 1) they are 45 and 0. The position for two points
// is their midpoint, here (-0.5, 0.5) and (0.5, 0.5).
TEST(FeatureCreationGeometryTest, ModesGiveTheirPointsAndAngles) {
    const double s = std::sqrt(0.5);
    Line failedLine = L(1.0, 0.0);
    // Only the state fails; the number 1 stays in k. This separates the modes that use the number
    // regardless, such as the crossing at (2, 2), from the line only mode, which must refuse it.
    failedLine.k.good = false;
    // clang-format off
    const std::vector<Case> cases = {
        {"two points backwards", LineFromTwoPoints, Points(P(0, 0), P(-1, 0)), 0, true, {-0.5, 0, 0, -180, 180}},
        {"two points back and up", LineFromTwoPoints, Points(P(0, 0), P(-1, 1)), 0, true, {-0.5, 0.5, 90, 135, 180}},
        {"two points rising", LineFromTwoPoints, Points(P(0, 0), P(1, 1)), 0, true, {0.5, 0.5, 90, 45, 0}},
        {"two points one above the other", LineFromTwoPoints, Points(P(2, 0), P(2, 4)), 0, true, {2, 2, 0, 0, 0}},
        {"point above rising line", PerpendicularLineFromPointAndLine, PointAndLine(P(0, 5), L(1, 0)), 0, true, {0, 5, -90, -45, 0}},
        {"point below rising line", PerpendicularLineFromPointAndLine, PointAndLine(P(0, -5), L(1, 0)), 0, true, {0, -5, 90, 135, 180}},
        // The referenced line's numbers are used whatever their state.
        {"perpendicular on failed line", PerpendicularLineFromPointAndLine, PointAndLine(P(0, 5), failedLine), 0, true, {0, 5, -90, -45, 0}},
        {"perpendicular to vertical line", PerpendicularLineFromPointAndLine, PointAndLine(P(2, 5), Vertical(3)), 0, true, {2, 5, 90, 0, 0}},
        {"parallel to flat line", ParallelLineFromPointAndLine, PointAndLine(P(1, 2), L(0, 7)), 0, true, {1, 2, 0, 0, 0}},
        {"parallel to vertical line", ParallelLineFromPointAndLine, PointAndLine(P(1, 2), Vertical(3)), 0, true, {1, 2, 90, 90, 0}},
        {"circle through three points", CircleFromPoints, Points(P(1, 0), P(0, 1), P(-0.6, -0.8)), 0, true, {0, 0, 0, 0, 0}},
        {"wide circle", CircleFromPoints, Points(P(3, 2), P(1, 4), P(-1, -3)), 0, true, {-0.3889, 0.6111, 0, 0, 0}},
        {"circle with two equal z", CircleFromPoints, Points(P(1, 0), P(-1, 0), P(0, 1)), 0, false, {}},
        {"circle with two equal x", CircleFromPoints, Points(P(0, -1), P(0, 1), P(1, 0)), 0, false, {}},
        {"collinear points", CircleFromPoints, Points(P(0, 0), P(1, 1), P(2, 2)), 0, false, {}},
        {"coincident points", CircleFromPoints, Points(P(1, 1), P(1, 1), P(2, 5)), 0, false, {}},
        {"tangent upper", PointFromLineAndCircle, LineAndCircle(L(0, 1), C(0, 0, 1)), Upper, true, {0, 1, 0, 0, 0}},
        {"tangent middle", PointFromLineAndCircle, LineAndCircle(L(0, 1), C(0, 0, 1)), Middle, true, {0, 1, 0, 0, 0}},
        {"tangent lower", PointFromLineAndCircle, LineAndCircle(L(0, 1), C(0, 0, 1)), Lower, true, {0, 1, 0, 0, 0}},
        {"line misses circle", PointFromLineAndCircle, LineAndCircle(L(0, 1.01), C(0, 0, 1)), Upper, false, {}},
        {"diagonal upper", PointFromLineAndCircle, LineAndCircle(L(1, 0), C(0, 0, 1)), Upper, true, {s, s, 0, 0, 0}},
        {"diagonal lower", PointFromLineAndCircle, LineAndCircle(L(1, 0), C(0, 0, 1)), Lower, true, {-s, -s, 0, 0, 0}},
        {"diagonal middle", PointFromLineAndCircle, LineAndCircle(L(1, 0), C(0, 0, 1)), Middle, true, {0, 0, 0, 0, 0}},
        // A line without slope stands at the centre of the X range (0 here).
        {"vertical tangent", PointFromLineAndCircle, LineAndCircle(Vertical(7), C(1, 0, 1)), Upper, true, {0, 0, 0, 0, 0}},
        {"vertical tangent lower", PointFromLineAndCircle, LineAndCircle(Vertical(7), C(1, 0, 1)), Lower, true, {0, 0, 0, 0, 0}},
        {"vertical misses circle", PointFromLineAndCircle, LineAndCircle(Vertical(0), C(1.5, 0, 1)), Upper, false, {}},
        {"vertical through centre", PointFromLineAndCircle, LineAndCircle(Vertical(0), C(0, 3, 2)), Lower, true, {0, 1, 0, 0, 0}},
        {"slopes 0.001 apart", PointFromLineAndLine, Lines(L(0.001, 1), L(0, 0)), 0, false, {}},
        {"slopes 0.0011 apart", PointFromLineAndLine, Lines(L(0.0011, 1.1), L(0, 0)), 0, true, {-1000, 0, 0, 0, 0}},
        {"crossing lines", PointFromLineAndLine, Lines(L(1, 0), L(-1, 4)), 0, true, {2, 2, 0, 0, 0}},
        {"vertical and sloped", PointFromLineAndLine, Lines(Vertical(3), L(2, 1)), 0, true, {0, 1, 0, 0, 0}},
        {"sloped and vertical", PointFromLineAndLine, Lines(L(2, 1), Vertical(3)), 0, true, {0, 1, 0, 0, 0}},
        {"two vertical lines", PointFromLineAndLine, Lines(Vertical(3), Vertical(4)), 0, true, {0, 0, 0, 0, 0}},
        {"failed upstream line", PointFromLineAndLine, Lines(failedLine, L(-1, 4)), 0, true, {2, 2, 0, 0, 0}},
        {"vertical line without numbers", PointFromLineAndLine, Lines(Line{false, {}, {}}, L(-1, 4)), 0, true, {0, 4, 0, 0, 0}},
        {"point", PointOnly, Points(P(1.5, -2), P(0, 0)), 0, true, {1.5, -2, 0, 0, 0}},
        {"flat line", LineOnly, OneLine(L(0, 3)), 0, true, {0, 3, -90, 0, 0}},
        {"rising line", LineOnly, OneLine(L(1, 3)), 0, true, {0, 3, 90, 45, 0}},
        {"line with failed k", LineOnly, OneLine(failedLine), 0, false, {}},
        {"mode out of range", 9, Points(P(1, 1), P(2, 2)), 0, false, {}},
        {"empty slots", LineFromTwoPoints, References{}, 0, false, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.mode = c.mode;
        settings.direction = c.direction;
        const Outcome outcome = CreateFeatures(c.references, settings, kRange);
        ASSERT_EQ(outcome.measured, c.measured);
        if (!c.measured) {
            for (double value : outcome.outputs) {
                // NaN is not equal to itself, so an equality check could not pass here.
                EXPECT_TRUE(std::isnan(value));
            }
            EXPECT_TRUE(std::isnan(outcome.result_angles[0]));
            // Modes 4 and 5 write NaN; the others keep the outputs' values.
            EXPECT_EQ(outcome.keep_output_values,
                      c.mode != PointFromLineAndCircle && c.mode != PointFromLineAndLine);
            // The placeholder: the centre of the range and a line without slope.
            EXPECT_TRUE(outcome.point.x.good && outcome.point.z.good);
            EXPECT_EQ(outcome.point.x.value, 0.0);
            EXPECT_EQ(outcome.point.z.value, 10.0);
            // All three must be false: a placeholder line has neither a slope nor a good number.
            EXPECT_FALSE(outcome.line.has_slope || outcome.line.k.good || outcome.line.b.good);
            EXPECT_TRUE(outcome.circle.center_x.good && outcome.circle.radius.good);
            EXPECT_EQ(outcome.circle.center_z.value, 10.0);
            EXPECT_EQ(outcome.circle.radius.value, 1.0);
            // The expected list is empty for a failing row, so the comparisons below would read
            // past its end.
            continue;
        }
        const double got[5] = {outcome.outputs[X], outcome.outputs[Z], outcome.outputs[XAngle],
                               outcome.outputs[YAngle], outcome.outputs[ZAngle]};
        for (int i = 0; i < 5; ++i) {
            // The table holds values rounded to four places, for example -0.3889 for the wide
            // circle's centre at -7/18, hence the tolerance.
            EXPECT_NEAR(got[i], c.expected[static_cast<std::size_t>(i)], 1e-4) << "value " << i;
        }
        // Y has no column in the table; it is 0 for every measured row.
        EXPECT_EQ(outcome.outputs[Y], 0.0);
        EXPECT_TRUE(outcome.point.x.good && outcome.point.z.good);
        // Only X is compared. With two vertical lines the outputs give Z 0 while the point feature
        // stands at the placeholder's Z 10, so the same check on Z would fail for that row.
        EXPECT_EQ(outcome.point.x.value, outcome.outputs[X]);
    }
}

// Covers the two radii an outcome carries, the circle feature's own and the one for the display,
// and the lines and angles that go with these modes.
TEST(FeatureCreationGeometryTest, CircleRadiusAndLinesOfTheModes) {
    Settings settings;
    settings.mode = CircleFromPoints;
    // A shift far from the points must not change the fit.
    settings.shift_x = 40.0;
    settings.shift_z = -25.0;
    // The centre is equally far from all three points: x = -7/18 and z = 11/18, which gives a
    // radius of about 3.6625. The expected radius is the same as without a shift.
    Outcome outcome = CreateFeatures(Points(P(3, 2), P(1, 4), P(-1, -3)), settings, kRange);
    ASSERT_TRUE(outcome.measured);
    EXPECT_NEAR(outcome.circle.radius.value, 3.6625, 1e-4);
    EXPECT_TRUE(outcome.write_circle_radius);
    EXPECT_NEAR(outcome.circle_radius, 3.6625, 1e-4);
    // The circle mode yields a flat line with slope 0, which differs from the placeholder line
    // without slope.
    EXPECT_TRUE(outcome.line.has_slope);
    EXPECT_EQ(outcome.line.k.value, 0.0);

    // Starts from defaults again so that the shifts above do not reach the next mode.
    settings = Settings{};
    settings.mode = PointFromLineAndCircle;
    outcome = CreateFeatures(LineAndCircle(L(0, 1), C(0, 0, 2.5)), settings, kRange);
    EXPECT_EQ(outcome.circle_radius, 2.5) << "the display draws the referenced radius";
    // The circle feature has radius 1 even in a measured frame; the referenced 2.5 reaches only
    // the display copy.
    EXPECT_EQ(outcome.circle.radius.value, 1.0);
    // The line misses: the features stand at the range's centre, the display
    // still has the referenced radius.
    outcome = CreateFeatures(LineAndCircle(L(0, 9), C(0, 0, 2.5)), settings, kRange);
    ASSERT_FALSE(outcome.measured);
    EXPECT_TRUE(outcome.write_circle_radius);
    EXPECT_EQ(outcome.circle_radius, 2.5);
    EXPECT_TRUE(std::isnan(outcome.outputs[X]));
    EXPECT_FALSE(outcome.keep_output_values);
    EXPECT_EQ(outcome.point.x.value, 0.0);
    EXPECT_EQ(outcome.point.z.value, 10.0);
    EXPECT_FALSE(outcome.line.has_slope);
    Circle noCentre = C(0, 0, 2.5);
    // The radius itself stays good at 2.5. One failed centre coordinate is enough to turn the
    // display radius into NaN, and it is still written.
    noCentre.center_x.good = false;
    outcome = CreateFeatures(LineAndCircle(L(0, 1), noCentre), settings, kRange);
    EXPECT_TRUE(outcome.write_circle_radius);
    EXPECT_TRUE(std::isnan(outcome.circle_radius));

    // Two lines without slope: a good result at (0, 0), features the placeholder.
    settings = Settings{};
    settings.mode = PointFromLineAndLine;
    outcome = CreateFeatures(Lines(Vertical(3), Vertical(4)), settings, kRange);
    ASSERT_TRUE(outcome.measured);
    // The outcome counts as measured, yet the point feature sits at the range's centre and not at
    // the outputs' (0, 0).
    EXPECT_EQ(outcome.point.z.value, 10.0);
    EXPECT_FALSE(outcome.line.has_slope);

    settings = Settings{};
    settings.mode = PointFromLineAndLine;
    outcome = CreateFeatures(Lines(L(1, 0), L(-1, 4)), settings, kRange);
    EXPECT_FALSE(outcome.write_result_angles) << "this mode leaves the shown angles alone";
}

// A resulting line without slope must carry NaN with a failed state in both k and b, whichever
// mode made it and whatever the referenced line held.
TEST(FeatureCreationGeometryTest, LinesWithoutSlopeHoldNoNumber) {
    struct VerticalCase {
        std::string name;
        std::uint8_t mode;
        References references;
    };
    // The last row gives a line without slope good numbers 2 and 3, to show that they are not
    // passed on to the result.
    const std::vector<VerticalCase> cases = {
        {"two points one above the other", LineFromTwoPoints, Points(P(2, 0), P(2, 4))},
        {"perpendicular to flat line", PerpendicularLineFromPointAndLine, PointAndLine(P(-3, 1), L(0, 5))},
        {"parallel to vertical line", ParallelLineFromPointAndLine, PointAndLine(P(4, 1), Vertical(7))},
        {"referenced line without slope", LineOnly, OneLine(Line{false, {2, true}, {3, true}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.mode = c.mode;
        const Outcome outcome = CreateFeatures(c.references, settings, kRange);
        ASSERT_TRUE(outcome.measured);
        EXPECT_FALSE(outcome.line.has_slope);
        EXPECT_FALSE(outcome.line.k.good || outcome.line.b.good);
        // The value is checked besides the state, so code that reads the number without its state
        // also gets NaN.
        EXPECT_TRUE(std::isnan(outcome.line.k.value));
        EXPECT_TRUE(std::isnan(outcome.line.b.value));
    }
    Settings settings;
    settings.mode = LineFromTwoPoints;
    // The display angle and the output differ on purpose for such a pair: NaN in the first, 0 in
    // the second.
    const Outcome upright = CreateFeatures(Points(P(2, 0), P(2, 4)), settings, kRange);
    EXPECT_TRUE(std::isnan(upright.result_angles[1])) << "no direction to show for a vertical pair";
    EXPECT_EQ(upright.outputs[YAngle], 0.0);

    // Mode 7 takes k and b whatever "is exist k" says: z = 3 + 2 x at X 0.
    settings.mode = LineOnly;
    const Outcome line = CreateFeatures(OneLine(Line{false, {2, true}, {3, true}}), settings, kRange);
    EXPECT_EQ(line.outputs[X], 0.0);
    EXPECT_EQ(line.outputs[Z], 3.0);
    // The X Angle is 90, as for any line with a positive slope in the table, although has_slope is
    // false here.
    EXPECT_EQ(line.outputs[XAngle], 90.0);

    // The perpendicular of a line without slope is the horizontal line through the point.
    settings.mode = PerpendicularLineFromPointAndLine;
    const Outcome across = CreateFeatures(PointAndLine(P(2, 5), Vertical(3)), settings, kRange);
    EXPECT_TRUE(across.line.has_slope);
    EXPECT_EQ(across.line.k.value, 0.0);
    EXPECT_EQ(across.line.b.value, 5.0);
}

// With the default a, b and c of 1 the equation x + z + 1 = 0 becomes z = -x - 1, so k and b are
// both -1.
TEST(FeatureCreationGeometryTest, EquationLine) {
    Settings settings;
    settings.auto_line = true;
    // Empty references make the mode fail, which shows that the equation line does not depend on
    // it.
    Outcome outcome = CreateFeatures(References{}, settings, kRange);
    ASSERT_TRUE(outcome.auto_line.has_value()) << "made whether or not the mode succeeds";
    EXPECT_TRUE(outcome.auto_line->has_slope);
    EXPECT_EQ(outcome.auto_line->k.value, -1.0);
    EXPECT_EQ(outcome.auto_line->b.value, -1.0);

    // 2 x - 4 = 0 is the upright line x = 2. Dividing by b = 0 is not possible, so the result has
    // no slope and the position 2 is not kept.
    const Line vertical = EquationLine(2.0, 0.0, -4.0);
    EXPECT_FALSE(vertical.has_slope);
    EXPECT_FALSE(vertical.k.good || vertical.b.good);
    EXPECT_TRUE(std::isnan(vertical.k.value) && std::isnan(vertical.b.value));

    settings.auto_line = false;
    EXPECT_FALSE(CreateFeatures(References{}, settings, kRange).auto_line.has_value());
}

}  // namespace
}  // namespace Quorvane::tools::feature_creation
