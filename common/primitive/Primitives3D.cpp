/*
 * Writes the 3-D drawing kinds as JSON fields through the same sink helpers as the 2-D kinds. Most
 * kinds have a Write template followed by the macro that builds their writers from it. The axis
 * kinds instead define WriteFields by hand for each sink, because they share one WriteAxis and
 * differ in the key of their value. Lists of points go through WritePoints.
 */
#include "common/primitive/Primitives3D.h"

namespace Quorvane::primitive {

namespace {

// An array of 3-float arrays; null when empty.
template <class Sink>
void WritePoints(Sink& sink, const char* key, const std::vector<Point3f>& points) {
    // Produces nested arrays: the points (1, 2, 3) and (4, 5, 6) become [[1, 2, 3], [4, 5, 6]].
    // Coordinates are told apart by position alone, unlike the named x and z of the 2-D polygon.
    sink.Key(key);
    sink.BeginArray();
    for (const Point3f& point : points) {
        sink.BeginArray();
        for (const float coordinate : point) {
            // Each float is widened to double here, which keeps its value exactly.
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
    // The one-byte member goes through WriteInt, so it is written as a number and not as a
    // character.
    WriteInt(sink, "arrow_type", arrow_type);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(Line3DPrimitive)

template <class Sink>
bool Polygon3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "line_color", line_color);
    WriteInt(sink, "line_width", line_width);
    // The points go out in stored order, with no closing point added and no minimum count checked.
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
    // The centre has two coordinates; plane_value supplies the third, and plane_type is needed to
    // tell which axis that is. A reader needs all three to place the circle.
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
// Each axis kind has one overload for each sink. Both must pass the same key, or the two JSON
// forms of one marker would differ.
bool XAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "x_value"); }
bool YAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "y_value"); }
bool YAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "y_value"); }
bool ZAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "z_value"); }
bool ZAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "z_value"); }
bool ZAngleAxis3DPrimitive::WriteFields(JsonValueSink& sink) const { return WriteAxis(sink, "z_angle_value"); }
bool ZAngleAxis3DPrimitive::WriteFields(JsonTextSink& sink) const { return WriteAxis(sink, "z_angle_value"); }

// Write comes from the FloatValueTextPrimitive template in the 2-D header, so a field changed
// there changes both the 2-D and the 3-D label.
QUORVANE_DEFINE_PRIMITIVE_WRITERS(FloatValueTextWithChecked3D)

template <class Sink>
bool Angle3DPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "color", color);
    // The points keep separate numbered keys because their order matters to an angle; a list would
    // hide which is which.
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
    // The same key is used by ZAngleAxis3DPrimitive, but here it stands alone, without colour,
    // visibility or line width.
    WriteDouble(sink, "z_angle_value", z_angle_value);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(FixedAngleIndicatorPrimitive)

}  // namespace Quorvane::primitive
