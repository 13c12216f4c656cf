/*
 * Draws one straight guide line into a primitive batch, with every property set in a single place
 * so that callers pass only the ends, the target and the flags.
 */
#include "Quorvane/Tools/surface/SurfaceBoundLine.h"

#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <cmath>

namespace Quorvane::tools {

void SurfaceBoundLine::Add(primitive::PrimitiveBatch& batch, const std::array<float, 3>& start,
                           const std::array<float, 3>& end, const std::string& targetGuid, bool pin,
                           bool arrows) {
    // All six coordinates are tested before the batch is touched, so one NaN leaves it without a
    // half-filled line.
    for (const float v : {start[0], start[1], start[2], end[0], end[1], end[2]}) {
        if (!std::isfinite(v)) {
            return;
        }
    }
    if (auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(primitive::Primitive::Line3D, 0)) {
        line->color = {1.0F, 1.0F, 0.0F, 1.0F};
        line->start_point = start;
        line->end_point = end;
        line->line_width = 1;
        line->start_arrow_visible = arrows;
        line->end_arrow_visible = arrows;
        line->show_distance = false;
        line->SetTarget(2);
        line->SetTargetRunTimeGuid(targetGuid);
        line->SetPin(pin);
    }
}

}  // namespace Quorvane::tools
