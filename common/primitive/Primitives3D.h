/*
 * Declares the 3-D drawing kinds as classes with public, preset members that a caller fills before
 * the object is written. Each concrete class ties itself to one type code through PrimitiveKind
 * and declares its writers with a macro. The writers then reach the members through a Write
 * template, or through WriteAxis for the axis kinds. The 2-D header supplies the default colours
 * and the template behind the value label, so changes there reach these kinds too.
 */
#pragma once

#include "common/primitive/Primitives2D.h"

#include <cstdint>
#include <string>
#include <vector>

// The 3-D kinds, drawn in the point-cloud view. The backend writes them
// only; their readers report false.
namespace Quorvane::primitive {

// A segment with optional arrow heads and distance label.
class Line3DPrimitive : public PrimitiveKind<Primitive::Line3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point3f start_point{0.0F, 0.0F, 0.0F};
    Point3f end_point{1.0F, 1.0F, 1.0F};
    Color4f color = detail::kYellow;
    bool start_arrow_visible = false;
    bool end_arrow_visible = false;
    std::int32_t line_width = 1;
    double arrow_pix_size = 8.0;
    bool show_distance = false;
    // One byte wide, so a larger number assigned here wraps: 256 becomes 0.
    std::uint8_t arrow_type = 0;

protected:
    // Declares the WriteFields overloads, one for JsonValueSink and one for JsonTextSink. Their
    // definitions must exist in the source file.
    QUORVANE_PRIMITIVE_WRITERS;

private:
    // Only declared here; the body is in the source file, next to the macro that instantiates it.
    template <class Sink>
    bool Write(Sink& sink) const;
};

class Polygon3DPrimitive : public PrimitiveKind<Primitive::Polygon3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Color4f line_color = detail::kYellow;
    std::int32_t line_width = 1;
    // Starts empty, so a polygon written without being filled in has no vertices.
    std::vector<Point3f> points;
    bool is_filled = false;
    // Independent of line_color and written even when is_filled is false.
    Color4f filled_color = detail::kRed;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A box standing on its base point, turned about the z axis.
class Cube3DPrimitive : public PrimitiveKind<Primitive::Cube3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point3f base_point{0.0F, 0.0F, 0.0F};
    // One extent for each axis, so the box need not be a cube; {2, 1, 3} is 2 along x, 1 along y
    // and 3 along z before turning.
    Point3f cube_size{1.0F, 1.0F, 1.0F};
    float z_angle = 0.0F;
    Color4f color = detail::kRed;
    std::int32_t line_width = 1;
    bool is_filled = false;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class Text3DPrimitive : public PrimitiveKind<Primitive::Text3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point3f position{0.0F, 0.0F, 0.0F};
    Color4f color = detail::kYellow;
    // Holds 0 to 255; a larger size would wrap before it is written.
    std::uint8_t font_size = 5;
    std::string text;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// A circle lying in a coordinate plane: its centre within the plane, the
// plane's position on its normal axis.
class Circle3DPrimitive : public PrimitiveKind<Primitive::Circle3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    // Two coordinates within the plane, not a Point3f; the remaining one is plane_value.
    std::array<float, 2> center{0.0F, 0.0F};
    float radius = 2.0F;
    float plane_value = 0.0F;
    std::uint8_t plane_type = 0;
    Color4f color = detail::kYellow;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class PointMarker3DPrimitive : public PrimitiveKind<Primitive::PointMarker3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point3f position{0.0F, 0.0F, 0.0F};
    Color4f color = detail::kYellow;
    bool show_cross_line = true;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class SpherePrimitive : public PrimitiveKind<Primitive::Sphere> {
public:
    using PrimitiveKind::PrimitiveKind;

    Point3f center{0.0F, 0.0F, 0.0F};
    Color4f color = detail::kYellow;
    // A double, while the radius of Circle3DPrimitive is a float.
    double radius = 1.0;
    bool expand_radius = true;
    bool wire_frame_show = false;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class Points3DPrimitive : public PrimitiveKind<Primitive::Points3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Color4f color = detail::kYellow;
    std::uint8_t show_type = 0;
    float point_size = 1.0F;
    // One colour and one point_size apply to the whole list; a cloud in two colours needs two
    // objects.
    std::vector<Point3f> points;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

// Markers of the x, y, z and z-angle anchoring values in the cloud view.
template <Primitive::PrimitiveType Code>
class Axis3DPrimitive : public PrimitiveKind<Code> {
public:
    using PrimitiveKind<Code>::PrimitiveKind;

    Color4f color = detail::kAnchorMagenta;
    double axis_value = 0.0;
    // Axis markers start hidden here, whereas the 2-D AxisPrimitive starts with true, so a caller
    // must set this to show one.
    bool visiable = false;
    float line_width = 1.0F;

protected:
    // The derived kind passes the key for axis_value; the other keys are shared. An x marker at
    // 1.5 passes "x_value" and so writes 1.5 under that key.
    template <class Sink>
    bool WriteAxis(Sink& sink, const char* valueKey) const {
        WriteArray(sink, "color", color);
        WriteDouble(sink, valueKey, axis_value);
        WriteBool(sink, "visiable", visiable);
        WriteDouble(sink, "line_width", line_width);
        return true;
    }
};

class XAxis3DPrimitive : public Axis3DPrimitive<Primitive::XAxis3D> {
public:
    using Axis3DPrimitive::Axis3DPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

class YAxis3DPrimitive : public Axis3DPrimitive<Primitive::YAxis3D> {
public:
    using Axis3DPrimitive::Axis3DPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

class ZAxis3DPrimitive : public Axis3DPrimitive<Primitive::ZAxis3D> {
public:
    using Axis3DPrimitive::Axis3DPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

// Adds no members of its own; axis_value holds the angle, and only the type code and the key set
// it apart from the other axis kinds.
class ZAngleAxis3DPrimitive : public Axis3DPrimitive<Primitive::ZAngleAxis3D> {
public:
    using Axis3DPrimitive::Axis3DPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

// Reuses the 2-D label with a Point3f position, so the label's fields, colours and judgement codes
// are the same in both views.
class FloatValueTextWithChecked3D
    : public FloatValueTextPrimitive<Primitive::FloatValueWithChecked3D, Point3f> {
public:
    using FloatValueTextPrimitive::FloatValueTextPrimitive;

protected:
    QUORVANE_PRIMITIVE_WRITERS;
};

// An angle mark given by three points.
class Angle3DPrimitive : public PrimitiveKind<Primitive::Angle3D> {
public:
    using PrimitiveKind::PrimitiveKind;

    Color4f color = detail::kYellow;
    // By default point1 and point2 coincide at the origin, so a caller has to move at least one of
    // them to get three distinct points.
    Point3f point0{1.0F, 1.0F, 1.0F};
    Point3f point1{0.0F, 0.0F, 0.0F};
    Point3f point2{0.0F, 0.0F, 0.0F};
    bool show_label = true;
    bool show_point_marker = true;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

class FixedAngleIndicatorPrimitive : public PrimitiveKind<Primitive::FixedAngleIndicator> {
public:
    using PrimitiveKind::PrimitiveKind;

    // The only field this kind adds; colour and width are not part of its JSON.
    double z_angle_value = 0.0;

protected:
    QUORVANE_PRIMITIVE_WRITERS;

private:
    template <class Sink>
    bool Write(Sink& sink) const;
};

}  // namespace Quorvane::primitive
