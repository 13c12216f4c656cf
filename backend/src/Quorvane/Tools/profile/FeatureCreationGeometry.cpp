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

Value Good(double value) { return {value, std::isfinite(value)}; }

bool IsGood(const Value& value) { return value.good && std::isfinite(value.value); }

std::optional<Point> GoodPoint(const std::optional<Point>& point) {
    if (point && IsGood(point->x) && IsGood(point->z)) {
        return point;
    }
    return std::nullopt;
}

// A referenced line as used here: with a slope it needs good k and b;
// without one it stands at the X its b holds, which must be good.
struct UsableLine {
    bool vertical = false;
    double k = 0.0;
    double b = 0.0;
    double ZAt(double x) const { return b + k * x; }
};

std::optional<UsableLine> Usable(const std::optional<Line>& line) {
    if (!line) {
        return std::nullopt;
    }
    if (line->has_slope) {
        if (IsGood(line->k) && IsGood(line->b)) {
            return UsableLine{false, line->k.value, line->b.value};
        }
        return std::nullopt;
    }
    if (IsGood(line->b)) {
        return UsableLine{true, 0.0, line->b.value};
    }
    return std::nullopt;
}

Line SlopedLine(double k, double b) { return {true, Good(k), Good(b)}; }

// A vertical line keeps its X in b; its k holds no number.
Line VerticalLine(double x) { return {false, Value{}, Good(x)}; }

Line HorizontalLine(double z) { return SlopedLine(0.0, z); }

void Succeed(Outcome& outcome, double x, double z, double xAngle, double yAngle, double zAngle) {
    outcome.measured = true;
    const double values[OutputCount] = {x, 0.0, z, xAngle, yAngle, zAngle};
    std::copy(values, values + OutputCount, outcome.outputs);
    outcome.result_angles[0] = xAngle;
    outcome.result_angles[1] = yAngle;
    outcome.result_angles[2] = zAngle;
    outcome.point = {Good(x), Good(z)};
    outcome.line = HorizontalLine(z);
    outcome.circle = {Good(x), Good(z), Good(1.0)};
}

void CreateLineFromTwoPoints(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto p2 = GoodPoint(references.point2);
    if (!p1 || !p2) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value, x2 = p2->x.value, z2 = p2->z.value;
    const double x = (x1 + x2) / 2.0;
    const double z = (z1 + z2) / 2.0;
    if (x2 == x1) {
        Succeed(outcome, x, z, 0.0, 0.0, 0.0);
        std::fill(outcome.result_angles, outcome.result_angles + 3, kNotANumber);
        outcome.line = VerticalLine(x1);
        return;
    }
    const double slope = (z2 - z1) / (x2 - x1);
    const double t = Degrees(std::atan(slope));
    double yAngle = t;
    if (x2 < x1) {
        yAngle = z2 > z1 ? t + 180.0 : t - 180.0;
    }
    const double xAngle = z2 > z1 ? 90.0 : (z2 == z1 ? 0.0 : -90.0);
    const double zAngle = x2 > x1 ? 0.0 : 180.0;
    Succeed(outcome, x, z, xAngle, yAngle, zAngle);
    outcome.line = SlopedLine(slope, z2 - slope * x2);
}

void CreatePerpendicularLine(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto line = Usable(references.line2);
    if (!p1 || !line) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value;
    if (line->vertical) {
        // The perpendicular of a vertical line is the horizontal line
        // through the point.
        Succeed(outcome, x1, z1, 90.0, 0.0, 0.0);
        outcome.line = HorizontalLine(z1);
        return;
    }
    const bool below = z1 < line->ZAt(x1);
    const bool rising = line->k > 0.0;
    const double slopeAngle = Degrees(std::atan(line->k));
    const double yAngle = below ? slopeAngle + 90.0 : slopeAngle - 90.0;
    const double xAngle = below ? 90.0 : -90.0;
    const double zAngle = below == rising ? 180.0 : 0.0;
    Succeed(outcome, x1, z1, xAngle, yAngle, zAngle);
    if (line->k == 0.0) {
        outcome.line = VerticalLine(x1);
    } else {
        const double k = -1.0 / line->k;
        outcome.line = SlopedLine(k, z1 - k * x1);
    }
}

void CreateParallelLine(const References& references, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto line = Usable(references.line2);
    if (!p1 || !line) {
        return;
    }
    const double x1 = p1->x.value, z1 = p1->z.value;
    if (line->vertical) {
        Succeed(outcome, x1, z1, 90.0, 90.0, 0.0);
        outcome.line = VerticalLine(x1);
        return;
    }
    const double xAngle = line->k > 0.0 ? 90.0 : (line->k == 0.0 ? 0.0 : -90.0);
    Succeed(outcome, x1, z1, xAngle, Degrees(std::atan(line->k)), 0.0);
    outcome.line = SlopedLine(line->k, z1 - line->k * x1);
}

// Twice the triangle area against the squared longest side: a scale-free
// test that also refuses coincident points.
bool AreCollinear(const Point& p1, const Point& p2, const Point& p3) {
    const double ux = p2.x.value - p1.x.value, uz = p2.z.value - p1.z.value;
    const double vx = p3.x.value - p1.x.value, vz = p3.z.value - p1.z.value;
    const double wx = p3.x.value - p2.x.value, wz = p3.z.value - p2.z.value;
    const double twiceArea = std::fabs(ux * vz - vx * uz);
    const double longestSquared = std::max({ux * ux + uz * uz, vx * vx + vz * vz, wx * wx + wz * wz});
    return !(twiceArea > kCollinearShare * longestSquared);
}

void CreateCircleFromPoints(const References& references, const Settings& settings, Outcome& outcome) {
    const auto p1 = GoodPoint(references.point1);
    const auto p2 = GoodPoint(references.point2);
    const auto p3 = GoodPoint(references.point3);
    if (!p1 || !p2 || !p3 || AreCollinear(*p1, *p2, *p3)) {
        return;
    }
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
    const double n = 3.0;
    const double e = n * (suuu + suvv) - (suu + svv) * su;
    const double h = n * (svvv + suuv) - (suu + svv) * sv;
    const double cu = n * suu - su * su;
    const double dv = n * suv - su * sv;
    const double gv = n * svv - sv * sv;
    const double a = (dv * h - e * gv) / (cu * gv - dv * dv);
    const double b = (cu * h - dv * e) / (dv * dv - cu * gv);
    const double c = -(a * su + b * sv + suu + svv) / n;
    const double radius = std::sqrt(a * a + b * b - 4.0 * c) / 2.0;
    const double x = x0 - a / 2.0;
    const double z = z0 - b / 2.0;
    if (!std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(z)) {
        return;
    }
    Succeed(outcome, x, z, 0.0, 0.0, 0.0);
    outcome.circle.radius = Good(radius);
    outcome.write_circle_radius = true;
    outcome.circle_radius = radius;
}

void CreatePointFromLineAndCircle(const References& references, const Settings& settings, Outcome& outcome) {
    const auto line = Usable(references.line1);
    const auto& circle = references.circle2;
    if (!line || !circle || !IsGood(circle->center_x) || !IsGood(circle->center_z) || !IsGood(circle->radius)) {
        return;
    }
    const double cx = circle->center_x.value, cz = circle->center_z.value, r = circle->radius.value;
    double upperX, upperZ, lowerX, lowerZ;
    if (line->vertical) {
        const double d = cx - line->b;
        if (r < std::fabs(d)) {
            return;
        }
        const double s = std::sqrt(std::max(0.0, r * r - d * d));
        upperX = lowerX = line->b;
        upperZ = cz + s;
        lowerZ = cz - s;
    } else {
        const double k = line->k, b = line->b;
        if (r < std::fabs(k * cx - cz + b) / std::sqrt(1.0 + k * k)) {
            return;
        }
        const double q = 1.0 + k * k;
        const double p = 2.0 * (cx + k * (cz - b));
        // A touching line leaves a discriminant a rounding below zero.
        const double discriminant = std::max(0.0, p * p - 4.0 * q * ((b - cz) * (b - cz) - r * r + cx * cx));
        const double xp = (p + std::sqrt(discriminant)) / (2.0 * q);
        const double xm = (p - std::sqrt(discriminant)) / (2.0 * q);
        const double zp = b + k * xp, zm = b + k * xm;
        const bool plusIsUpper = zp >= zm;
        upperX = plusIsUpper ? xp : xm, upperZ = plusIsUpper ? zp : zm;
        lowerX = plusIsUpper ? xm : xp, lowerZ = plusIsUpper ? zm : zp;
    }
    double x = (upperX + lowerX) / 2.0, z = (upperZ + lowerZ) / 2.0;
    if (settings.direction == Upper) {
        x = upperX, z = upperZ;
    } else if (settings.direction == Lower) {
        x = lowerX, z = lowerZ;
    }
    Succeed(outcome, x, z, 0.0, 0.0, 0.0);
    outcome.write_circle_radius = true;
    outcome.circle_radius = r;
}

void CreatePointFromLineAndLine(const References& references, Outcome& outcome) {
    const auto first = Usable(references.line1);
    const auto second = Usable(references.line2);
    if (!first || !second || (first->vertical && second->vertical)) {
        return;
    }
    double x, z;
    if (first->vertical) {
        x = first->b, z = second->ZAt(x);
    } else if (second->vertical) {
        x = second->b, z = first->ZAt(x);
    } else {
        if (std::fabs(first->k - second->k) <= kParallelSlopeDifference) {
            return;
        }
        x = (first->b - second->b) / (second->k - first->k);
        z = first->ZAt(x);
    }
    Succeed(outcome, x, z, 0.0, 0.0, 0.0);
    // This mode leaves the shown angles to the frame before.
    outcome.write_result_angles = false;
}

void CreatePoint(const References& references, Outcome& outcome) {
    if (const auto p1 = GoodPoint(references.point1)) {
        Succeed(outcome, p1->x.value, p1->z.value, 0.0, 0.0, 0.0);
    }
}

void CreateLine(const References& references, const MeasuringRange& range, Outcome& outcome) {
    const auto line = Usable(references.line1);
    if (!line) {
        return;
    }
    if (line->vertical) {
        Succeed(outcome, line->b, range.ZCentre(), 90.0, 90.0, 0.0);
        outcome.line = VerticalLine(line->b);
        return;
    }
    const double x = range.XCentre();
    Succeed(outcome, x, line->ZAt(x), line->k > 0.0 ? 90.0 : -90.0, Degrees(std::atan(line->k)), 0.0);
    outcome.line = SlopedLine(line->k, line->b);
}

bool AllFinite(const Outcome& outcome) {
    return std::all_of(outcome.outputs, outcome.outputs + OutputCount, [](double v) { return std::isfinite(v); });
}

}  // namespace

Line EquationLine(double a, double b, double c) {
    if (b != 0.0) {
        return SlopedLine(-a / b, -c / b);
    }
    if (a != 0.0) {
        return VerticalLine(-c / a);
    }
    return Line{};
}

Outcome CreateFeatures(const References& references, const Settings& settings, const MeasuringRange& range) {
    Outcome outcome;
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
            CreatePointFromLineAndCircle(references, settings, outcome);
            break;
        case PointFromLineAndLine:
            CreatePointFromLineAndLine(references, outcome);
            break;
        case PointOnly:
            CreatePoint(references, outcome);
            break;
        case LineOnly:
            CreateLine(references, range, outcome);
            break;
        default:
            break;
    }
    if (!outcome.measured || !AllFinite(outcome)) {
        // Nothing of a failed frame may look like a result.
        const bool writeRadius = outcome.write_circle_radius || settings.mode == PointFromLineAndCircle ||
                                 settings.mode == CircleFromPoints;
        outcome = Outcome{};
        outcome.write_circle_radius = writeRadius;
    }
    if (settings.auto_line) {
        outcome.auto_line = EquationLine(settings.a, settings.b, settings.c);
    }
    return outcome;
}

}  // namespace Quorvane::tools::feature_creation
