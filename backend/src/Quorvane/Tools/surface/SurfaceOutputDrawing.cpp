/*
 * Adds lines, dots and polygons to a primitive batch and binds them to a run-time guid with a pin
 * flag. Lines and polygons have their coordinates checked before anything is added, so a refused
 * shape leaves no half-filled primitive in the batch. AddPoints takes its points as they come,
 * because AddOutlinePoints has already filtered them.
 */
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"

#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>
#include <utility>

namespace Quorvane::tools {

namespace {

// False for NaN as well as for either infinity in any coordinate.
bool IsFinitePoint(const SurfaceOutputDrawing::Point& point) {
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
}

}  // namespace

std::shared_ptr<primitive::Line3DPrimitive> SurfaceOutputDrawing::AddLine(
    primitive::PrimitiveBatch& batch, const Point& start, const Point& end, const Colour& colour,
    std::int32_t width, std::int32_t target, const std::string& guid, bool pin) {
    if (!IsFinitePoint(start) || !IsFinitePoint(end)) {
        return nullptr;
    }
    // The batch may hand back null, which the caller then receives just as for an end that is not
    // finite.
    auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0);
    if (!line) {
        return nullptr;
    }
    line->start_point = start;
    line->end_point = end;
    line->color = colour;
    line->line_width = width;
    // The plain number is cast unchecked, so callers should pass kToolTarget or kOutputTarget.
    line->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
    line->SetTargetRunTimeGuid(guid);
    line->SetPin(pin);
    return line;
}

void SurfaceOutputDrawing::AddDimensionLine(primitive::PrimitiveBatch& batch, const Point& start,
                                            const Point& end, const std::string& guid, bool pin) {
    // A null result means no line was added, so there are no arrows to set.
    if (const auto line =
            AddLine(batch, start, end, CloudToolDrawing::kYellow, 1, kOutputTarget, guid, pin)) {
        line->start_arrow_visible = line->end_arrow_visible = true;
        line->show_distance = false;
    }
}

void SurfaceOutputDrawing::AddPoints(primitive::PrimitiveBatch& batch, std::vector<Point> points,
                                     const Colour& colour, const std::string& guid, bool pin) {
    // No test for an empty list: a set without points is still added.
    auto set = batch.AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0);
    if (!set) {
        return;
    }
    set->color = colour;
    set->show_type = 1;
    set->point_size = 4.0F;
    set->points = std::move(points);
    set->SetTargetRunTimeGuid(guid);
    set->SetPin(pin);
}

void SurfaceOutputDrawing::AddOutline(primitive::PrimitiveBatch& batch,
                                      const std::vector<std::pair<double, double>>& corners,
                                      const Colour& colour, std::int32_t width, std::int32_t target,
                                      const std::string& guid, bool pin) {
    std::vector<Point> points;
    for (const auto& [cornerX, cornerY] : corners) {
        const auto x = static_cast<float>(cornerX), y = static_cast<float>(cornerY);
        // Checked after the conversion to float: 1e39 is finite as a double but beyond the float
        // maximum of about 3.4e38. One such corner drops the whole outline, since skipping it
        // would draw a different shape.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return;
        }
        points.push_back({x, y, 0.0F});
    }
    if (auto polygon =
            batch.AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
        polygon->line_color = colour;
        polygon->line_width = width;
        polygon->is_filled = false;
        polygon->points = std::move(points);
        polygon->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
        polygon->SetTargetRunTimeGuid(guid);
        polygon->SetPin(pin);
    }
}

}  // namespace Quorvane::tools
