/*
 * Computes the six output values and the point, line and circle features of one frame from
 * referenced points, lines and circles in the X/Z plane. CreateFeatures first writes a
 * placeholder, and the function for the mode then either returns early, which leaves it in place,
 * or calls Succeed and in most cases ResultFeatures. ResultFeatures reads the outputs that Succeed
 * has stored, so that order is fixed, and a mode that needs another line or radius overwrites it
 * afterwards. At the end a result with a non-finite output is turned back into a failure, and the
 * auto line is added whether or not the frame was measured. All results travel in the Outcome, and
 * no state is kept between calls.
 */
#include "Quorvane/Tools/profile/FeatureCreationGeometry.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools::feature_creation {
namespace {

// Three points closer to a line than this share of their longest side
// (twice the triangle area against the squared side) give no circle.
constexpr double kCollinearShare = 1e-9;
// Lines whose slopes differ by no more than this are taken as parallel.
constexpr double kParallelSlopeDifference = 0.001;

// Keeps the number even when it is infinite or NaN, and only marks it as not good.
Value Good(double value) {
    return {value, std::isfinite(value)};
}

// Checks the number again, because a referenced value may be flagged good and still hold a NaN.
bool IsGood(const Value& value) {
    return value.good && std::isfinite(value.value);
}

// One bad coordinate drops the whole point, so callers need a single test before reading both
// numbers.
std::optional<Point> GoodPoint(const std::optional<Point>& point) {
    if (point && IsGood(point->x) && IsGood(point->z)) {
        return point;
    }
    return std::nullopt;
}

// The line is z = k x + b. It counts as having a slope even if k or b turns out not to be good.
Line SlopedLine(double k, double b) {
    return {true, Good(k), Good(b)};
}

// No slope: k and b hold no number and are not good.
Line LineWithoutSlope() {
    return Line{};
}

Line HorizontalLine(double z) {
    return SlopedLine(0.0, z);
}

// What every mode's features fall back to when its condition fails.
void WritePlaceholder(const MeasuringRange& range, Outcome& outcome) {
    outcome.point = {Good(range.XCentre()), Good(range.ZCentre())};
    outcome.point_from_outputs = false;
    outcome.line = LineWithoutSlope();
    outcome.circle = {Good(range.XCentre()), Good(range.ZCentre()), Good(1.0)};
}

// Marks the frame as measured and stores the outputs in the order X, zero, Z, then the three
// angles. It does not look for NaN; CreateFeatures does that once for all modes at the end.
void Succeed(Outcome& outcome, double x, double z, double xAngle, double yAngle, double zAngle) {
    outcome.measured = true;
    const double values[OutputCount] = {x, 0.0, z, xAngle, yAngle, zAngle};
    std::copy(values, values + OutputCount, outcome.outputs);
    outcome.result_angles[0] = xAngle;
    outcome.result_angles[1] = yAngle;
    outcome.result_angles[2] = zAngle;
}

// The usual features of a measured frame: the point from the outputs, the
// horizontal line through it and a circle of radius 1 about it.
void ResultFeatures(Outcome& outcome) {
    outcome.point = {Good(outcome.outputs[X]), Good(outcome.outputs[Z])};
    outcome.point_from_outputs = true;
    outcome.line = HorizontalLine(outcome.outputs[Z]);
    outcome.circle = {Good(outcome.outputs[X]), Good(outcome.outputs[Z]), Good(1.0)};
}

void CreateLineFromTwoPoints(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto p2 = GoodPoint(references.point2);
    if (!p1 || !p2) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value, x2 = p2->x.value, z2 = p2->z.value;
    // The position reported for two points is their midpoint: (0, 0) and (2, 1) give (1, 0.5).
    const double x = (x1 + x2) / 2.0;
    const double z = (z1 + z2) / 2.0;
    // The exact comparison keeps the division below from a zero divisor. Coincident points take
    // this branch too and count as measured.
    if (x2 == x1) {
        Succeed(outcome, x, z, 0.0, 0.0, 0.0);
        // Must come after Succeed, which has just written zeros there. The outputs report angles
        // of 0 while the shown angles have no number.
        std::fill(outcome.result_angles, outcome.result_angles + 3, kNotANumber);
        ResultFeatures(outcome);
        outcome.line = LineWithoutSlope();
        return;
    }
    const double slope = (z2 - z1) / (x2 - x1);
    const double t = Degrees(std::atan(slope));
    double yAngle = t;
    // The arctangent covers only -90 to 90 degrees, so a second point to the left needs half a
    // turn more. From (0, 0) to (-1, 1) the slope gives -45, and adding 180 makes it 135.
    if (x2 < x1) {
        yAngle = z2 > z1 ? t + 180.0 : t - 180.0;
    }
    const double xAngle = z2 > z1 ? 90.0 : (z2 == z1 ? 0.0 : -90.0);
    const double zAngle = x2 > x1 ? 0.0 : 180.0;
    Succeed(outcome, x, z, xAngle, yAngle, zAngle);
    ResultFeatures(outcome);
    // The intercept follows from the second point: 1 - 0.5 * 2 = 0 for the example above.
    outcome.line = SlopedLine(slope, z2 - slope * x2);
}

// Modes 1 and 2 read the referenced line's stored numbers whatever their
// state; a line without slope stands at the centre of the range.
void CreatePerpendicularLine(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto& line = references.line2;
    if (!p1 || !line) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value;
    // An unmeasured k may be NaN here. For a line with slope it reaches the angle about Y, and
    // CreateFeatures then rejects the result.
    const double k2 = line->k.value, b2 = line->b.value;
    // Height of the referenced line at the X of the point, which decides on which side the point
    // lies.
    const double zl = b2 + k2 * x1;
    // A comparison with NaN is false, so a missing height is counted as below explicitly. A point
    // exactly on the line counts as above.
    const bool below = z1 < zl || std::isnan(zl);
    const bool rising = k2 > 0.0;
    const double slopeAngle = Degrees(std::atan(k2));
    // The angle points from the point towards the line. With k = 0 it is 90 degrees for a point
    // below and -90 for one above.
    const double yAngle = !line->has_slope ? 0.0 : (below ? slopeAngle + 90.0 : slopeAngle - 90.0);
    const double xAngle = below ? 90.0 : -90.0;
    // For z = 0.5 x and the point (1, 1) the line is at 0.5, so the point is above a rising line
    // and the angle is 0. Above a falling or level line it is 180.
    const double zAngle = below == rising ? 180.0 : 0.0;
    Succeed(outcome, x1, z1, xAngle, yAngle, zAngle);
    ResultFeatures(outcome);
    if (!line->has_slope) {
        outcome.line = HorizontalLine(z1);
    } else if (k2 == 0.0) {
        // Handled apart because -1 / 0 gives no usable slope: the perpendicular of a level line is
        // upright.
        outcome.line = LineWithoutSlope();
    } else {
        // For k2 = 0.5 through (1, 1) this gives k = -2 and an intercept of 3.
        const double k = -1.0 / k2;
        outcome.line = SlopedLine(k, z1 - k * x1);
    }
}

void CreateParallelLine(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto& line = references.line2;
    if (!p1 || !line) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value;
    const double k2 = line->k.value;
    // Without slope the stored k is not used, so the frame is measured even if k has no number.
    if (!line->has_slope) {
        Succeed(outcome, x1, z1, 90.0, 90.0, 0.0);
        ResultFeatures(outcome);
        outcome.line = LineWithoutSlope();
        return;
    }
    const double xAngle = k2 > 0.0 ? 90.0 : (k2 == 0.0 ? 0.0 : -90.0);
    // A NaN in k2 passes through the arctangent into the outputs and fails the frame at the end.
    // The b of the referenced line is never needed.
    Succeed(outcome, x1, z1, xAngle, Degrees(std::atan(k2)), 0.0);
    ResultFeatures(outcome);
    // Same slope, moved through the point: 1 - 0.5 * 1 = 0.5 for the point (1, 1).
    outcome.line = SlopedLine(k2, z1 - k2 * x1);
}

// Twice the triangle area against the squared longest side: a scale-free
// test that also refuses coincident points.
bool AreCollinear(const Point& p1, const Point& p2, const Point& p3) {
    const double ux = p2.x.value - p1.x.value, uz = p2.z.value - p1.z.value;
    const double vx = p3.x.value - p1.x.value, vz = p3.z.value - p1.z.value;
    const double wx = p3.x.value - p2.x.value, wz = p3.z.value - p2.z.value;
    // For (0, 0), (2, 1) and (1, 2) this is |2 * 2 - 1 * 1| = 3 against a longest squared side of
    // 5, far from collinear.
    const double twiceArea = std::fabs(ux * vz - vx * uz);
    const double longestSquared = std::max({ux * ux + uz * uz, vx * vx + vz * vz, wx * wx + wz * wz});
    // Written as a negated "greater than" so that NaN also counts as collinear. Coincident points
    // give 0 > 0, which is false, and are refused as well.
    return !(twiceArea > kCollinearShare * longestSquared);
}

bool PairwiseDifferent(double a, double b, double c) {
    return a != b && a != c && b != c;
}

void CreateCircleFromPoints(const References& references, const Settings& settings, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto p2 = GoodPoint(references.point2);
    const auto p3 = GoodPoint(references.point3);
    // Two points that share an X or a Z are refused even when all three would define a circle,
    // such as (2, 1) and (1, 1).
    if (!p1 || !p2 || !p3 || !PairwiseDifferent(p1->x.value, p2->x.value, p3->x.value) ||
        !PairwiseDifferent(p1->z.value, p2->z.value, p3->z.value) || AreCollinear(*p1, *p2, *p3)) {
        return;
    }
    // The shift moves the origin for the sums and is added back to the centre below, so it affects
    // rounding but not which circle is meant. A shift without a number counts as zero.
    const double x0 = std::isfinite(settings.shift_x) ? settings.shift_x : 0.0;
    const double z0 = std::isfinite(settings.shift_z) ? settings.shift_z : 0.0;
    // Algebraic least squares u² + v² + A u + B v + C = 0 about the shift.
    double su = 0, sv = 0, suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, suuv = 0;
    for (const Point* point : {&*p1, &*p2, &*p3}) {
        const double u = point->x.value - x0;
        const double v = point->z.value - z0;
        su += u, sv += v, suu += u * u, svv += v * v, suv += u * v;
        suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, suuv += u * u * v;
    }
    // The fit is written for any number of points. With three that are not collinear it passes
    // through each of them.
    const double n = 3.0;
    const double e = n * (suuu + suvv) - (suu + svv) * su;
    const double h = n * (svvv + suuv) - (suu + svv) * sv;
    const double cu = n * suu - su * su;
    const double dv = n * suv - su * sv;
    const double gv = n * svv - sv * sv;
    // The determinant under a and the one under b differ only in sign, and for points that are not
    // collinear it is not zero. The points (0, 0), (2, 1) and (1, 2) give a = b = -5/3 and c = 0,
    // so the centre is (5/6, 5/6) and the radius about 1.18.
    const double a = (dv * h - e * gv) / (cu * gv - dv * dv);
    const double b = (cu * h - dv * e) / (dv * dv - cu * gv);
    const double c = -(a * su + b * sv + suu + svv) / n;
    const double radius = std::sqrt(a * a + b * b - 4.0 * c) / 2.0;
    const double x = x0 - a / 2.0;
    const double z = z0 - b / 2.0;
    // Very large coordinates can overflow in the cubic sums. Returning before Succeed leaves the
    // placeholder in place.
    if (!std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(z)) {
        return;
    }
    Succeed(outcome, x, z, 0.0, 0.0, 0.0);
    ResultFeatures(outcome);
    // ResultFeatures has already put the centre in place with a radius of 1, so only the radius is
    // replaced.
    outcome.circle.radius = Good(radius);
    outcome.write_circle_radius = true;
    outcome.circle_radius = radius;
}

void CreatePointFromLineAndCircle(const References& references, const Settings& settings,
                                  const MeasuringRange& range, Outcome& outcome) {
    // Both flags are set before any test, so they hold for a failed frame too.
    outcome.keep_output_values = false;
    outcome.write_circle_radius = true;
    const auto& line = references.line1;
    const auto& circle = references.circle2;
    // The radius is left out of this condition on purpose of the code below: with a good centre
    // but no good radius there is no measurement, yet the features are still set at the end.
    const bool featureCondition = line && circle && IsGood(circle->center_x) && IsGood(circle->center_z);
    if (featureCondition) {
        // Drawn about the result: a number even when the radius has none.
        outcome.circle_radius = std::isfinite(circle->radius.value) ? circle->radius.value : 0.0;
    }
    if (featureCondition && IsGood(circle->radius)) {
        const double cx = circle->center_x.value, cz = circle->center_z.value, r = circle->radius.value;
        double upperX = 0.0, upperZ = 0.0, lowerX = 0.0, lowerZ = 0.0;
        bool meets = true;
        // A line without slope is taken as upright at the centre of the range, and its k and b are
        // not read. With that centre at X 0, a circle of radius 1 about (0, 10) is met at Z 11 and
        // Z 9.
        if (!line->has_slope) {
            const double xc = range.XCentre();
            const double d = cx - xc;
            // A circle that is just touched counts as met, and both meeting points are then the
            // same.
            meets = !(r < std::fabs(d));
            const double s = std::sqrt(std::max(0.0, r * r - d * d));
            upperX = lowerX = xc;
            upperZ = cz + s;
            lowerZ = cz - s;
        } else {
            const double k = line->k.value, b = line->b.value;
            // Compares the radius with the distance of the centre from the line. A NaN in k or b
            // passes this test, but reaches the outputs and is rejected by CreateFeatures.
            meets = !(r < std::fabs(k * cx - cz + b) / std::sqrt(1.0 + k * k));
            const double q = 1.0 + k * k;
            const double p = 2.0 * (cx + k * (cz - b));
            // A touching line leaves a discriminant a rounding below zero.
            const double discriminant =
                std::max(0.0, p * p - 4.0 * q * ((b - cz) * (b - cz) - r * r + cx * cx));
            // The two roots of the quadratic for X. The line z = x and the unit circle about the
            // origin give q = 2, p = 0 and a discriminant of 8, hence x = ±0.7071.
            const double xp = (p + std::sqrt(discriminant)) / (2.0 * q);
            const double xm = (p - std::sqrt(discriminant)) / (2.0 * q);
            const double zp = b + k * xp, zm = b + k * xm;
            // Upper means the larger Z, whichever root it came from. On a level line both are
            // equal, and the root with the larger X counts as upper.
            const bool plusIsUpper = zp >= zm;
            upperX = plusIsUpper ? xp : xm, upperZ = plusIsUpper ? zp : zm;
            lowerX = plusIsUpper ? xm : xp, lowerZ = plusIsUpper ? zm : zp;
        }
        if (meets) {
            // The middle of the two meeting points is the default, so a direction key that is
            // neither upper nor lower ends here.
            double x = (upperX + lowerX) / 2.0, z = (upperZ + lowerZ) / 2.0;
            if (settings.direction == Upper) {
                x = upperX, z = upperZ;
            } else if (settings.direction == Lower) {
                x = lowerX, z = lowerZ;
            }
            Succeed(outcome, x, z, 0.0, 0.0, 0.0);
        }
    }
    if (!featureCondition) {
        return;  // placeholder
    }
    // The features stand at the range's centre where the outputs have no value.
    const bool xGood = outcome.measured && std::isfinite(outcome.outputs[X]);
    const bool zGood = outcome.measured && std::isfinite(outcome.outputs[Z]);
    const double fx = xGood ? outcome.outputs[X] : range.XCentre();
    const double fz = xGood ? outcome.outputs[Z] : range.ZCentre();
    outcome.point = {Good(fx), Good(fz)};
    outcome.point_from_outputs = false;
    outcome.line = zGood ? HorizontalLine(outcome.outputs[Z]) : LineWithoutSlope();
    outcome.circle = {Good(xGood ? outcome.outputs[X] : range.XCentre()),
                      Good(zGood ? outcome.outputs[Z] : range.ZCentre()), Good(1.0)};
}

void CreatePointFromLineAndLine(const References& references, const MeasuringRange& range, Outcome& outcome) {
    // Set before the early returns, so it also holds when the lines give no point.
    outcome.keep_output_values = false;
    // This mode leaves the shown angles to the frame before.
    outcome.write_result_angles = false;
    const auto& first = references.line1;
    const auto& second = references.line2;
    if (!first || !second) {
        return;
    }
    const double xc = range.XCentre();
    const double k1 = first->k.value, b1 = first->b.value, k2 = second->k.value, b2 = second->b.value;
    // These starting values are the result when neither line has a slope: both stand at the centre
    // of the range, and Z is reported as 0.
    double x = xc, z = 0.0;
    if (first->has_slope && second->has_slope) {
        // The negated comparison also refuses a slope that is NaN. Slopes of 1 and 1.0005 count as
        // parallel and give no point.
        if (!(std::fabs(k1 - k2) > kParallelSlopeDifference)) {
            return;
        }
        // The lines z = x and z = -x + 4 give x = (0 - 4) / (-1 - 1) = 2 and z = 2.
        x = (b1 - b2) / (k2 - k1);
        z = (b1 - b2) * k1 / (k2 - k1) + b1;
    } else if (second->has_slope) {
        // The other line stands upright at the centre of the range, so Z is read from this one at
        // that X.
        z = b2 + k2 * xc;
    } else if (first->has_slope) {
        z = b1 + k1 * xc;
    }
    Succeed(outcome, x, z, 0.0, 0.0, 0.0);
    // With two lines without slope the frame is measured, but the features keep the placeholder.
    if (first->has_slope || second->has_slope) {
        ResultFeatures(outcome);
    }
}

void CreatePoint(const References& references, Outcome& outcome) {
    if (const auto p1 = GoodPoint(references.point1)) {
        Succeed(outcome, p1->x.value, p1->z.value, 0.0, 0.0, 0.0);
        ResultFeatures(outcome);
    }
}

// The referenced line's "is exist k" only decides the created line.
void CreateLine(const References& references, const MeasuringRange& range, Outcome& outcome) {
    const auto& line = references.line1;
    // Stricter than modes 1 and 2: here both numbers must be good, since Z is computed from them.
    if (!line || !IsGood(line->k) || !IsGood(line->b)) {
        return;
    }
    const double k1 = line->k.value, b1 = line->b.value;
    const double x = range.XCentre();
    // A line has no position of its own, so the reported one is its point at the centre X of the
    // range. For z = 0.5 x and a centre at 0 that is (0, 0).
    Succeed(outcome, x, b1 + k1 * x, k1 > 0.0 ? 90.0 : -90.0, Degrees(std::atan(k1)), 0.0);
    ResultFeatures(outcome);
    // Replaces the level line that ResultFeatures has just set.
    outcome.line = line->has_slope ? SlopedLine(k1, b1) : LineWithoutSlope();
}

// Covers the six outputs only; the features carry their own good flags.
bool AllFinite(const Outcome& outcome) {
    return std::all_of(outcome.outputs, outcome.outputs + OutputCount,
                       [](double v) { return std::isfinite(v); });
}

}  // namespace

// Solves a x + b z + c = 0 for z. With 1, 2 and 1 this gives k = -0.5 and b = -0.5. When b is 0
// the line is upright and has no slope.
Line EquationLine(double a, double b, double c) {
    if (b != 0.0) {
        return SlopedLine(-a / b, -c / b);
    }
    return LineWithoutSlope();
}

Outcome CreateFeatures(const References& references, const Settings& settings, const MeasuringRange& range) {
    Outcome outcome;
    // Comes before the switch because the mode functions signal failure simply by returning.
    WritePlaceholder(range, outcome);
    switch (settings.mode) {
        case LineFromTwoPoints:
            CreateLineFromTwoPoints(references, outcome);
            break;
        case PerpendicularLineFromPointAndLine:
            CreatePerpendicularLine(references, outcome);
            break;
        case ParallelLineFromPointAndLine:
            CreateParallelLine(references, outcome);
            break;
        case CircleFromPoints:
            CreateCircleFromPoints(references, settings, outcome);
            break;
        case PointFromLineAndCircle:
            CreatePointFromLineAndCircle(references, settings, range, outcome);
            break;
        case PointFromLineAndLine:
            CreatePointFromLineAndLine(references, range, outcome);
            break;
        case PointOnly:
            CreatePoint(references, outcome);
            break;
        case LineOnly:
            CreateLine(references, range, outcome);
            break;
        // An unknown mode leaves the placeholder and the frame unmeasured.
        default:
            break;
    }
    if (outcome.measured && !AllFinite(outcome)) {
        // A result that is no number is no result.
        const Outcome failed = outcome;
        // Starts from a clean outcome, so that no number of the rejected result is left, and then
        // restores the flags that tell the caller what to write.
        outcome = Outcome{};
        outcome.keep_output_values = failed.keep_output_values;
        outcome.write_result_angles = failed.write_result_angles;
        // The line and circle mode writes a radius on failure too, while the circle from points
        // writes one only for a good result.
        outcome.write_circle_radius = failed.write_circle_radius && settings.mode == PointFromLineAndCircle;
        outcome.circle_radius = failed.circle_radius;
        WritePlaceholder(range, outcome);
    }
    // Has to come after the reset above, which would otherwise discard the auto line.
    if (settings.auto_line) {
        outcome.auto_line = EquationLine(settings.a, settings.b, settings.c);
    }
    return outcome;
}

}  // namespace Quorvane::tools::feature_creation
