#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"

#include "Quorvane/Tools/primitive/PrimitiveBatch.h"
#include "Quorvane/Tools/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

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
    auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0);
    if (!line) {
        return nullptr;
    }
    line->start_point = start;
    line->end_point = end;
    line->color = colour;
    line->line_width = width;
    line->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
    line->SetTargetRunTimeGuid(guid);
    line->SetPin(pin);
    return line;
}

void SurfaceOutputDrawing::AddDimensionLine(primitive::PrimitiveBatch& batch, const Point& start,
                                            const Point& end, const std::string& guid, bool pin) {
    if (const auto line =
            AddLine(batch, start, end, CloudToolDrawing::kYellow, 1, kOutputTarget, guid, pin)) {
        line->start_arrow_visible = line->end_arrow_visible = true;
        line->show_distance = false;
    }
}

}  // namespace Quorvane::tools
