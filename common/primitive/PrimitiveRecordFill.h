/*
 * Builds a primitive from a JSON record in three steps: the factory makes an object for the type
 * code, the base class reads the shared keys, and the Fill overload for the concrete class reads
 * the rest. FillAs links the last two steps by trying one class after another until a cast
 * succeeds. The Fill functions write straight into the object and stop at the first key that does
 * not fit, so a false result can leave it half set. PrimitiveFromRecord then returns an empty
 * pointer instead of that object.
 */
#pragma once

// Test support: sets every field of a display primitive from a record of
// its keys (the form the kind writes), for tests that need one primitive of
// each kind holding given values. The sensor itself reads back only a few
// kinds; the desktop program has its own reader.

#include "common/primitive/PrimitiveFactory.h"
#include "common/primitive/PrimitiveJsonRead.h"
#include "common/primitive/Primitives3D.h"

#include <json/value.h>

#include <array>
#include <cstdint>
#include <memory>

namespace Quorvane::primitive::testing {

namespace fill {

using json_read::Optional;
using json_read::Required;

// The && chain reads the keys from left to right and ends at the first one refused. Points and
// colour must be present, while an absent width or arrow key keeps the value the object was
// created with. A misspelled optional key counts as absent, so it goes unnoticed and the default
// stays.
inline bool Fill(LinePrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "end_point", read.end_point) &&
           Required(value, "color", read.color) && Optional(value, "line_width", read.line_width) &&
           Optional(value, "start_arrow_visible", read.start_arrow_visible) &&
           Optional(value, "end_arrow_visible", read.end_arrow_visible) &&
           Optional(value, "arrow_pix_size", read.arrow_pix_size);
}

// This line is given by a start point, a direction and a length, so "direction" is required where
// the plain line requires "end_point". The length may be left out and then keeps its creation
// value.
inline bool Fill(FixedPixLengthLinePrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "direction", read.direction) &&
           Required(value, "color", read.color) && Optional(value, "pix_length", read.pix_length) &&
           Optional(value, "line_width", read.line_width);
}

// An optional key that is present must still fit its field: a "line_density" given as text refuses
// the whole record instead of falling back to the default.
inline bool Fill(LineDashedPrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "end_point", read.end_point) &&
           Required(value, "color", read.color) && Optional(value, "line_width", read.line_width) &&
           Optional(value, "line_density", read.line_density);
}

inline bool Fill(RectanglePrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "end_point", read.end_point) &&
           Required(value, "color", read.color) && Optional(value, "line_width", read.line_width) &&
           Optional(value, "filled", read.filled);
}

// The text is required here, whereas the 3D text accepts a record without it.
inline bool Fill(TextPrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "color", read.color) &&
           Required(value, "text", read.text);
}

// Only the centre and the colour are required. A record without "radius" is accepted and keeps the
// radius from creation.
inline bool Fill(CirclePrimitive& read, const Json::Value& value) {
    return Required(value, "center", read.center) && Required(value, "color", read.color) &&
           Optional(value, "line_width", read.line_width) &&
           Optional(value, "num_segments", read.num_segments) && Optional(value, "radius", read.radius) &&
           Optional(value, "dashed", read.dashed);
}

inline bool Fill(CircleMakerPrimitive& read, const Json::Value& value) {
    return Required(value, "position", read.position) &&
           Required(value, "outline_color", read.outline_color) &&
           Optional(value, "fill_alpha", read.fill_alpha) && Optional(value, "marker_size", read.marker_size);
}

// Unlike the radius, the pair of angles has no fallback and must be present. The key
// "pix_uinit_raduis" has to be matched letter for letter; because it is optional, a corrected
// spelling in the record would be ignored without an error.
inline bool Fill(ArcPrimitive& read, const Json::Value& value) {
    return Required(value, "center", read.center) && Required(value, "color", read.color) &&
           Required(value, "start_end_degree", read.start_end_degree) &&
           Optional(value, "line_width", read.line_width) &&
           Optional(value, "num_segments", read.num_segments) && Optional(value, "radius", read.radius) &&
           Optional(value, "dashed", read.dashed) &&
           Optional(value, "pix_uinit_raduis", read.pix_uinit_raduis);
}

inline bool Fill(BezierCurvePrimitive& read, const Json::Value& value) {
    // Looking up an absent key in a const value yields null, the same as a key written as null.
    // The isMember test below tells the two apart: an explicit null is an empty list, a missing
    // key is refused.
    const Json::Value& positions = value["positions"];
    // An empty list is written as null.
    if (!value.isMember("positions") || !(positions.isNull() || positions.isArray())) {
        return false;
    }
    // Each element names the control point it sets; one beyond the
    // four the curve has is refused rather than stored out of place.
    for (const Json::Value& element : positions) {
        // Both are set by the Required calls below before they are used; if either call fails, the
        // function returns first.
        std::int32_t index = -1;
        Point2d point{};
        // The index is read before its range is tested, and the point is read last. With four
        // control points, 3 is accepted while 4 and -1 are refused.
        if (!Required(element, "index", index) || index < 0 ||
            index >= static_cast<std::int32_t>(read.positions.size()) || !Required(element, "value", point)) {
            return false;
        }
        // Elements may come in any order. When an index is repeated the later element wins, and a
        // control point that no element names keeps its creation value.
        read.positions[static_cast<std::size_t>(index)] = point;
    }
    // Colour is optional for this kind, unlike for the line, circle and arc.
    return Optional(value, "color", read.color) && Optional(value, "num_segments", read.num_segments) &&
           Optional(value, "line_width", read.line_width);
}

// The lengths are compared only after both lists have been read, because the test looks at the
// fields and not at the JSON. Three x values with two z values are refused although both fields
// are already set by then.
inline bool Fill(PointsPrimitive& read, const Json::Value& value) {
    // The i-th point pairs the i-th x with the i-th z: lists of other
    // lengths describe no point set.
    return Required(value, "x_points", read.x_points) && Required(value, "z_points", read.z_points) &&
           read.x_points.size() == read.z_points.size() && Required(value, "color", read.color) &&
           Optional(value, "point_pix_size", read.point_pix_size);
}

inline bool Fill(ConvexPolygonPrimitive& read, const Json::Value& value) {
    // As with the curve's positions, a missing key and an explicit null look the same here, and
    // the isMember test separates them.
    const Json::Value& points = value["points"];
    // An empty list is written as null.
    if (!value.isMember("points") || !(points.isNull() || points.isArray())) {
        return false;
    }
    // Empties the list first, so the result holds just the record's points and none left from
    // creation. For a null list size() is 0 and the loop does not run, which leaves the polygon
    // without points.
    read.points.clear();
    read.points.reserve(points.size());
    for (const Json::Value& element : points) {
        // The zeros stand in for coordinates that are left out: {"x":2.5} gives the point (2.5,
        // 0). A coordinate written as null is not absent and reads as NaN.
        Point2d point{0.0, 0.0};
        if (!element.isObject() || !Optional(element, "x", point[0]) || !Optional(element, "z", point[1])) {
            return false;
        }
        read.points.push_back(point);
    }
    return Required(value, "color", read.color);
}

// Shared by the flat x and z axes, whose records differ only in the key of the axis value, so the
// caller passes that key. The line width is required here, although the line kinds treat it as
// optional. The key "visiable" must keep this spelling: it is required, so any other spelling
// refuses the record.
template <class Axis>
bool FillAxis(Axis& read, const Json::Value& value, const char* valueKey) {
    return Required(value, valueKey, read.axis_value) && Required(value, "line_width", read.line_width) &&
           Optional(value, "is_anchoring_value", read.is_anchoring_value) &&
           Required(value, "visiable", read.visiable) && Required(value, "color", read.color);
}

// Shared by the flat and the 3D value text, which use the same keys. Each key is checked against
// the type of the field in the class passed in, so the position needs the number of coordinates
// that class declares. The value, its tag and its check result may be left out, but the position
// and all four colours may not.
template <class ValueText>
bool FillValueText(ValueText& read, const Json::Value& value) {
    return Optional(value, "float_value", read.float_value) && Optional(value, "value_tag", read.value_tag) &&
           Optional(value, "qualitifiled", read.qualitifiled) &&
           Required(value, "text_center_position", read.text_center_position) &&
           Required(value, "invalid_color", read.invalid_color) &&
           Required(value, "un_qualitifiled_color", read.un_qualitifiled_color) &&
           Required(value, "qualitifiled_color", read.qualitifiled_color) &&
           Required(value, "text_color", read.text_color);
}

inline bool Fill(XAxisPrimitive& read, const Json::Value& value) {
    return FillAxis(read, value, "x_axis_value");
}

inline bool Fill(ZAxisPrimitive& read, const Json::Value& value) {
    return FillAxis(read, value, "z_axis_value");
}

// Despite the key "points", each element describes one rectangle by two corners, stored in the
// order x0, z0, x1, z1.
inline bool Fill(RectCombinationAreaPrimitive& read, const Json::Value& value) {
    const Json::Value& rectangles = value["points"];
    // An empty list is written as null.
    if (!value.isMember("points") || !(rectangles.isNull() || rectangles.isArray())) {
        return false;
    }
    read.points.clear();
    read.points.reserve(rectangles.size());
    for (const Json::Value& element : rectangles) {
        // A corner coordinate that is left out counts as 0: {"x0":1,"z0":2,"x1":3} is stored as 1,
        // 2, 3, 0.
        std::array<double, 4> rectangle{0.0, 0.0, 0.0, 0.0};
        if (!element.isObject() || !Optional(element, "x0", rectangle[0]) ||
            !Optional(element, "z0", rectangle[1]) || !Optional(element, "x1", rectangle[2]) ||
            !Optional(element, "z1", rectangle[3])) {
            return false;
        }
        read.points.push_back(rectangle);
    }
    return Required(value, "color", read.color) &&
           Optional(value, "sample_resolution", read.sample_resolution);
}

inline bool Fill(FloatValueTextWithChecked& read, const Json::Value& value) {
    return FillValueText(read, value);
}

// Only the centre and the colour are required. They are tested last, so a refused record may
// already have changed the radii and the angle.
inline bool Fill(EllipsePrimitive& read, const Json::Value& value) {
    return Optional(value, "line_width", read.line_width) && Optional(value, "radius_a", read.radius_a) &&
           Optional(value, "radius_b", read.radius_b) &&
           Optional(value, "rotate_x_angle", read.rotate_x_angle) && Required(value, "center", read.center) &&
           Required(value, "color", read.color);
}

// Takes the same keys as the flat line and adds two optional ones, "show_distance" and
// "arrow_type". The points must have as many coordinates as the fields of this class.
inline bool Fill(Line3DPrimitive& read, const Json::Value& value) {
    return Required(value, "start_point", read.start_point) && Required(value, "end_point", read.end_point) &&
           Required(value, "color", read.color) && Optional(value, "line_width", read.line_width) &&
           Optional(value, "start_arrow_visible", read.start_arrow_visible) &&
           Optional(value, "end_arrow_visible", read.end_arrow_visible) &&
           Optional(value, "arrow_pix_size", read.arrow_pix_size) &&
           Optional(value, "show_distance", read.show_distance) &&
           Optional(value, "arrow_type", read.arrow_type);
}

// The points go through the generic list reader, so an element cannot be an object with "x" and
// "z" as in the flat polygon. All the keys are required, so "filled_color" must be given even when
// "is_filled" is false.
inline bool Fill(Polygon3DPrimitive& read, const Json::Value& value) {
    return Required(value, "line_color", read.line_color) && Required(value, "line_width", read.line_width) &&
           Required(value, "points", read.points) && Required(value, "is_filled", read.is_filled) &&
           Required(value, "filled_color", read.filled_color);
}

// No key has a fallback here: a record that lacks one of the six, even the angle or the line
// width, is refused.
inline bool Fill(Cube3DPrimitive& read, const Json::Value& value) {
    return Required(value, "base_point", read.base_point) && Required(value, "cube_size", read.cube_size) &&
           Required(value, "z_angle", read.z_angle) && Required(value, "color", read.color) &&
           Required(value, "line_width", read.line_width) && Required(value, "is_filled", read.is_filled);
}

// "text" may be absent, in which case the text from creation stays; the flat text refuses such a
// record.
inline bool Fill(Text3DPrimitive& read, const Json::Value& value) {
    return Required(value, "position", read.position) && Required(value, "color", read.color) &&
           Optional(value, "font_size", read.font_size) && Optional(value, "text", read.text);
}

// The plane type and its value are optional independently of each other, so a record may change
// one and keep the creation value of the other.
inline bool Fill(Circle3DPrimitive& read, const Json::Value& value) {
    return Required(value, "center", read.center) && Optional(value, "radius", read.radius) &&
           Optional(value, "plane_value", read.plane_value) &&
           Optional(value, "plane_type", read.plane_type) && Required(value, "color", read.color);
}

inline bool Fill(PointMarker3DPrimitive& read, const Json::Value& value) {
    return Required(value, "position", read.position) && Required(value, "color", read.color) &&
           Required(value, "show_cross_line", read.show_cross_line);
}

inline bool Fill(SpherePrimitive& read, const Json::Value& value) {
    return Required(value, "center", read.center) && Required(value, "color", read.color) &&
           Optional(value, "radius", read.radius) && Optional(value, "expand_radius", read.expand_radius) &&
           Optional(value, "wire_frame_show", read.wire_frame_show);
}

// The point size is required here, while the flat point set treats its "point_pix_size" as
// optional.
inline bool Fill(Points3DPrimitive& read, const Json::Value& value) {
    return Required(value, "color", read.color) && Required(value, "point_size", read.point_size) &&
           Required(value, "show_type", read.show_type) && Required(value, "points", read.points);
}

// The 3D counterpart of FillAxis, used by four classes. It does not look at "is_anchoring_value"
// and requires all of its keys, including the value key that the caller passes.
template <class Axis>
bool FillAxis3D(Axis& read, const Json::Value& value, const char* valueKey) {
    return Required(value, "color", read.color) && Required(value, valueKey, read.axis_value) &&
           Required(value, "visiable", read.visiable) && Required(value, "line_width", read.line_width);
}

// The 3D key is "x_value", where the flat axis uses "x_axis_value". As the key is required, a
// record with the flat name is refused.
inline bool Fill(XAxis3DPrimitive& read, const Json::Value& value) {
    return FillAxis3D(read, value, "x_value");
}
inline bool Fill(YAxis3DPrimitive& read, const Json::Value& value) {
    return FillAxis3D(read, value, "y_value");
}
inline bool Fill(ZAxis3DPrimitive& read, const Json::Value& value) {
    return FillAxis3D(read, value, "z_value");
}
// An angle axis fits the same helper, since only the name of its value key differs.
inline bool Fill(ZAngleAxis3DPrimitive& read, const Json::Value& value) {
    return FillAxis3D(read, value, "z_angle_value");
}

inline bool Fill(FloatValueTextWithChecked3D& read, const Json::Value& value) {
    return FillValueText(read, value);
}

// Both display flags are required along with the three points, so a record cannot rely on their
// creation values.
inline bool Fill(Angle3DPrimitive& read, const Json::Value& value) {
    return Required(value, "color", read.color) && Required(value, "point0", read.point0) &&
           Required(value, "point1", read.point1) && Required(value, "point2", read.point2) &&
           Required(value, "show_label", read.show_label) &&
           Required(value, "show_point_marker", read.show_point_marker);
}

// The angle is the only key read for this kind; its other fields keep what creation and the base
// keys gave them.
inline bool Fill(FixedAngleIndicatorPrimitive& read, const Json::Value& value) {
    return Required(value, "z_angle_value", read.z_angle_value);
}

// Returns whether the object is of this class, and reports through filled whether its keys were
// read. The two are kept apart so that a chain of calls stops at the matching class even when its
// record is refused. The Fill overloads must be declared above this template, because they are not
// in the namespace of their argument types and a later one would not be found. The cast also
// accepts classes derived from Kind, so a derived class has to be tried before its base.
template <class Kind>
bool FillAs(Primitive& primitive, const Json::Value& value, bool& filled) {
    if (auto* kind = dynamic_cast<Kind*>(&primitive)) {
        filled = Fill(*kind, value);
        return true;
    }
    return false;
}

}  // namespace fill

// A primitive of the record's "type" with the record's base keys and every
// field of its kind; empty for a code without a kind or a record whose keys
// do not fit the kind.
inline std::shared_ptr<Primitive> PrimitiveFromRecord(const Json::Value& record) {
    auto primitive = PrimitiveFactory::CreateParameterFromType(
        static_cast<Primitive::PrimitiveType>(record["type"].asInt()));
    if (!primitive) {
        return nullptr;
    }
    // The qualified name switches off virtual dispatch, so just the base class reads its keys here
    // and the kind's own reader does not run. The kind's fields are left to Fill.
    primitive->Primitive::ConvertFromJsonValue(record);
    bool filled = false;
    using namespace fill;
    // The || chain ends at the first class that matches. For a circle record the calls before
    // CirclePrimitive return false and leave filled alone; that call returns true and sets filled,
    // and the rest are skipped. A new kind needs a case in the factory, a Fill overload and an
    // entry here.
    const bool known = FillAs<LinePrimitive>(*primitive, record, filled) ||
                       FillAs<Line3DPrimitive>(*primitive, record, filled) ||
                       FillAs<FixedPixLengthLinePrimitive>(*primitive, record, filled) ||
                       FillAs<LineDashedPrimitive>(*primitive, record, filled) ||
                       FillAs<RectanglePrimitive>(*primitive, record, filled) ||
                       FillAs<Polygon3DPrimitive>(*primitive, record, filled) ||
                       FillAs<Cube3DPrimitive>(*primitive, record, filled) ||
                       FillAs<TextPrimitive>(*primitive, record, filled) ||
                       FillAs<Text3DPrimitive>(*primitive, record, filled) ||
                       FillAs<CirclePrimitive>(*primitive, record, filled) ||
                       FillAs<Circle3DPrimitive>(*primitive, record, filled) ||
                       FillAs<CircleMakerPrimitive>(*primitive, record, filled) ||
                       FillAs<PointMarker3DPrimitive>(*primitive, record, filled) ||
                       FillAs<SpherePrimitive>(*primitive, record, filled) ||
                       FillAs<ArcPrimitive>(*primitive, record, filled) ||
                       FillAs<BezierCurvePrimitive>(*primitive, record, filled) ||
                       FillAs<PointsPrimitive>(*primitive, record, filled) ||
                       FillAs<Points3DPrimitive>(*primitive, record, filled) ||
                       FillAs<ConvexPolygonPrimitive>(*primitive, record, filled) ||
                       FillAs<XAxisPrimitive>(*primitive, record, filled) ||
                       FillAs<XAxis3DPrimitive>(*primitive, record, filled) ||
                       FillAs<YAxis3DPrimitive>(*primitive, record, filled) ||
                       FillAs<ZAxisPrimitive>(*primitive, record, filled) ||
                       FillAs<ZAxis3DPrimitive>(*primitive, record, filled) ||
                       FillAs<ZAngleAxis3DPrimitive>(*primitive, record, filled) ||
                       FillAs<RectCombinationAreaPrimitive>(*primitive, record, filled) ||
                       FillAs<FloatValueTextWithChecked>(*primitive, record, filled) ||
                       FillAs<FloatValueTextWithChecked3D>(*primitive, record, filled) ||
                       FillAs<Angle3DPrimitive>(*primitive, record, filled) ||
                       FillAs<FixedAngleIndicatorPrimitive>(*primitive, record, filled) ||
                       FillAs<EllipsePrimitive>(*primitive, record, filled);
    // Both flags are needed: known is false for a class the chain does not list, and filled is
    // false when a key was missing or did not fit. In either case the partly set object is
    // released on return.
    return known && filled ? primitive : nullptr;
}

}  // namespace Quorvane::primitive::testing
