/*
 * Turns the JSON of a primitive batch into drawing primitives. ReadPrimitiveBatch calls ReadBatch,
 * which hands the elements to CreateParameterFromJson; that finds the type code in the Kinds
 * table, creates the primitive with its defaults, sets the common members and lets the kind's
 * reader fill in the rest through a KeyReader. A reader that misses a required key returns false,
 * and the primitive stays with what it has so far. A value that cannot be converted throws
 * instead, which drops the whole batch. The table is the only shared state and stays unchanged
 * once built.
 */
#include "command/DesktopPrimitiveReader.h"

#include "command/ReplyReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"
#include "common/primitive/Primitives3D.h"

#include <json/value.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace Quorvane::command {

namespace {

using namespace primitive;

// The four ways a kind's reader takes a key; values convert as jsoncpp
// converts them, so a wrong JSON type throws its conversion error.
class KeyReader {
public:
    // Explicit, so that a JSON value never turns into a reader unnoticed in a call.
    explicit KeyReader(const Json::Value& object) : object_(object) {}

    // member: present. array: present and an array. sized: an array of exactly n.
    bool Member(const char* key) const { return object_.isObject() && object_.isMember(key); }
    bool Array(const char* key) const { return Member(key) && object_[key].isArray(); }
    // The array test comes first because size() also counts the members of an object.
    bool Sized(const char* key, Json::ArrayIndex n) const { return Array(key) && object_[key].size() == n; }
    // unchecked: an absent key reads as null, so as 0, false or "".
    const Json::Value& Object() const { return object_; }
    // jsoncpp throws when a value that is neither object nor null is asked for a key. The test for
    // an object turns that case into null, so a reader over a plain number sees only absent keys.
    const Json::Value& Get(const char* key) const {
        return object_.isObject() ? object_[key] : Json::Value::nullSingleton();
    }

    // A fraction is cut off, so 2.7 reads as 2; a string, an array or a number outside the int
    // range throws.
    std::int32_t Int(const char* key) const { return Get(key).asInt(); }
    float Float(const char* key) const { return Get(key).asFloat(); }
    // Goes through float on purpose of the result's precision: 0.1 arrives as about 0.10000000149,
    // not as the nearest double.
    double FloatAsDouble(const char* key) const { return static_cast<double>(Get(key).asFloat()); }
    bool Bool(const char* key) const { return Get(key).asBool(); }
    // Low 8 bits of the integer.
    std::uint8_t U8(const char* key) const {
        // Out of range numbers wrap instead of failing: 300 becomes 44 and -1 becomes 255.
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(Get(key).asInt()));
    }

private:
    // A reference only: the JSON value must outlive the reader, so never build one from a
    // temporary.
    const Json::Value& object_;
};

// An element past the array's end reads as 0.
float Element(const Json::Value& array, Json::ArrayIndex index) {
    // A null value can be indexed too and gives 0, but an object, a string or a number in place of
    // the array throws.
    return array[index].asFloat();
}

// Takes the first two elements and ignores further ones, so callers that need an exact length test
// it with Sized first.
Point2d ReadPoint2(const Json::Value& array) {
    return {Element(array, 0), Element(array, 1)};
}

Point3f ReadPoint3(const Json::Value& array) {
    return {Element(array, 0), Element(array, 1), Element(array, 2)};
}

// A colour of three numbers gets 0 as its fourth: [1, 0, 0] reads as {1, 0, 0, 0}. An absent
// colour reads as four zeros.
Color4f ReadColor(const Json::Value& array) {
    return {Element(array, 0), Element(array, 1), Element(array, 2), Element(array, 3)};
}

// The common keys; a text key that is absent or no string stops the batch.
std::string Text(const Json::Value& object, const char* key) {
    const Json::Value& value = object.isObject() ? object[key] : Json::Value::nullSingleton();
    // Tested before asString, which would turn a number or null into text without complaint. An
    // empty string passes.
    if (!value.isString()) {
        throw std::runtime_error(std::string("primitive key \"") + key +
                                 "\": in Json::Value::asCString(): requires stringValue");
    }
    return value.asString();
}

// The segment kinds' first three keys: "start_point" (array), "end_point" and "color".
template <class Kind, class Point>
bool ReadSegment(Kind& p, const KeyReader& r, Point (*readPoint)(const Json::Value&)) {
    // Each value is stored before the next key is tested, so a missing "end_point" leaves the new
    // start with the default end and colour. The tests also differ in strength: a number as
    // "start_point" merely ends the reading, while a number as "end_point" passes Member and then
    // throws in readPoint.
    if (!r.Array("start_point")) {
        return false;
    }
    p.start_point = readPoint(r.Get("start_point"));
    if (!r.Member("end_point")) {
        return false;
    }
    p.end_point = readPoint(r.Get("end_point"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    return true;
}

// Passing ReadPoint2 or ReadPoint3 is what sets the dimension of a segment kind. The keys after
// the segment are optional, but an absent one is still assigned, as 0 or false, over the value the
// primitive was created with.
bool ReadLine(LinePrimitive& p, const KeyReader& r) {
    if (!ReadSegment(p, r, &ReadPoint2)) {
        return false;
    }
    p.line_width = r.Int("line_width");
    p.start_arrow_visible = r.Bool("start_arrow_visible");
    p.end_arrow_visible = r.Bool("end_arrow_visible");
    p.arrow_pix_size = r.FloatAsDouble("arrow_pix_size");
    return true;
}

// Same order as ReadLine with 3D points, followed by two keys that only this kind has.
bool ReadLine3D(Line3DPrimitive& p, const KeyReader& r) {
    if (!ReadSegment(p, r, &ReadPoint3)) {
        return false;
    }
    p.line_width = r.Int("line_width");
    p.start_arrow_visible = r.Bool("start_arrow_visible");
    p.end_arrow_visible = r.Bool("end_arrow_visible");
    p.arrow_pix_size = r.FloatAsDouble("arrow_pix_size");
    p.show_distance = r.Bool("show_distance");
    p.arrow_type = r.U8("arrow_type");
    return true;
}

// Stricter than the other line kinds: the lengths must match exactly, so a colour of three numbers
// ends the reading here, where ReadLine would fill it up with 0.
bool ReadFixedPixLengthLine(FixedPixLengthLinePrimitive& p, const KeyReader& r) {
    if (!r.Sized("start_point", 2)) {
        return false;
    }
    p.start_point = ReadPoint2(r.Get("start_point"));
    if (!r.Sized("direction", 2)) {
        return false;
    }
    p.direction = ReadPoint2(r.Get("direction"));
    if (!r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.pix_length = r.Float("pix_length");
    p.line_width = r.Int("line_width");
    return true;
}

bool ReadLineDashed(LineDashedPrimitive& p, const KeyReader& r) {
    if (!ReadSegment(p, r, &ReadPoint2)) {
        return false;
    }
    p.line_width = r.Int("line_width");
    // Replaces the default of 10 from the Kinds table even when the key is absent, then with 0.
    // The default therefore lasts only where ReadSegment stopped.
    p.line_density = r.Float("line_density");
    return true;
}

bool ReadRectangle(RectanglePrimitive& p, const KeyReader& r) {
    if (!ReadSegment(p, r, &ReadPoint2)) {
        return false;
    }
    p.line_width = r.Int("line_width");
    p.filled = r.Bool("filled");
    return true;
}

// Unlike the line kinds, this one has no optional keys. Their order matters for incomplete input:
// without "is_filled", for instance, the outline and points are kept but "filled_color" is not
// read.
bool ReadPolygon3D(Polygon3DPrimitive& p, const KeyReader& r) {
    if (!r.Member("line_color")) {
        return false;
    }
    p.line_color = ReadColor(r.Get("line_color"));
    if (!r.Member("line_width")) {
        return false;
    }
    p.line_width = r.U8("line_width");
    if (!r.Member("points")) {
        return false;
    }
    const Json::Value& points = r.Get("points");
    p.points.reserve(points.size());
    for (const Json::Value& point : points) {
        // Corners are not tested for length, so [1, 2] becomes {1, 2, 0}; ReadPoints3D would stop
        // at such a point.
        p.points.push_back(ReadPoint3(point));
    }
    if (!r.Member("is_filled")) {
        return false;
    }
    p.is_filled = r.Bool("is_filled");
    if (!r.Member("filled_color")) {
        return false;
    }
    p.filled_color = ReadColor(r.Get("filled_color"));
    return true;
}

// Every key is required, and reading ends at the first one missing. With no "color", say, the box
// already has its place, size and angle but keeps the default colour, width and fill.
bool ReadCube3D(Cube3DPrimitive& p, const KeyReader& r) {
    if (!r.Member("base_point")) {
        return false;
    }
    p.base_point = ReadPoint3(r.Get("base_point"));
    if (!r.Member("cube_size")) {
        return false;
    }
    // The size is three numbers like a point, so the same function reads it.
    p.cube_size = ReadPoint3(r.Get("cube_size"));
    if (!r.Member("z_angle")) {
        return false;
    }
    p.z_angle = r.Float("z_angle");
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Member("line_width")) {
        return false;
    }
    p.line_width = r.U8("line_width");
    if (!r.Member("is_filled")) {
        return false;
    }
    p.is_filled = r.Bool("is_filled");
    return true;
}

// An absent "text" just ends the reading, but one that is present and no string throws and so
// costs the whole batch.
bool ReadText(TextPrimitive& p, const KeyReader& r) {
    if (!r.Array("start_point")) {
        return false;
    }
    p.start_point = ReadPoint2(r.Get("start_point"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Member("text")) {
        return false;
    }
    // Shown as it stands: a number or a flag here is no text the tool wrote.
    p.text = Text(r.Object(), "text");
    return true;
}

bool ReadText3D(Text3DPrimitive& p, const KeyReader& r) {
    if (!r.Array("position")) {
        return false;
    }
    p.position = ReadPoint3(r.Get("position"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.font_size = r.U8("font_size");
    // More lenient than ReadText: the number 12 becomes "12" and an absent key "", while an array
    // or object throws.
    p.text = r.Get("text").asString();
    return true;
}

// The four keys after the colour are optional and are assigned even when absent, so "num_segments"
// then becomes 0 in place of the default of 30.
bool ReadCircle(CirclePrimitive& p, const KeyReader& r) {
    if (!r.Array("center")) {
        return false;
    }
    p.center = ReadPoint2(r.Get("center"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.line_width = r.Int("line_width");
    p.num_segments = r.Int("num_segments");
    p.radius = r.FloatAsDouble("radius");
    p.dashed = r.Bool("dashed");
    return true;
}

bool ReadCircle3D(Circle3DPrimitive& p, const KeyReader& r) {
    if (!r.Member("center") || !r.Sized("center", 2)) {
        return false;
    }
    const Point2d center = ReadPoint2(r.Get("center"));
    // The pair is narrowed from double back to float. Nothing is lost, because ReadPoint2 took its
    // numbers as floats to begin with.
    p.center = {static_cast<float>(center[0]), static_cast<float>(center[1])};
    p.radius = r.Float("radius");
    p.plane_value = r.Float("plane_value");
    p.plane_type = r.U8("plane_type");
    // Tested last, so a colour of the wrong length still leaves a circle with its centre, radius
    // and plane set.
    if (!r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    return true;
}

bool ReadCircleMarker(CircleMakerPrimitive& p, const KeyReader& r) {
    if (!r.Array("position")) {
        return false;
    }
    p.position = ReadPoint2(r.Get("position"));
    if (!r.Member("outline_color")) {
        return false;
    }
    p.outline_color = ReadColor(r.Get("outline_color"));
    // Optional, yet assigned in any case: an absent key gives 0, not the default of 0.25 from the
    // Kinds table.
    p.fill_alpha = r.Float("fill_alpha");
    p.marker_size = r.Int("marker_size");
    return true;
}

bool ReadPointMarker3D(PointMarker3DPrimitive& p, const KeyReader& r) {
    if (!r.Array("position")) {
        return false;
    }
    p.position = ReadPoint3(r.Get("position"));
    // Must be an array here, where most kinds test only that the colour is present. A string
    // therefore ends the reading instead of throwing.
    if (!r.Array("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Member("show_cross_line")) {
        return false;
    }
    p.show_cross_line = r.Bool("show_cross_line");
    return true;
}

// Centre and colour are required; the radius and the two flags fall back to 0 and false.
bool ReadSphere(SpherePrimitive& p, const KeyReader& r) {
    if (!r.Array("center")) {
        return false;
    }
    p.center = ReadPoint3(r.Get("center"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.radius = r.FloatAsDouble("radius");
    p.expand_radius = r.Bool("expand_radius");
    p.wire_frame_show = r.Bool("wire_frame_show");
    return true;
}

bool ReadArc(ArcPrimitive& p, const KeyReader& r) {
    if (!r.Array("center")) {
        return false;
    }
    p.center = ReadPoint2(r.Get("center"));
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Array("start_end_degree")) {
        return false;
    }
    // Not a point but a pair of angles, start first and end second, read by the same two-number
    // function.
    p.start_end_degree = ReadPoint2(r.Get("start_end_degree"));
    p.line_width = r.Int("line_width");
    p.num_segments = r.Int("num_segments");
    p.radius = r.FloatAsDouble("radius");
    p.dashed = r.Bool("dashed");
    p.pix_uinit_raduis = r.Bool("pix_uinit_raduis");
    return true;
}

bool ReadBezierCurve(BezierCurvePrimitive& p, const KeyReader& r) {
    if (!r.Array("positions")) {
        return false;
    }
    // The place of a control point comes from its "index", not from its position in the array, so
    // the elements may arrive in any order. A repeated index overwrites the earlier point, and one
    // that is not named keeps its default.
    for (const Json::Value& element : r.Get("positions")) {
        // isObject has to come first, since jsoncpp throws when isMember is called on a number or
        // a string. An element that fails here also ends the reading before colour, segments and
        // width.
        if (!element.isObject() || !element.isMember("index") || !element.isMember("value")) {
            return false;
        }
        const std::int32_t index = element["index"].asInt();
        // The curve has four control points; another index names none of them.
        if (index >= 0 && index < 4) {
            p.positions[static_cast<std::size_t>(index)] = ReadPoint2(element["value"]);
        }
    }
    // No test before this one: an absent colour gives four zeros and does not end the reading.
    p.color = ReadColor(r.Get("color"));
    p.num_segments = r.Int("num_segments");
    p.line_width = r.Int("line_width");
    return true;
}

// Coordinates come as two parallel lists instead of a list of points. The lists are filled one
// after the other and their lengths are not compared; if "z_points" is missing, the x values are
// already stored.
bool ReadPoints(PointsPrimitive& p, const KeyReader& r) {
    if (!r.Array("x_points")) {
        return false;
    }
    for (const Json::Value& x : r.Get("x_points")) {
        p.x_points.push_back(static_cast<double>(x.asFloat()));
    }
    if (!r.Array("z_points")) {
        return false;
    }
    for (const Json::Value& z : r.Get("z_points")) {
        p.z_points.push_back(static_cast<double>(z.asFloat()));
    }
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.point_pix_size = r.Float("point_pix_size");
    return true;
}

bool ReadPoints3D(Points3DPrimitive& p, const KeyReader& r) {
    if (!r.Member("color") || !r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Member("point_size")) {
        return false;
    }
    p.point_size = r.Float("point_size");
    if (!r.Member("show_type")) {
        return false;
    }
    p.show_type = r.U8("show_type");
    if (!r.Member("points")) {
        return false;
    }
    for (const Json::Value& point : r.Get("points")) {
        // The first bad point ends the reading, but the points before it stay:
        // [[1,2,3],[4,5],[6,7,8]] leaves one point. Because colour, size and type were read
        // earlier, they are kept as well.
        if (!point.isArray() || point.size() != 3) {
            return false;
        }
        p.points.push_back(ReadPoint3(point));
    }
    return true;
}

bool ReadConvexPolygon(ConvexPolygonPrimitive& p, const KeyReader& r) {
    if (!r.Array("points")) {
        return false;
    }
    for (const Json::Value& point : r.Get("points")) {
        // Corners are objects with "x" and "z", not arrays. A missing coordinate reads as 0, and
        // an element that is no object gives the corner (0, 0).
        const KeyReader corner(point);
        p.points.push_back({corner.FloatAsDouble("x"), corner.FloatAsDouble("z")});
    }
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    return true;
}

// Shared by the kinds registered with AxisEntry, which differ only in the key that holds the axis
// value.
template <class Axis>
bool ReadAxis(Axis& p, const KeyReader& r, const char* valueKey) {
    // All three are needed before any is taken.
    if (!r.Member(valueKey) || !r.Member("line_width") || !r.Member("visiable")) {
        return false;
    }
    p.axis_value = r.FloatAsDouble(valueKey);
    p.line_width = r.Float("line_width");
    p.is_anchoring_value = r.Bool("is_anchoring_value");
    p.visiable = r.Bool("visiable");
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    return true;
}

// Differs from ReadAxis in more than the colour's exact length: the colour comes first, and values
// are stored one by one. An element without "line_width" still takes its colour, value and
// visibility.
template <class Axis>
bool ReadAxis3D(Axis& p, const KeyReader& r, const char* valueKey) {
    if (!r.Member("color") || !r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    if (!r.Member(valueKey)) {
        return false;
    }
    p.axis_value = r.FloatAsDouble(valueKey);
    if (!r.Member("visiable")) {
        return false;
    }
    p.visiable = r.Bool("visiable");
    if (!r.Member("line_width")) {
        return false;
    }
    p.line_width = r.Float("line_width");
    return true;
}

bool ReadRectCombinationArea(RectCombinationAreaPrimitive& p, const KeyReader& r) {
    if (!r.Array("points")) {
        return false;
    }
    for (const Json::Value& element : r.Get("points")) {
        // A rectangle is an object with two opposite corners, stored in the order x0, z0, x1, z1;
        // a missing coordinate reads as 0.
        const KeyReader rect(element);
        p.points.push_back({rect.FloatAsDouble("x0"), rect.FloatAsDouble("z0"), rect.FloatAsDouble("x1"),
                            rect.FloatAsDouble("z1")});
    }
    if (!r.Member("color")) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    p.sample_resolution = r.FloatAsDouble("sample_resolution");
    return true;
}

template <class Kind, class Position>
bool ReadValueText(Kind& p, const KeyReader& r, Json::ArrayIndex dimensions,
                   Position (*readPosition)(const Json::Value&)) {
    // These three are stored before anything is tested, so they are set even when the position is
    // missing or has the wrong length.
    p.float_value = r.FloatAsDouble("float_value");
    p.value_tag = r.Get("value_tag").asString();
    p.qualitifiled = r.Int("qualitifiled");
    if (!r.Sized("text_center_position", dimensions)) {
        return false;
    }
    p.text_center_position = readPosition(r.Get("text_center_position"));
    // Pairs each key with the address of its field so that one loop serves the four colours. Their
    // order decides what survives: if "qualitifiled_color" is bad, the two colours before it are
    // set, while it and "text_color" keep their defaults.
    for (auto [key, colour] :
         {std::pair{"invalid_color", &p.invalid_color},
          std::pair{"un_qualitifiled_color", &p.un_qualitifiled_color},
          std::pair{"qualitifiled_color", &p.qualitifiled_color}, std::pair{"text_color", &p.text_color}}) {
        if (!r.Sized(key, 4)) {
            return false;
        }
        *colour = ReadColor(r.Get(key));
    }
    return true;
}

bool ReadAngle3D(Angle3DPrimitive& p, const KeyReader& r) {
    if (!r.Member("color") || !r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    // Same pattern as the colours in ReadValueText. A bad "point1" leaves point0 set, and neither
    // point2 nor the two flags are read.
    for (auto [key, point] :
         {std::pair{"point0", &p.point0}, std::pair{"point1", &p.point1}, std::pair{"point2", &p.point2}}) {
        if (!r.Member(key) || !r.Sized(key, 3)) {
            return false;
        }
        *point = ReadPoint3(r.Get(key));
    }
    if (!r.Member("show_label")) {
        return false;
    }
    p.show_label = r.Bool("show_label");
    if (!r.Member("show_point_marker")) {
        return false;
    }
    p.show_point_marker = r.Bool("show_point_marker");
    return true;
}

bool ReadFixedAngleIndicator(FixedAngleIndicatorPrimitive& p, const KeyReader& r) {
    if (!r.Member("z_angle_value")) {
        return false;
    }
    p.z_angle_value = r.FloatAsDouble("z_angle_value");
    return true;
}

// The width, radii and rotation are read without a test, so they are set even when the centre or
// colour then ends the reading.
bool ReadEllipse(EllipsePrimitive& p, const KeyReader& r) {
    p.line_width = r.Int("line_width");
    p.radius_a = r.FloatAsDouble("radius_a");
    p.radius_b = r.FloatAsDouble("radius_b");
    p.rotate_x_angle = r.FloatAsDouble("rotate_x_angle");
    if (!r.Sized("center", 2)) {
        return false;
    }
    // Read as doubles directly, so the centre keeps its full precision; the radii above pass
    // through float.
    p.center = {r.Get("center")[0].asDouble(), r.Get("center")[1].asDouble()};
    if (!r.Sized("color", 4)) {
        return false;
    }
    p.color = ReadColor(r.Get("color"));
    return true;
}

// A kind with the desktop's defaults where they differ from the shared class's.
template <class Kind>
std::shared_ptr<Kind> Make(const std::string& runTimeGuid) {
    return std::make_shared<Kind>(runTimeGuid);
}

constexpr Color4f kYellow{1.0F, 1.0F, 0.0F, 1.0F};

// The two halves belong together: read casts the primitive to the type that create makes, without
// checking it. Never pass a primitive to the read of another entry.
struct KindEntry {
    std::function<std::shared_ptr<Primitive>(const std::string& runTimeGuid)> create;
    std::function<bool(Primitive&, const KeyReader&)> read;
};

template <class Kind>
KindEntry Entry(bool (*read)(Kind&, const KeyReader&), std::function<void(Kind&)> defaults = nullptr) {
    // Captured by copy, since the entry lives in the table long after this call. A kind without
    // defaults passes nullptr, which makes an empty function that the test below skips.
    return {[defaults](const std::string& runTimeGuid) -> std::shared_ptr<Primitive> {
                auto made = Make<Kind>(runTimeGuid);
                if (defaults) {
                    defaults(*made);
                }
                return made;
            },
            [read](Primitive& primitive, const KeyReader& keys) {
                return read(static_cast<Kind&>(primitive), keys);
            }};
}

template <class Kind>
KindEntry AxisEntry(const char* valueKey) {
    return {[](const std::string& runTimeGuid) -> std::shared_ptr<Primitive> {
                auto made = Make<Kind>(runTimeGuid);
                // Defaults for axes whose reading ends early. Without "visiable" both remain;
                // without only "color" the yellow remains, but the width is already the one from
                // the JSON.
                made->line_width = 2.0F;
                made->color = kYellow;
                return made;
            },
            [valueKey](Primitive& primitive, const KeyReader& keys) {
                return ReadAxis(static_cast<Kind&>(primitive), keys, valueKey);
            }};
}

// Needs no lambda for defaults: an axis that is read in part keeps the values of its own class.
template <class Kind>
KindEntry Axis3DEntry(const char* valueKey) {
    return {
        [](const std::string& runTimeGuid) -> std::shared_ptr<Primitive> { return Make<Kind>(runTimeGuid); },
        [valueKey](Primitive& primitive, const KeyReader& keys) {
            return ReadAxis3D(static_cast<Kind&>(primitive), keys, valueKey);
        }};
}

// The two arguments must agree: 2 goes with ReadPoint2 and 3 with ReadPoint3. The length is what
// ReadValueText tests, the function is what then reads the elements.
template <class Kind, class Position>
KindEntry ValueTextEntry(Json::ArrayIndex dimensions, Position (*readPosition)(const Json::Value&)) {
    return {[](const std::string& runTimeGuid) -> std::shared_ptr<Primitive> {
                auto made = Make<Kind>(runTimeGuid);
                made->qualitifiled_color = {0.0F, 0.0F, 1.0F, 1.0F};
                return made;
            },
            [dimensions, readPosition](Primitive& primitive, const KeyReader& keys) {
                return ReadValueText(static_cast<Kind&>(primitive), keys, dimensions, readPosition);
            }};
}

// Built on the first call and kept until the program ends, so the returned reference and iterators
// into it stay valid. A new kind needs an entry here; without one its elements are left out of the
// batch.
const std::unordered_map<int, KindEntry>& Kinds() {
    static const std::unordered_map<int, KindEntry> kinds = {
        {Primitive::Line, Entry<LinePrimitive>(&ReadLine)},
        {Primitive::Line3D, Entry<Line3DPrimitive>(&ReadLine3D,
                                                   [](Line3DPrimitive& p) {
                                                       // Lasts only if the reading ends before "end_point"
                                                       // is stored.
                                                       p.end_point = {1.0F, 1.0F, 0.0F};
                                                   })},
        {Primitive::FixedPixLengthLine, Entry<FixedPixLengthLinePrimitive>(&ReadFixedPixLengthLine)},
        {Primitive::LineDashed,
         Entry<LineDashedPrimitive>(&ReadLineDashed, [](LineDashedPrimitive& p) { p.line_density = 10.0F; })},
        {Primitive::Rectangle, Entry<RectanglePrimitive>(&ReadRectangle)},
        {Primitive::Polygon3D, Entry<Polygon3DPrimitive>(&ReadPolygon3D)},
        {Primitive::Cube3D, Entry<Cube3DPrimitive>(&ReadCube3D)},
        {Primitive::Text, Entry<TextPrimitive>(&ReadText)},
        {Primitive::Text3D, Entry<Text3DPrimitive>(&ReadText3D)},
        {Primitive::Circle,
         Entry<CirclePrimitive>(&ReadCircle, [](CirclePrimitive& p) { p.num_segments = 30; })},
        {Primitive::Circle3D, Entry<Circle3DPrimitive>(&ReadCircle3D)},
        {Primitive::CircleMaker,
         Entry<CircleMakerPrimitive>(&ReadCircleMarker,
                                     [](CircleMakerPrimitive& p) { p.fill_alpha = 0.25F; })},
        {Primitive::PointMarker3D, Entry<PointMarker3DPrimitive>(&ReadPointMarker3D)},
        {Primitive::Sphere, Entry<SpherePrimitive>(&ReadSphere)},
        {Primitive::Arc, Entry<ArcPrimitive>(&ReadArc, [](ArcPrimitive& p) { p.num_segments = 30; })},
        {Primitive::BezierCurve, Entry<BezierCurvePrimitive>(&ReadBezierCurve)},
        {Primitive::Points, Entry<PointsPrimitive>(&ReadPoints)},
        {Primitive::Points3D, Entry<Points3DPrimitive>(&ReadPoints3D)},
        {Primitive::ConvexPolygon, Entry<ConvexPolygonPrimitive>(&ReadConvexPolygon)},
        {Primitive::XAxis, AxisEntry<XAxisPrimitive>("x_axis_value")},
        {Primitive::XAxis3D, Axis3DEntry<XAxis3DPrimitive>("x_value")},
        {Primitive::YAxis3D, Axis3DEntry<YAxis3DPrimitive>("y_value")},
        {Primitive::ZAxis, AxisEntry<ZAxisPrimitive>("z_axis_value")},
        {Primitive::ZAxis3D, Axis3DEntry<ZAxis3DPrimitive>("z_value")},
        {Primitive::ZAngleAxis3D, Axis3DEntry<ZAngleAxis3DPrimitive>("z_angle_value")},
        {Primitive::RectCombinationArea, Entry<RectCombinationAreaPrimitive>(&ReadRectCombinationArea)},
        {Primitive::FloatValueWithChecked,
         ValueTextEntry<FloatValueTextWithChecked, Point2d>(2, &ReadPoint2)},
        {Primitive::FloatValueWithChecked3D,
         ValueTextEntry<FloatValueTextWithChecked3D, Point3f>(3, &ReadPoint3)},
        {Primitive::Angle3D, Entry<Angle3DPrimitive>(&ReadAngle3D)},
        {Primitive::FixedAngleIndicator, Entry<FixedAngleIndicatorPrimitive>(&ReadFixedAngleIndicator)},
        {Primitive::Ellipse, Entry<EllipsePrimitive>(&ReadEllipse)},
    };
    return kinds;
}

}  // namespace

// Gives a primitive with its defaults and an empty run time GUID, with nothing read from JSON. An
// unknown type gives null.
std::shared_ptr<Primitive> DesktopPrimitiveReader::CreateParameterFromType(int type) {
    const auto found = Kinds().find(type);
    return found == Kinds().end() ? nullptr : found->second.create(std::string());
}

std::shared_ptr<Primitive> DesktopPrimitiveReader::CreateParameterFromJson(const Json::Value& value) {
    const KeyReader keys(value);
    // An absent "type" reads as 0 and is looked up like any other code; a string here throws.
    const std::int32_t type = keys.Int("type");
    const auto found = Kinds().find(type);
    // Comes before the texts are read, so an element of an unknown type is skipped even if it has
    // no name, rather than ending the batch.
    if (found == Kinds().end()) {
        return nullptr;
    }
    // The common part: the code, the binding, the three texts and the pin.
    const std::int32_t target = keys.Int("target");
    const std::string name = Text(value, "name");
    const std::string runTimeGuid = Text(value, "run_time_guid");
    const std::string targetGuid = Text(value, "target_run_time_guid");
    const bool pin = keys.Bool("pin");
    std::shared_ptr<Primitive> made = found->second.create(runTimeGuid);
    // Goes through unsigned first, so a negative number wraps: -1 becomes 4294967295 before it is
    // cast to the enum.
    made->SetTarget(static_cast<Primitive::PrimitiveBindToTarget>(static_cast<std::uint32_t>(target)));
    made->SetName(name);
    made->SetTargetRunTimeGuid(targetGuid);
    made->SetPin(pin);
    // A reader that stops keeps what it read; the primitive is drawn all the same.
    found->second.read(*made, keys);
    return made;
}

// Lets exceptions pass to the caller; ReadPrimitiveBatch is the one that catches them.
std::shared_ptr<PrimitiveBatch> DesktopPrimitiveReader::ReadBatch(const Json::Value& value) {
    const std::string version = Text(value, "version");
    auto batch = std::make_shared<PrimitiveBatch>(Text(value, "tool_run_time_guid"));
    batch->SetVersion(version);
    // Without "primitives" the loop has nothing to visit, and the result is an empty batch, not
    // null.
    const Json::Value& primitives = value.isObject() ? value["primitives"] : Json::Value::nullSingleton();
    for (const Json::Value& element : primitives) {
        // Null means an unknown type: that element is left out, and the others keep their order.
        if (auto primitive = CreateParameterFromJson(element)) {
            batch->GetPrimitives().push_back(std::move(primitive));
        }
    }
    return batch;
}

// The result is whole or nothing: if the tenth element has no "name", the nine read before it are
// dropped too. Callers must tell null, a batch that failed, from a batch with no primitives.
std::shared_ptr<PrimitiveBatch> ReadPrimitiveBatch(const std::string& commandName, const Json::Value& value) {
    try {
        // Both the error thrown by Text and jsoncpp's conversion errors derive from
        // std::exception, so the handler below catches either and logs its message with the
        // command's name.
        return DesktopPrimitiveReader::ReadBatch(value);
    } catch (const std::exception& error) {
        LogCommandProblem(commandName, std::string("primitive batch dropped: ") + error.what());
        return nullptr;
    }
}

}  // namespace Quorvane::command
