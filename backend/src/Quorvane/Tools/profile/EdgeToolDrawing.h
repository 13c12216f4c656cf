#pragma once

#include "common/primitive/Primitive.h"

#include <cstdint>
#include <string>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::tools {

// The measuring range of the device (X and Z bounds), read from the core
// settings.
struct DisplayRange {
    double x_min = 0.0;
    double x_max = 0.0;
    double z_min = 0.0;
    double z_max = 0.0;
    primitive::Point2d Centre() const { return {(x_min + x_max) / 2.0, (z_min + z_max) / 2.0}; }
    static DisplayRange FromSettings();
};

// Display state of one output as a tool keeps it after CacheParamers.
struct OutputView {
    bool active = false;
    bool pin = false;
    std::string guid;
};

// Adds primitives bound to one output (or, with target 1, to one feature),
// with that output's pin flag, to a batch.
class BoundDrawing {
public:
    BoundDrawing(primitive::PrimitiveBatch& batch, const std::string& guid, bool pin, std::uint8_t target = 2);

    void Line(const primitive::Point2d& from, const primitive::Point2d& to, const primitive::Color4f& color,
              bool startArrow = false, bool endArrow = false);
    void Dashed(const primitive::Point2d& from, const primitive::Point2d& to, const primitive::Color4f& color);
    // A pair of ticks (10 pixels unless said) from the point, along the direction and against it.
    void Ticks(const primitive::Point2d& at, const primitive::Point2d& direction, const primitive::Color4f& color,
               float pixels = 10.0F);
    void Circle(const primitive::Point2d& centre, double radius, std::int32_t segments,
                const primitive::Color4f& color);
    void Marker(const primitive::Point2d& at, const primitive::Color4f& outline);
    void Arc(const primitive::Point2d& centre, double pixelRadius, double fromDegree, double toDegree,
             const primitive::Color4f& color);
    // The value label; stands at the range centre when the value is not
    // usable, else beside the point.
    void ValueText(const std::string& label, double value, std::int32_t qualitifiled, const primitive::Point2d& beside,
                   bool atCentre, const DisplayRange& range);
    // A line of slope k through a point, across the whole range: from X
    // minimum to X maximum when |k| < 1, else from Z minimum to Z maximum.
    void SlopeLine(const primitive::Point2d& through, double k, const DisplayRange& range,
                   const primitive::Color4f& color, bool dashed);

private:
    template <class Kind>
    std::shared_ptr<Kind> Add(std::uint8_t type);

    primitive::PrimitiveBatch& batch_;
    const std::string& guid_;
    bool pin_;
    std::uint8_t target_;
};

// The unit direction square to a line of slope k, pointing up.
primitive::Point2d NormalOf(double k);

// 2 when the output holds no usable value (state 1 or 2), else its decision.
std::int32_t Qualitifiled(std::uint8_t valid, bool qualified);

inline constexpr primitive::Color4f kResultYellow{1.0F, 1.0F, 0.0F, 1.0F};
inline constexpr primitive::Color4f kGeometryCyan{0.0F, 1.0F, 1.0F, 1.0F};
inline constexpr primitive::Color4f kFeatureWhite{1.0F, 1.0F, 1.0F, 1.0F};

}  // namespace Quorvane::tools
