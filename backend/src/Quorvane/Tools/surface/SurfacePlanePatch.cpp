/*
 * Solves a plane equation for the height at the four corners of a measure area and adds the
 * resulting quad to the batch as one translucent polygon bound to the given tool.
 */
#include "Quorvane/Tools/surface/SurfacePlanePatch.h"

#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <array>
#include <cmath>
#include <vector>

namespace Quorvane::tools {

void SurfacePlanePatch::Add(primitive::PrimitiveBatch& batch, double a, double b, double c, double d,
                            const CloudToolDrawing::MeasureArea& area, std::int32_t target,
                            const std::string& targetGuid, bool pin) {
    const auto xmin = static_cast<float>(area.x_from), xmax = static_cast<float>(area.x_to);
    const auto ymin = static_cast<float>(area.y_from), ymax = static_cast<float>(area.y_to);
    std::vector<primitive::Point3f> points;
    for (const auto& [x, y] :
         std::array<std::array<float, 2>, 4>{{{xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}}}) {
        // Plane a = -0.1, b = 0, c = 1, d = -2 at x = 10 gives z = (2 + 1) / 1 = 3. A vertical
        // plane has c = 0, and the division then yields infinity or NaN.
        const auto z = static_cast<float>((-d - a * x - b * y) / c);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            // Leaving before AddPrimitive keeps the batch untouched, so no polygon with missing
            // corners is drawn.
            return;
        }
        points.push_back({x, y, z});
    }
    if (auto polygon =
            batch.AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
        polygon->line_color = {1.0F, 0.0F, 0.0F, 1.0F};
        polygon->line_width = 1;
        polygon->is_filled = true;
        polygon->filled_color = {1.0F, 1.0F, 0.0F, 0.3F};
        polygon->points = std::move(points);
        polygon->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(target));
        polygon->SetTargetRunTimeGuid(targetGuid);
        polygon->SetPin(pin);
    }
}

}  // namespace Quorvane::tools
