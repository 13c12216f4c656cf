#pragma once

#include "common/primitive/Primitive.h"

#include <cstdint>
#include <string>
#include <vector>

// The 2-D kinds, drawn over the profile view. Each holds its keys as plain
// members (the tool that added it fills them) and writes them in one order.
namespace Quorvane::primitive {

namespace detail {
constexpr Color4f kYellow{1.0F, 1.0F, 0.0F, 1.0F};
constexpr Color4f kAnchorMagenta{1.0F, 0.0F, 1.0F, 0.5F};
constexpr Color4f kRed{1.0F, 0.0F, 0.0F, 1.0F};
constexpr Color4f kQualifiedGreen{0.145F, 0.686F, 0.0F, 1.0F};
constexpr Color4f kWhite{1.0F, 1.0F, 1.0F, 1.0F};
}  // namespace detail

// A straight segment with optional arrow heads.
class LinePrimitive : public PrimitiveKind<Primitive::Line> {
public:
    using PrimitiveKind::PrimitiveKind;
    // Read back by the sensor itself: the base keys, the points and the
    // colour, then the scalars.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    Point2d start_point{0.0, 0.0};
    Point2d end_point{1.0, 1.0};
    Color4f color = detail::kYellow;
    bool start_arrow_visible = false;
    bool end_arrow_visible = false;
    std::int32_t line_width = 1;
    double arrow_pix_size = 8.0;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A segment from a point along a direction, its length in screen pixels.
class FixedPixLengthLinePrimitive
    : public PrimitiveKind<Primitive::FixedPixLengthLine> {
public:
    using PrimitiveKind::PrimitiveKind;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    Point2d start_point{0.0, 0.0};
    Point2d direction{1.0, 1.0};
    Color4f color = detail::kYellow;
    std::int32_t line_width = 1;
    float pix_length = 10.0F;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class LineDashedPrimitive : public PrimitiveKind<Primitive::LineDashed> {
public:
    using PrimitiveKind::PrimitiveKind;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    Point2d start_point{0.0, 0.0};
    Point2d end_point{1.0, 1.0};
    Color4f color = detail::kYellow;
    std::int32_t line_width = 1;
    float line_density = 1.0F;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// An axis-aligned rectangle given by two corners.
class RectanglePrimitive : public PrimitiveKind<Primitive::Rectangle> {
public:
    using PrimitiveKind::PrimitiveKind;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    Point2d start_point{0.0, 0.0};
    Point2d end_point{1.0, 1.0};
    Color4f color = detail::kYellow;
    std::int32_t line_width = 1;
    bool filled = false;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class TextPrimitive : public PrimitiveKind<Primitive::Text> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point2d start_point{0.0, 0.0};
    Color4f color = detail::kYellow;
    std::string text;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class CirclePrimitive : public PrimitiveKind<Primitive::Circle> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point2d center{0.0, 0.0};
    Color4f color = detail::kYellow;
    std::int32_t line_width = 1;
    std::int32_t num_segments = 36;
    double radius = 1.0;
    bool dashed = false;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A round point marker.
class CircleMakerPrimitive : public PrimitiveKind<Primitive::CircleMaker> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point2d position{0.0, 0.0};
    Color4f outline_color = detail::kYellow;
    float fill_alpha = 0.0F;
    std::int32_t marker_size = 6;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// The kind's name as the desktop program's views know it.
using CircleMarkerPrimitive = CircleMakerPrimitive;

class ArcPrimitive : public PrimitiveKind<Primitive::Arc> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point2d center{0.0, 0.0};
    Color4f color = detail::kYellow;
    Point2d start_end_degree{10.0, 20.0};
    std::int32_t line_width = 1;
    std::int32_t num_segments = 10;
    double radius = 1.0;
    bool dashed = false;
    bool pix_uinit_raduis = false;  // the radius is a pixel measure

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A cubic curve through four control points.
class BezierCurvePrimitive : public PrimitiveKind<Primitive::BezierCurve> {
public:
    using PrimitiveKind::PrimitiveKind;

    std::array<Point2d, 4> positions{};
    Color4f color = detail::kYellow;
    std::int32_t num_segments = 30;
    std::int32_t line_width = 1;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// Points as two parallel lists; element i of each forms point i.
class PointsPrimitive : public PrimitiveKind<Primitive::Points> {
public:
    using PrimitiveKind::PrimitiveKind;

    std::vector<double> x_points;
    std::vector<double> z_points;
    Color4f color = detail::kYellow;
    float point_pix_size = 1.0F;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class ConvexPolygonPrimitive : public PrimitiveKind<Primitive::ConvexPolygon> {
public:
    using PrimitiveKind::PrimitiveKind;

    std::vector<Point2d> points;  // vertex order, written as {"x", "z"}
    Color4f color = detail::kYellow;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A vertical line at an x value or a horizontal one at a z value, showing
// an anchoring position.
template <Primitive::PrimitiveType Code>
class AxisPrimitive : public PrimitiveKind<Code> {
public:
    using PrimitiveKind<Code>::PrimitiveKind;
    template <class Sink>
    bool WriteAxis(Sink& sink, const char* valueKey) const;

    double axis_value = 0.0;
    float line_width = 1.0F;
    bool is_anchoring_value = false;
    bool visiable = true;
    Color4f color = detail::kAnchorMagenta;
};

class XAxisPrimitive : public AxisPrimitive<Primitive::XAxis> {
public:
    using AxisPrimitive::AxisPrimitive;
    template <class Sink>
    bool Write(Sink& sink) const {
        return WriteAxis(sink, "x_axis_value");
    }

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

class ZAxisPrimitive : public AxisPrimitive<Primitive::ZAxis> {
public:
    using AxisPrimitive::AxisPrimitive;
    template <class Sink>
    bool Write(Sink& sink) const {
        return WriteAxis(sink, "z_axis_value");
    }

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

// An area made of rectangles, each given by two opposite corners.
class RectCombinationAreaPrimitive : public PrimitiveKind<Primitive::RectCombinationArea> {
public:
    using PrimitiveKind::PrimitiveKind;

    std::vector<std::array<double, 4>> points;  // x0, z0, x1, z1
    double sample_resolution = 0.05;
    Color4f color = detail::kYellow;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A measured value as a labelled number coloured by its judgement.
template <Primitive::PrimitiveType Code, class Position>
class FloatValueTextPrimitive : public PrimitiveKind<Code> {
public:
    enum : std::int32_t { NotQualified = 0, Qualified = 1, InvalidValue = 2 };

    using PrimitiveKind<Code>::PrimitiveKind;

    double float_value = 0.0;
    std::string value_tag = "Value";
    std::int32_t qualitifiled = Qualified;
    Position text_center_position{};
    Color4f invalid_color = detail::kRed;
    Color4f un_qualitifiled_color = detail::kRed;
    Color4f qualitifiled_color = detail::kQualifiedGreen;
    Color4f text_color = detail::kWhite;
    // The label box behind the text; not carried in JSON.
    Color4f background_color = detail::kWhite;
    Color4f shade_color{0.3F, 0.3F, 0.3F, 1.0F};

protected:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class FloatValueTextWithChecked
    : public FloatValueTextPrimitive<Primitive::FloatValueWithChecked, Point2d> {
public:
    using FloatValueTextPrimitive::FloatValueTextPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

class EllipsePrimitive : public PrimitiveKind<Primitive::Ellipse> {
public:
    using PrimitiveKind::PrimitiveKind;

    double radius_a = 4.0;
    double radius_b = 1.0;
    double rotate_x_angle = 30.0;  // degrees
    std::int32_t line_width = 1;
    Point2d center{0.0, 0.0};
    Color4f color = detail::kYellow;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

template <Primitive::PrimitiveType Code>
template <class Sink>
bool AxisPrimitive<Code>::WriteAxis(Sink& sink, const char* valueKey) const {
    WriteDouble(sink, valueKey, axis_value);
    WriteDouble(sink, "line_width", line_width);
    WriteBool(sink, "is_anchoring_value", is_anchoring_value);
    WriteBool(sink, "visiable", visiable);
    WriteArray(sink, "color", color);
    return true;
}

template <Primitive::PrimitiveType Code, class Position>
template <class Sink>
bool FloatValueTextPrimitive<Code, Position>::Write(Sink& sink) const {
    WriteDouble(sink, "float_value", float_value);
    WriteString(sink, "value_tag", value_tag);
    WriteInt(sink, "qualitifiled", qualitifiled);
    WriteArray(sink, "text_center_position", text_center_position);
    WriteArray(sink, "invalid_color", invalid_color);
    WriteArray(sink, "un_qualitifiled_color", un_qualitifiled_color);
    WriteArray(sink, "qualitifiled_color", qualitifiled_color);
    WriteArray(sink, "text_color", text_color);
    return true;
}

}  // namespace Quorvane::primitive
