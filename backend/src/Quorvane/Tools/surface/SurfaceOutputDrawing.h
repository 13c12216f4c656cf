#pragma once

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::primitive {
class Line3DPrimitive;
class PrimitiveBatch;
}  // namespace Quorvane::primitive

namespace Quorvane::tools {

// Lines of the surface tools' displays, bound to the tool (target 0) or to
// one output (target 2, with that output's pin); nothing, and null, where
// an end is not finite.
class SurfaceOutputDrawing {
public:
    using Point = CloudToolDrawing::Point;
    using Colour = CloudToolDrawing::Colour;
    static constexpr std::int32_t kToolTarget = 0;
    static constexpr std::int32_t kOutputTarget = 2;

    static std::shared_ptr<primitive::Line3DPrimitive> AddLine(primitive::PrimitiveBatch& batch,
                                                               const Point& start, const Point& end,
                                                               const Colour& colour, std::int32_t width,
                                                               std::int32_t target, const std::string& guid,
                                                               bool pin);
    // A dimension line: both arrows, no distance shown.
    static void AddDimensionLine(primitive::PrimitiveBatch& batch, const Point& start, const Point& end,
                                 const std::string& guid, bool pin);
};

}  // namespace Quorvane::tools
