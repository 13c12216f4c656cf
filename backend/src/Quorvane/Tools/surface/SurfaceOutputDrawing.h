#pragma once

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // The points of outlines at z 0 as one set of dots bound to the tool;
    // points that are not finite are left out, an empty set is still drawn.
    template <class Outlines>
    static void AddOutlinePoints(primitive::PrimitiveBatch& batch, const Outlines& outlines,
                                 const Colour& colour, const std::string& guid, bool pin) {
        std::vector<Point> points;
        for (const auto& outline : outlines) {
            for (const auto& [x, y] : outline) {
                if (std::isfinite(x) && std::isfinite(y)) {
                    points.push_back({static_cast<float>(x), static_cast<float>(y), 0.0F});
                }
            }
        }
        AddPoints(batch, std::move(points), colour, guid, pin);
    }
    static void AddPoints(primitive::PrimitiveBatch& batch, std::vector<Point> points, const Colour& colour,
                          const std::string& guid, bool pin);
    // An unfilled polygon through the corners at z 0; nothing when a corner
    // is not finite as a float.
    static void AddOutline(primitive::PrimitiveBatch& batch,
                           const std::vector<std::pair<double, double>>& corners, const Colour& colour,
                           std::int32_t width, std::int32_t target, const std::string& guid, bool pin);
};

}  // namespace Quorvane::tools
