#pragma once

// Drawing of the line and feature tools: lines across the measuring range
// and primitives bound to one output or feature, leaving out every
// primitive that would carry a coordinate that is not a number.

#include "Quorvane/Tools/profile/EdgeToolDrawing.h"

#include <cstdint>
#include <string>

namespace Quorvane::tools {

struct Segment {
    primitive::Point2d from;
    primitive::Point2d to;
};

inline constexpr primitive::Color4f kGuideYellow{1.0F, 1.0F, 0.0F, 0.5F};
inline constexpr float kLineTickPixels = 30.0F;
inline constexpr double kArcPixels = 50.0;

// z = k x + c across the range: from X minimum to X maximum when |k| < 1,
// else from Z minimum to Z maximum.
Segment RangeLine(double k, double c, const DisplayRange& range);
Segment VerticalAt(double x, const DisplayRange& range);
Segment HorizontalAt(double z, const DisplayRange& range);
bool IsFinitePoint(const primitive::Point2d& point);

class SafeDrawing {
public:
    SafeDrawing(primitive::PrimitiveBatch& batch, const std::string& guid, bool pin, std::uint8_t target = 2)
        : drawing_(batch, guid, pin, target), batch_(batch), guid_(guid), pin_(pin), target_(target) {}

    void Line(const Segment& segment, const primitive::Color4f& color, bool startArrow = false,
              bool endArrow = false);
    void Dashed(const Segment& segment, const primitive::Color4f& color);
    void Marker(const primitive::Point2d& at, const primitive::Color4f& outline);
    // Both 30-pixel ticks at the point, along the direction and against it.
    void Ticks(const primitive::Point2d& at, const primitive::Point2d& direction);
    void Arc(const primitive::Point2d& centre, double fromDegree, double toDegree);
    // The value label; a position that is not a number puts it at the centre.
    void Label(const char* tag, double value, std::int32_t qualitifiled, const primitive::Point2d& at,
               const DisplayRange& range);

private:
    BoundDrawing drawing_;
    primitive::PrimitiveBatch& batch_;
    const std::string& guid_;
    bool pin_;
    std::uint8_t target_;
};

}  // namespace Quorvane::tools
