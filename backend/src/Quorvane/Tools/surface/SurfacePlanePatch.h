#pragma once

// What the plane and flatness tools draw alike: a fitted plane as a filled
// patch over the point-cloud measure area.

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"

#include <cstdint>
#include <string>

namespace Quorvane::tools {

class SurfacePlanePatch {
public:
    // The plane a x + b y + c z + d = 0 over the area's corners, red edged
    // and yellow filled; nothing for a corner that is not finite.
    static void Add(primitive::PrimitiveBatch& batch, double a, double b, double c, double d,
                    const CloudToolDrawing::MeasureArea& area, std::int32_t target,
                    const std::string& targetGuid, bool pin);
};

}  // namespace Quorvane::tools
