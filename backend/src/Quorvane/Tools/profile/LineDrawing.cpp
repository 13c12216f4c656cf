/*
 * Turns line equations into segments that span the display range, and forwards primitives to the
 * drawing layer only when their positions are finite. Results without a value are stored as NaN,
 * so callers can pass them on unchecked and the primitive is simply left out. Labels are the
 * exception, as they are added in every case.
 */
#include "Quorvane/Tools/profile/LineDrawing.h"

#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {

// Splitting at |k| = 1 keeps the division away from small slopes: k = 0 takes the first branch.
// With k = 2, c = 1 and Z 0 to 50 the ends are (-0.5, 0) and (24.5, 50). A NaN slope fails the
// comparison, takes the second branch and yields NaN ends, which Line and Dashed drop.
Segment RangeLine(double k, double c, const DisplayRange& range) {
    if (std::fabs(k) < 1.0) {
        return {{range.x_min, c + k * range.x_min}, {range.x_max, c + k * range.x_max}};
    }
    return {{(range.z_min - c) / k, range.z_min}, {(range.z_max - c) / k, range.z_max}};
}

Segment VerticalAt(double x, const DisplayRange& range) {
    return {{x, range.z_min}, {x, range.z_max}};
}

Segment HorizontalAt(double z, const DisplayRange& range) {
    return {{range.x_min, z}, {range.x_max, z}};
}

bool IsFinitePoint(const primitive::Point2d& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]);
}

void SafeDrawing::Line(const Segment& segment, const primitive::Color4f& color, bool startArrow,
                       bool endArrow) {
    if (IsFinitePoint(segment.from) && IsFinitePoint(segment.to)) {
        drawing_.Line(segment.from, segment.to, color, startArrow, endArrow);
    }
}

void SafeDrawing::Dashed(const Segment& segment, const primitive::Color4f& color) {
    if (IsFinitePoint(segment.from) && IsFinitePoint(segment.to)) {
        drawing_.Dashed(segment.from, segment.to, color);
    }
}

void SafeDrawing::Marker(const primitive::Point2d& at, const primitive::Color4f& outline) {
    if (IsFinitePoint(at)) {
        drawing_.Marker(at, outline);
    }
}

void SafeDrawing::Ticks(const primitive::Point2d& at, const primitive::Point2d& direction) {
    if (IsFinitePoint(at)) {
        drawing_.Ticks(at, direction, kResultYellow, kLineTickPixels);
    }
}

void SafeDrawing::Arc(const primitive::Point2d& centre, double fromDegree, double toDegree) {
    if (IsFinitePoint(centre) && std::isfinite(fromDegree) && std::isfinite(toDegree)) {
        drawing_.Arc(centre, kArcPixels, fromDegree, toDegree, kResultYellow);
    }
}

// The label appears even when the value is NaN; only its position is checked, and it moves to the
// centre of the range if not finite.
void SafeDrawing::Label(const char* tag, double value, std::int32_t qualitifiled,
                        const primitive::Point2d& at, const DisplayRange& range) {
    auto text = batch_.AddPrimitive<primitive::FloatValueTextWithChecked>(
        primitive::Primitive::FloatValueWithChecked, target_);
    text->SetTargetRunTimeGuid(guid_);
    text->SetPin(pin_);
    text->value_tag = tag;
    text->float_value = value;
    text->qualitifiled = qualitifiled;
    text->text_center_position = IsFinitePoint(at) ? at : range.Centre();
}

}  // namespace Quorvane::tools
