#include "common/primitive/Primitives3D.h"

#include "common/primitive/PrimitiveJsonRead.h"

namespace Quorvane::primitive {

namespace {

// An array of 3-float arrays; null when empty.
template <class Sink>
void WritePoints(Sink& sink, const char* key, const std::vector<Point3f>& points) {
    sink.Key(key);
    sink.BeginArray();
    for (const Point3f& point : points) {
        sink.BeginArray();
        for (const float coordinate : point) {
            sink.Double(coordinate);
        }
        sink.EndArray();
    }
    sink.EndArray();
}

}  // namespace

template <class Sink>
bool Line3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "end_point", end_point);
    WriteArray(sink, "color", color);
    WriteBool(sink, "start_arrow_visible", start_arrow_visible);
    WriteBool(sink, "end_arrow_visible", end_arrow_visible);
    WriteInt(sink, "line_width", line_width);
    WriteDouble(sink, "arrow_pix_size", arrow_pix_size);
    WriteBool(sink, "show_distance", show_distance);
    WriteInt(sink, "arrow_type", arrow_type);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Line3DPrimitive)

template <class Sink>
bool Polygon3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "line_color", line_color);
    WriteInt(sink, "line_width", line_width);
    WritePoints(sink, "points", points);
    WriteBool(sink, "is_filled", is_filled);
    WriteArray(sink, "filled_color", filled_color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Polygon3DPrimitive)

template <class Sink>
bool Cube3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "base_point", base_point);
    WriteArray(sink, "cube_size", cube_size);
    WriteDouble(sink, "z_angle", z_angle);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteBool(sink, "is_filled", is_filled);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Cube3DPrimitive)

template <class Sink>
bool Text3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "position", position);
    WriteArray(sink, "color", color);
    WriteInt(sink, "font_size", font_size);
    WriteString(sink, "text", text);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Text3DPrimitive)

template <class Sink>
bool Circle3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "center", center);
    WriteDouble(sink, "radius", radius);
    WriteDouble(sink, "plane_value", plane_value);
    WriteInt(sink, "plane_type", plane_type);
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Circle3DPrimitive)

template <class Sink>
bool PointMarker3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "position", position);
    WriteArray(sink, "color", color);
    WriteBool(sink, "show_cross_line", show_cross_line);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(PointMarker3DPrimitive)

template <class Sink>
bool SpherePrimitive::Write(Sink& sink) const {
    WriteArray(sink, "center", center);
    WriteArray(sink, "color", color);
    WriteDouble(sink, "radius", radius);
    WriteBool(sink, "expand_radius", expand_radius);
    WriteBool(sink, "wire_frame_show", wire_frame_show);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(SpherePrimitive)

template <class Sink>
bool Points3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "color", color);
    WriteInt(sink, "show_type", show_type);
    WriteDouble(sink, "point_size", point_size);
    WritePoints(sink, "points", points);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Points3DPrimitive)

bool XAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "x_value"); }
bool XAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "x_value"); }
bool YAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "y_value"); }
bool YAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "y_value"); }
bool ZAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "z_value"); }
bool ZAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "z_value"); }
bool ZAngleAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "z_angle_value"); }
bool ZAngleAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "z_angle_value"); }

QUORVANE_DEFINE_PRIMITIVE_WRITERS(FloatValueTextWithChecked3D)

template <class Sink>
bool Angle3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "color", color);
    WriteArray(sink, "point0", point0);
    WriteArray(sink, "point1", point1);
    WriteArray(sink, "point2", point2);
    WriteBool(sink, "show_label", show_label);
    WriteBool(sink, "show_point_marker", show_point_marker);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Angle3DPrimitive)

template <class Sink>
bool FixedAngleIndicatorPrimitive::Write(Sink& sink) const {
    WriteDouble(sink, "z_angle_value", z_angle_value);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(FixedAngleIndicatorPrimitive)

// The readers, as the 2-D kinds': needed keys required, the others keep
// their defaults when absent, a key of the wrong type refuses the record.
using json_read::Optional;
using json_read::Required;

bool Line3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Line3DPrimitive& read) {
        return Required(value, "start_point", read.start_point) &&
               Required(value, "end_point", read.end_point) && Required(value, "color", read.color) &&
               Optional(value, "line_width", read.line_width) &&
               Optional(value, "start_arrow_visible", read.start_arrow_visible) &&
               Optional(value, "end_arrow_visible", read.end_arrow_visible) &&
               Optional(value, "arrow_pix_size", read.arrow_pix_size) &&
               Optional(value, "show_distance", read.show_distance) &&
               Optional(value, "arrow_type", read.arrow_type);
    });
}

bool Polygon3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Polygon3DPrimitive& read) {
        return Required(value, "line_color", read.line_color) &&
               Required(value, "line_width", read.line_width) && Required(value, "points", read.points) &&
               Required(value, "is_filled", read.is_filled) &&
               Required(value, "filled_color", read.filled_color);
    });
}

bool Cube3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Cube3DPrimitive& read) {
        return Required(value, "base_point", read.base_point) &&
               Required(value, "cube_size", read.cube_size) && Required(value, "z_angle", read.z_angle) &&
               Required(value, "color", read.color) && Required(value, "line_width", read.line_width) &&
               Required(value, "is_filled", read.is_filled);
    });
}

bool Text3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Text3DPrimitive& read) {
        return Required(value, "position", read.position) && Required(value, "color", read.color) &&
               Optional(value, "font_size", read.font_size) && Optional(value, "text", read.text);
    });
}

bool Circle3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Circle3DPrimitive& read) {
        return Required(value, "center", read.center) && Optional(value, "radius", read.radius) &&
               Optional(value, "plane_value", read.plane_value) &&
               Optional(value, "plane_type", read.plane_type) && Required(value, "color", read.color);
    });
}

bool PointMarker3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](PointMarker3DPrimitive& read) {
        return Required(value, "position", read.position) && Required(value, "color", read.color) &&
               Required(value, "show_cross_line", read.show_cross_line);
    });
}

bool SpherePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](SpherePrimitive& read) {
        return Required(value, "center", read.center) && Required(value, "color", read.color) &&
               Optional(value, "radius", read.radius) &&
               Optional(value, "expand_radius", read.expand_radius) &&
               Optional(value, "wire_frame_show", read.wire_frame_show);
    });
}

bool Points3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Points3DPrimitive& read) {
        return Required(value, "color", read.color) && Required(value, "point_size", read.point_size) &&
               Required(value, "show_type", read.show_type) && Required(value, "points", read.points);
    });
}

template <Primitive::PrimitiveType Code>
bool Axis3DPrimitive<Code>::ReadAxis(const Json::Value& value, const char* valueKey) {
    return Required(value, "color", color) && Required(value, valueKey, axis_value) &&
           Required(value, "visiable", visiable) && Required(value, "line_width", line_width);
}

bool XAxis3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](XAxis3DPrimitive& read) { return read.ReadAxis(value, "x_value"); });
}
bool YAxis3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](YAxis3DPrimitive& read) { return read.ReadAxis(value, "y_value"); });
}
bool ZAxis3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](ZAxis3DPrimitive& read) { return read.ReadAxis(value, "z_value"); });
}
bool ZAngleAxis3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(
        *this, [&value](ZAngleAxis3DPrimitive& read) { return read.ReadAxis(value, "z_angle_value"); });
}

bool FloatValueTextWithChecked3D::ReadFields(const Json::Value& value) {
    return ReadStaged(*this,
                      [&value](FloatValueTextWithChecked3D& read) { return read.ReadValueText(value); });
}

bool Angle3DPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](Angle3DPrimitive& read) {
        return Required(value, "color", read.color) && Required(value, "point0", read.point0) &&
               Required(value, "point1", read.point1) && Required(value, "point2", read.point2) &&
               Required(value, "show_label", read.show_label) &&
               Required(value, "show_point_marker", read.show_point_marker);
    });
}

bool FixedAngleIndicatorPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](FixedAngleIndicatorPrimitive& read) {
        return Required(value, "z_angle_value", read.z_angle_value);
    });
}

}  // namespace Quorvane::primitive
