/*
 * Turns the fields of the flat drawing primitives into JSON and reads the four segment kinds
 * (line, fixed pixel length line, dashed line and rectangle) back. Each Write body is a template
 * over the sink, so one list of keys serves whatever sink it is given. The readers check their
 * optional scalars first, then let ReadSegment check and assign the arrays, and assign the scalars
 * last. A refused value therefore leaves the primitive's fields here unchanged.
 */
#include "Quorvane/Tools/primitive/Primitives2D.h"

#include "Quorvane/Tools/primitive/PrimitiveJsonRead.h"

namespace Quorvane::primitive {

namespace {

// The segment kinds read back their two points (or point and direction)
// and colour first; a scalar is read only when every array was good.
bool ReadSegment(const Json::Value& value, const char* secondKey, Point2d& first, Point2d& second, Color4f& color) {
    // Read into copies so the three arrays change together or not at all: a good start_point
    // followed by a colour with too few numbers leaves all three targets alone.
    Point2d readFirst = first;
    Point2d readSecond = second;
    Color4f readColor = color;
    // Unlike the scalars, these keys are required. An absent key reads as null, which is not an
    // array, and so refuses the segment; so does an array with one entry too many.
    if (!json_read::Array(value, "start_point", readFirst) || !json_read::Array(value, secondKey, readSecond) ||
        !json_read::Array(value, "color", readColor)) {
        return false;
    }
    first = readFirst;
    second = readSecond;
    color = readColor;
    return true;
}

}  // namespace

template <class Sink>
bool LinePrimitive::Write(Sink& sink) const {
    // The key names are the contract with ReadFields below: start_point, end_point, color and
    // line_width must keep the same spelling in both, or a written line no longer reads back.
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "end_point", end_point);
    WriteArray(sink, "color", color);
    WriteBool(sink, "start_arrow_visible", start_arrow_visible);
    WriteBool(sink, "end_arrow_visible", end_arrow_visible);
    WriteInt(sink, "line_width", line_width);
    WriteDouble(sink, "arrow_pix_size", arrow_pix_size);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(LinePrimitive)

bool LinePrimitive::ReadFields(const Json::Value& value) {
    // The arrow keys are the desktop program's to read.
    if (!json_read::IntOrAbsent(value, "line_width") ||
        !ReadSegment(value, "end_point", start_point, end_point, color)) {
        // Reached before any field was assigned, since the width is checked first and ReadSegment
        // assigns only on success.
        return false;
    }
    // Cannot fail here, as the check above let through only an absent key or a whole number in the
    // 32-bit range. A width of 2.5 or 3000000000 was refused there; an absent width keeps the
    // present one.
    json_read::AssignInt(value, "line_width", line_width);
    return true;
}

template <class Sink>
bool FixedPixLengthLinePrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    // This kind has a direction where the other segments have an end point, and its length travels
    // apart in pix_length. ReadFields passes the same key to ReadSegment.
    WriteArray(sink, "direction", direction);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteDouble(sink, "pix_length", pix_length);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(FixedPixLengthLinePrimitive)

bool FixedPixLengthLinePrimitive::ReadFields(const Json::Value& value) {
    // ReadSegment must stay last in this condition because it assigns as soon as it succeeds. With
    // the pix_length check after it, a string there would return false with the points already
    // replaced.
    if (!json_read::IntOrAbsent(value, "line_width") || !json_read::NumberOrAbsent(value, "pix_length") ||
        !ReadSegment(value, "direction", start_point, direction, color)) {
        return false;
    }
    json_read::AssignNumber(value, "pix_length", pix_length);
    json_read::AssignInt(value, "line_width", line_width);
    return true;
}

template <class Sink>
bool LineDashedPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "end_point", end_point);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteDouble(sink, "line_density", line_density);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(LineDashedPrimitive)

bool LineDashedPrimitive::ReadFields(const Json::Value& value) {
    // The density may be any JSON number, whole or not, while the width must be whole; either may
    // be absent.
    if (!json_read::IntOrAbsent(value, "line_width") || !json_read::NumberOrAbsent(value, "line_density") ||
        !ReadSegment(value, "end_point", start_point, end_point, color)) {
        return false;
    }
    // Both scalars passed their checks above, so the assignments cannot stop halfway. JSON without
    // line_density changes the points and colour and keeps the density already held.
    json_read::AssignInt(value, "line_width", line_width);
    json_read::AssignNumber(value, "line_density", line_density);
    return true;
}

template <class Sink>
bool RectanglePrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "end_point", end_point);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteBool(sink, "filled", filled);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(RectanglePrimitive)

bool RectanglePrimitive::ReadFields(const Json::Value& value) {
    // Only a JSON true or false passes for filled; a 0 or 1 refuses the whole rectangle.
    if (!json_read::IntOrAbsent(value, "line_width") || !json_read::BoolOrAbsent(value, "filled") ||
        !ReadSegment(value, "end_point", start_point, end_point, color)) {
        return false;
    }
    json_read::AssignInt(value, "line_width", line_width);
    json_read::AssignBool(value, "filled", filled);
    return true;
}

template <class Sink>
bool TextPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "color", color);
    WriteString(sink, "text", text);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(TextPrimitive)

template <class Sink>
bool CirclePrimitive::Write(Sink& sink) const {
    WriteArray(sink, "center", center);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteInt(sink, "num_segments", num_segments);
    WriteDouble(sink, "radius", radius);
    // Dashing is a flag on the circle, whereas a dashed line is a primitive kind of its own.
    WriteBool(sink, "dashed", dashed);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(CirclePrimitive)

template <class Sink>
bool CircleMakerPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "position", position);
    WriteArray(sink, "outline_color", outline_color);
    WriteDouble(sink, "fill_alpha", fill_alpha);
    WriteInt(sink, "marker_size", marker_size);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(CircleMakerPrimitive)

template <class Sink>
bool ArcPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "center", center);
    WriteArray(sink, "color", color);
    WriteArray(sink, "start_end_degree", start_end_degree);
    WriteInt(sink, "line_width", line_width);
    WriteInt(sink, "num_segments", num_segments);
    WriteDouble(sink, "radius", radius);
    WriteBool(sink, "dashed", dashed);
    // The key repeats the member's spelling letter for letter. Correcting it on one side only
    // would make a reader miss the key.
    WriteBool(sink, "pix_uinit_raduis", pix_uinit_raduis);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(ArcPrimitive)

template <class Sink>
bool BezierCurvePrimitive::Write(Sink& sink) const {
    sink.Key("positions");
    sink.BeginArray();
    // Each position carries its own index beside its coordinates, so three positions give objects
    // with index 0, 1 and 2. No positions give an empty array, with the key still present.
    for (std::size_t index = 0; index < positions.size(); ++index) {
        sink.BeginObject();
        WriteInt(sink, "index", static_cast<std::int64_t>(index));
        WriteArray(sink, "value", positions[index]);
        sink.EndObject();
    }
    sink.EndArray();
    WriteArray(sink, "color", color);
    WriteInt(sink, "num_segments", num_segments);
    WriteInt(sink, "line_width", line_width);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(BezierCurvePrimitive)

template <class Sink>
bool PointsPrimitive::Write(Sink& sink) const {
    // Points go out as two parallel lists, not as pairs. Their lengths are not compared here, so
    // whoever fills them has to keep them equal.
    WriteNumbers(sink, "x_points", x_points);
    WriteNumbers(sink, "z_points", z_points);
    WriteArray(sink, "color", color);
    WriteDouble(sink, "point_pix_size", point_pix_size);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(PointsPrimitive)

template <class Sink>
bool ConvexPolygonPrimitive::Write(Sink& sink) const {
    sink.Key("points");
    sink.BeginArray();
    // The second coordinate is named z, not y: a point {2, 5} becomes an object with x 2 and z 5.
    // The order of the points is kept.
    for (const Point2d& point : points) {
        sink.BeginObject();
        WriteDouble(sink, "x", point[0]);
        WriteDouble(sink, "z", point[1]);
        sink.EndObject();
    }
    sink.EndArray();
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(ConvexPolygonPrimitive)

QUORVANE_DEFINE_PRIMITIVE_WRITERS(XAxisPrimitive)
QUORVANE_DEFINE_PRIMITIVE_WRITERS(ZAxisPrimitive)

template <class Sink>
bool RectCombinationAreaPrimitive::Write(Sink& sink) const {
    sink.Key("points");
    sink.BeginArray();
    // A rectangle is four numbers in the order x0, z0, x1, z1, two opposite corners. Code that
    // fills points must keep this order, as nothing here sorts or checks the corners.
    for (const auto& rectangle : points) {
        sink.BeginObject();
        WriteDouble(sink, "x0", rectangle[0]);
        WriteDouble(sink, "z0", rectangle[1]);
        WriteDouble(sink, "x1", rectangle[2]);
        WriteDouble(sink, "z1", rectangle[3]);
        sink.EndObject();
    }
    sink.EndArray();
    // One resolution holds for the whole set of rectangles, so it stands outside the array.
    WriteDouble(sink, "sample_resolution", sample_resolution);
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(RectCombinationAreaPrimitive)

QUORVANE_DEFINE_PRIMITIVE_WRITERS(FloatValueTextWithChecked)

template <class Sink>
bool EllipsePrimitive::Write(Sink& sink) const {
    // Two radii and an angle replace the single radius of circles and arcs, and no segment count
    // is written.
    WriteDouble(sink, "radius_a", radius_a);
    WriteDouble(sink, "radius_b", radius_b);
    WriteDouble(sink, "rotate_x_angle", rotate_x_angle);
    WriteInt(sink, "line_width", line_width);
    WriteArray(sink, "center", center);
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(EllipsePrimitive)

}  // namespace Quorvane::primitive
