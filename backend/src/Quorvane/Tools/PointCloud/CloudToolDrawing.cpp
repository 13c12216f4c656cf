/*
 * Adds markers, lines, value texts and a tilted plane to a primitive batch for the 3-D tools. Each
 * Add method first refuses coordinates that are not finite, then asks the batch for a primitive
 * and fills it only if one comes back. The functions share no state of their own: colours, targets
 * and GUIDs come from the caller or are fixed here. ReadMeasureArea copies the measure area out of
 * the core settings, and that copy supplies the extent for AddPlane and the default region box.
 */
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

bool IsFinite(const CloudToolDrawing::Point& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
}

}  // namespace

CloudToolDrawing::Point CloudToolDrawing::MeasureArea::Centre() const {
    return {(static_cast<float>(x_from) + static_cast<float>(x_to)) * 0.5F,
            (static_cast<float>(y_from) + static_cast<float>(y_to)) * 0.5F,
            (static_cast<float>(z_from) + static_cast<float>(z_to)) * 0.5F};
}

// The corner sits a quarter of the way along each axis and the size is half the extent. For x from
// -10 to 30 the corner is 0.75 * -10 + 0.25 * 30 = 0 and the size 20, so the box covers 0 to 20.
std::array<double, 7> CloudToolDrawing::MeasureArea::MiddleHalf() const {
    return {0.75 * x_from + 0.25 * x_to,
            0.75 * y_from + 0.25 * y_to,
            0.75 * z_from + 0.25 * z_to,
            (x_to - x_from) / 2.0,
            (y_to - y_from) / 2.0,
            (z_to - z_from) / 2.0,
            0.0};
}

CloudToolDrawing::MeasureArea CloudToolDrawing::ReadMeasureArea() {
    auto& settings = setting::CoreSettingManager::Instance();
    // Held until the six values are copied into the returned area, so the caller needs no lock to
    // use them.
    const auto lock = settings.Lock();
    const auto& area = settings.PointCloudMeasureArea;
    return {area[0], area[1], area[2], area[3], area[4], area[5]};
}

void CloudToolDrawing::AddMarker(primitive::PrimitiveBatch& batch, const Point& position, std::int32_t target,
                                 const std::string& targetGuid, const Colour& colour, bool pin) {
    // Tested before AddPrimitive, so a refused marker leaves no half-filled primitive in the
    // batch.
    if (!IsFinite(position)) {
        return;
    }
    if (auto marker =
            batch.AddPrimitive<primitive::PointMarker3DPrimitive>(primitive::Primitive::PointMarker3D, 0)) {
        marker->color = colour;
        marker->position = position;
        // The caller's number is cast to the enumeration without a range check, so callers must
        // pass one of its values.
        marker->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
        marker->SetTargetRunTimeGuid(targetGuid);
        marker->SetPin(pin);
    }
}

void CloudToolDrawing::AddLine(primitive::PrimitiveBatch& batch, const Point& start, const Point& end,
                               std::int32_t width, std::int32_t target, const std::string& targetGuid,
                               bool pin) {
    // One bad end drops the whole line.
    if (!IsFinite(start) || !IsFinite(end)) {
        return;
    }
    if (auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0)) {
        line->color = kYellow;
        line->start_point = start;
        line->end_point = end;
        line->line_width = width;
        line->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
        line->SetTargetRunTimeGuid(targetGuid);
        line->SetPin(pin);
    }
}

void CloudToolDrawing::AddValueText(primitive::PrimitiveBatch& batch,
                                    const parameter::DoubleValueParameter& output, const std::string& tag,
                                    const Point& position, const std::string& targetGuid, bool pin) {
    if (!IsFinite(position)) {
        return;
    }
    if (auto text = batch.AddPrimitive<primitive::FloatValueTextWithChecked3D>(
            primitive::Primitive::FloatValueWithChecked3D, 0)) {
        text->value_tag = tag;
        text->float_value = std::get<1>(std::get<0>(output.Value()));
        // A validity of 1 or 2 takes precedence over the decision, so IsQualified is asked only
        // for the other states and its answer is stored as a number.
        text->qualitifiled = output.GetValid() == 1 || output.GetValid() == 2
                                 ? primitive::FloatValueTextWithChecked3D::InvalidValue
                                 : static_cast<std::int32_t>(output.IsQualified());
        text->text_center_position = position;
        text->SetTarget(2);
        text->SetTargetRunTimeGuid(targetGuid);
        text->SetPin(pin);
    }
}

// The angles, in degrees, become a normal whose x and y parts are a and b and whose z part is 1 /
// scale. The height at a point is then (d - a x - b y) * scale, with d measured along the normal.
// With x_angle 0, y_angle 45 and distance 0, p is -1, scale 1.414 and a -0.707, so at x = 10 the
// height is 7.07 * 1.414 = 10.
void CloudToolDrawing::AddPlane(primitive::PrimitiveBatch& batch, const PlaneGeometry::Angles& plane,
                                const MeasureArea& area, const std::string& toolGuid, PlaneHeights heights) {
    constexpr double kRadians = 0.017453292519943295;
    const double d = plane.distance;
    const double xTan = std::tan(plane.x_angle * kRadians);
    const double p = -std::tan(plane.y_angle * kRadians) / std::cos(plane.x_angle * kRadians);
    double a = 0.0, b = 0.0, scale = 1.0;
    // Both branches describe the same plane and can differ only in rounding, through the order of
    // the sum and the double reciprocal. Merging them could change the last digits of the drawn
    // heights.
    if (heights == PlaneHeights::Typed) {
        scale = std::sqrt(1.0 + p * p + xTan * xTan);
        a = p / scale;
        b = -xTan / scale;
    } else {
        const double length = std::sqrt(1.0 + xTan * xTan + p * p);
        a = p / length;
        b = -xTan / length;
        scale = 1.0 / (1.0 / length);
    }
    // x and y are narrowed to float before the height is worked out, so the height belongs to the
    // point that is really drawn.
    const auto corner = [&](double x, double y) {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        return Point{fx, fy, static_cast<float>((d - a * fx - b * fy) * scale)};
    };
    // The corners go round the rectangle in order; swapping two neighbours would make the outline
    // cross itself.
    const std::array<Point, 4> corners{corner(area.x_from, area.y_from), corner(area.x_to, area.y_from),
                                       corner(area.x_to, area.y_to), corner(area.x_from, area.y_to)};
    // All four are tested before the polygon is added, so one bad corner drops the plane as a
    // whole.
    for (const Point& point : corners) {
        if (!IsFinite(point)) {
            return;
        }
    }
    if (auto polygon =
            batch.AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
        polygon->points.assign(corners.begin(), corners.end());
        polygon->line_color = {1.0F, 0.0F, 0.0F, 1.0F};
        polygon->line_width = 1;
        polygon->is_filled = true;
        polygon->filled_color = {1.0F, 1.0F, 0.0F, 0.3F};
        polygon->SetTarget(0);
        polygon->SetTargetRunTimeGuid(toolGuid);
    }
}

}  // namespace Quorvane::tools
