/*
 * Turns the 2-D drawing kinds into JSON and reads four of them back. Each Write template hands its
 * members to a sink in a fixed order, and the macro that follows builds the kind's writers from
 * that template, so one field list serves the different sinks. Reading starts from a Json::Value:
 * the base reader runs first, then ReadArray loads the fixed-length arrays, then the scalars
 * follow. Both directions meet only in the key strings, so a key changed in Write must also change
 * in the matching ConvertFromJsonValue.
 */
#include "common/primitive/Primitives2D.h"

#include <json/value.h>

#include <array>
#include <cstddef>

namespace Quorvane::primitive {

// The body lives here and not in the header, so the template can be instantiated only in this
// source file; the macro below the body has to stay here with it. No path in the body returns
// false.
template <class Sink>
bool LinePrimitive::Write(Sink& sink) const {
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

template <class Sink>
bool FixedPixLengthLinePrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "direction", direction);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    WriteDouble(sink, "pix_length", pix_length);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(FixedPixLengthLinePrimitive)

template <class Sink>
bool LineDashedPrimitive::Write(Sink& sink) const {
    WriteArray(sink, "start_point", start_point);
    WriteArray(sink, "end_point", end_point);
    WriteArray(sink, "color", color);
    WriteInt(sink, "line_width", line_width);
    // The member is a float and is widened on the way out, so 0.1F is passed on as about
    // 0.10000000149.
    WriteDouble(sink, "line_density", line_density);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(LineDashedPrimitive)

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
    // The key matches the member letter for letter; changing the string changes the JSON that
    // readers see.
    WriteBool(sink, "pix_uinit_raduis", pix_uinit_raduis);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(ArcPrimitive)

template <class Sink>
bool BezierCurvePrimitive::Write(Sink& sink) const {
    // Key comes directly before BeginArray so that the array becomes the value of that key. Each
    // Begin call needs its End before the next field is written.
    sink.Key("positions");
    sink.BeginArray();
    for (std::size_t index = 0; index < positions.size(); ++index) {
        sink.BeginObject();
        // The position travels with the point, 0 to 3 for the four control points. A second point
        // of (2, 3) goes out as index 1 with value [2, 3].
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
    // The lists are written one after the other and paired by index, so the caller has to keep
    // them the same length.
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
    // An empty list skips the loop and leaves just the opening and closing calls. Vertices go out
    // in stored order; convexity is up to the caller.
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
    for (const auto& rectangle : points) {
        sink.BeginObject();
        // A rectangle stored as {0, 0, 2, 1} gives x0 0, z0 0, x1 2, z1 1. The corners are not
        // sorted into minimum and maximum.
        WriteDouble(sink, "x0", rectangle[0]);
        WriteDouble(sink, "z0", rectangle[1]);
        WriteDouble(sink, "x1", rectangle[2]);
        WriteDouble(sink, "z1", rectangle[3]);
        sink.EndObject();
    }
    sink.EndArray();
    WriteDouble(sink, "sample_resolution", sample_resolution);
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(RectCombinationAreaPrimitive)

QUORVANE_DEFINE_PRIMITIVE_WRITERS(FloatValueTextWithChecked)

template <class Sink>
bool EllipsePrimitive::Write(Sink& sink) const {
    WriteDouble(sink, "radius_a", radius_a);
    WriteDouble(sink, "radius_b", radius_b);
    WriteDouble(sink, "rotate_x_angle", rotate_x_angle);
    WriteInt(sink, "line_width", line_width);
    WriteArray(sink, "center", center);
    WriteArray(sink, "color", color);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(EllipsePrimitive)

namespace {

// An array of exactly N numbers, each converted by the JSON library (an
// element of another type throws its error); any other length reads false
// and leaves the target as it was.
template <class T, std::size_t N>
bool ReadArray(const Json::Value& value, const char* key, std::array<T, N>& target) {
    // Looking up a missing key in a const Json::Value yields null and adds nothing, so an absent
    // key fails the isArray test below.
    const Json::Value& array = value[key];
    if (!array.isArray() || array.size() != N) {
        return false;
    }
    // Filled apart from the target, so a throw from asDouble halfway through leaves the target
    // unchanged. A null element does not throw; it converts to 0.
    std::array<T, N> read{};
    for (Json::ArrayIndex i = 0; i < N; ++i) {
        read[i] = static_cast<T>(array[i].asDouble());
    }
    target = read;
    return true;
}

}  // namespace

// The four kinds the sensor reads back: the points and the colour first,
// the scalars only when every array was good.
bool LinePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    Primitive::ConvertFromJsonValue(value);
    // The chain stops at the first bad array. With a good start_point and an end_point of three
    // numbers, start_point already holds its new value, color is not tried, and the result is
    // false.
    if (!ReadArray(value, "start_point", start_point) || !ReadArray(value, "end_point", end_point) ||
        !ReadArray(value, "color", color)) {
        return false;
    }
    // An absent key reads as null, which asInt turns into 0, replacing the default of 1. The arrow
    // members are not read and keep their values.
    line_width = value["line_width"].asInt();
    return true;
}

bool FixedPixLengthLinePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    Primitive::ConvertFromJsonValue(value);
    if (!ReadArray(value, "start_point", start_point) || !ReadArray(value, "direction", direction) ||
        !ReadArray(value, "color", color)) {
        return false;
    }
    // Scalars are assigned one by one, so a line_width that throws leaves pix_length already
    // changed.
    pix_length = value["pix_length"].asFloat();
    line_width = value["line_width"].asInt();
    return true;
}

bool LineDashedPrimitive::ConvertFromJsonValue(const Json::Value& value) {
    Primitive::ConvertFromJsonValue(value);
    if (!ReadArray(value, "start_point", start_point) || !ReadArray(value, "end_point", end_point) ||
        !ReadArray(value, "color", color)) {
        return false;
    }
    line_width = value["line_width"].asInt();
    line_density = value["line_density"].asFloat();
    return true;
}

bool RectanglePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    Primitive::ConvertFromJsonValue(value);
    if (!ReadArray(value, "start_point", start_point) || !ReadArray(value, "end_point", end_point) ||
        !ReadArray(value, "color", color)) {
        return false;
    }
    line_width = value["line_width"].asInt();
    // Null or an absent key gives false; a number gives true unless it is zero.
    filled = value["filled"].asBool();
    return true;
}

}  // namespace Quorvane::primitive
