#pragma once

#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class DoubleValueParameter;
}
namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::tools {

class Tool;

// What the 3-D feature tools draw alike: markers, lines, value texts and a
// plane over the point-cloud measure area. Nothing is drawn at a position
// that is not finite.
class CloudToolDrawing {
public:
    using Point = std::array<float, 3>;
    using Colour = std::array<float, 4>;
    static constexpr Colour kYellow{1.0F, 1.0F, 0.0F, 1.0F};

    // The point-cloud measure area of the core settings (their module error
    // when they do not run).
    struct MeasureArea {
        double x_from = 0.0;
        double x_to = 0.0;
        double y_from = 0.0;
        double y_to = 0.0;
        double z_from = 0.0;
        double z_to = 0.0;
        Point Centre() const;
        // The default region box: the middle half of the area on each axis
        // (corner, sizes, no turn).
        std::array<double, 7> MiddleHalf() const;
    };
    static MeasureArea ReadMeasureArea();

    static void AddMarker(primitive::PrimitiveBatch& batch, const Point& position, std::int32_t target,
                          const std::string& targetGuid, const Colour& colour = kYellow, bool pin = false);
    static void AddLine(primitive::PrimitiveBatch& batch, const Point& start, const Point& end,
                        std::int32_t width, std::int32_t target, const std::string& targetGuid,
                        bool pin = false);
    // The output's value with its decision ("qualitifiled" 2 without a
    // valid value), bound to the output.
    static void AddValueText(primitive::PrimitiveBatch& batch, const parameter::DoubleValueParameter& output,
                             const std::string& tag, const Point& position, const std::string& targetGuid,
                             bool pin = false);
    // How a drawn plane's heights are formed: a typed plane scales by
    // sqrt(1 + p^2 + q^2) itself, a plane feature by the reciprocal of its
    // unit normal's z.
    enum class PlaneHeights { Typed, Feature };
    // The plane as a filled quadrilateral over the area's x and y, bound to
    // the tool; nothing for a corner that is no number.
    static void AddPlane(primitive::PrimitiveBatch& batch, const PlaneGeometry::Angles& plane,
                         const MeasureArea& area, const std::string& toolGuid, PlaneHeights heights);
};

}  // namespace Quorvane::tools
