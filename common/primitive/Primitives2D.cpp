#include "common/primitive/Primitives2D.h"

#include "common/primitive/PrimitiveJsonRead.h"

namespace Quorvane::primitive {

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
    WriteBool(sink, "pix_uinit_raduis", pix_uinit_raduis);
    return true;
}
QUORVANE_DEFINE_PRIMITIVE_WRITERS(ArcPrimitive)

template <class Sink>
bool BezierCurvePrimitive::Write(Sink& sink) const {
    sink.Key("positions");
    sink.BeginArray();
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

// The readers: keys the kind cannot do without are required, the others
// keep their defaults when absent; any key of the wrong type refuses the
// record and leaves the kind as it was.
using json_read::Optional;
using json_read::Required;

bool LinePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](LinePrimitive& read) {
        return Required(value, "start_point", read.start_point) &&
               Required(value, "end_point", read.end_point) && Required(value, "color", read.color) &&
               Optional(value, "line_width", read.line_width) &&
               Optional(value, "start_arrow_visible", read.start_arrow_visible) &&
               Optional(value, "end_arrow_visible", read.end_arrow_visible) &&
               Optional(value, "arrow_pix_size", read.arrow_pix_size);
    });
}

bool FixedPixLengthLinePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](FixedPixLengthLinePrimitive& read) {
        return Required(value, "start_point", read.start_point) &&
               Required(value, "direction", read.direction) && Required(value, "color", read.color) &&
               Optional(value, "pix_length", read.pix_length) &&
               Optional(value, "line_width", read.line_width);
    });
}

bool LineDashedPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](LineDashedPrimitive& read) {
        return Required(value, "start_point", read.start_point) &&
               Required(value, "end_point", read.end_point) && Required(value, "color", read.color) &&
               Optional(value, "line_width", read.line_width) &&
               Optional(value, "line_density", read.line_density);
    });
}

bool RectanglePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](RectanglePrimitive& read) {
        return Required(value, "start_point", read.start_point) &&
               Required(value, "end_point", read.end_point) && Required(value, "color", read.color) &&
               Optional(value, "line_width", read.line_width) && Optional(value, "filled", read.filled);
    });
}

bool TextPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](TextPrimitive& read) {
        return Required(value, "start_point", read.start_point) && Required(value, "color", read.color) &&
               Required(value, "text", read.text);
    });
}

bool CirclePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](CirclePrimitive& read) {
        return Required(value, "center", read.center) && Required(value, "color", read.color) &&
               Optional(value, "line_width", read.line_width) &&
               Optional(value, "num_segments", read.num_segments) && Optional(value, "radius", read.radius) &&
               Optional(value, "dashed", read.dashed);
    });
}

bool CircleMakerPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](CircleMakerPrimitive& read) {
        return Required(value, "position", read.position) &&
               Required(value, "outline_color", read.outline_color) &&
               Optional(value, "fill_alpha", read.fill_alpha) &&
               Optional(value, "marker_size", read.marker_size);
    });
}

bool ArcPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](ArcPrimitive& read) {
        return Required(value, "center", read.center) && Required(value, "color", read.color) &&
               Required(value, "start_end_degree", read.start_end_degree) &&
               Optional(value, "line_width", read.line_width) &&
               Optional(value, "num_segments", read.num_segments) && Optional(value, "radius", read.radius) &&
               Optional(value, "dashed", read.dashed) &&
               Optional(value, "pix_uinit_raduis", read.pix_uinit_raduis);
    });
}

bool BezierCurvePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](BezierCurvePrimitive& read) {
        const Json::Value& positions = value["positions"];
        // An empty list is written as null.
        if (!value.isMember("positions") || !(positions.isNull() || positions.isArray())) {
            return false;
        }
        // Each element names the control point it sets; one beyond the
        // four the curve has is refused rather than stored out of place.
        for (const Json::Value& element : positions) {
            std::int32_t index = -1;
            Point2d point{};
            if (!Required(element, "index", index) || index < 0 ||
                index >= static_cast<std::int32_t>(read.positions.size()) ||
                !Required(element, "value", point)) {
                return false;
            }
            read.positions[static_cast<std::size_t>(index)] = point;
        }
        return Optional(value, "color", read.color) && Optional(value, "num_segments", read.num_segments) &&
               Optional(value, "line_width", read.line_width);
    });
}

bool PointsPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](PointsPrimitive& read) {
        // The i-th point pairs the i-th x with the i-th z: lists of other
        // lengths describe no point set.
        return Required(value, "x_points", read.x_points) && Required(value, "z_points", read.z_points) &&
               read.x_points.size() == read.z_points.size() && Required(value, "color", read.color) &&
               Optional(value, "point_pix_size", read.point_pix_size);
    });
}

bool ConvexPolygonPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](ConvexPolygonPrimitive& read) {
        const Json::Value& points = value["points"];
        // An empty list is written as null.
        if (!value.isMember("points") || !(points.isNull() || points.isArray())) {
            return false;
        }
        read.points.clear();
        read.points.reserve(points.size());
        for (const Json::Value& element : points) {
            Point2d point{0.0, 0.0};
            if (!element.isObject() || !Optional(element, "x", point[0]) ||
                !Optional(element, "z", point[1])) {
                return false;
            }
            read.points.push_back(point);
        }
        return Required(value, "color", read.color);
    });
}

template <Primitive::PrimitiveType Code>
bool AxisPrimitive<Code>::ReadAxis(const Json::Value& value, const char* valueKey) {
    return Required(value, valueKey, axis_value) && Required(value, "line_width", line_width) &&
           Optional(value, "is_anchoring_value", is_anchoring_value) &&
           Required(value, "visiable", visiable) && Required(value, "color", color);
}

template <Primitive::PrimitiveType Code, class Position>
bool FloatValueTextPrimitive<Code, Position>::ReadValueText(const Json::Value& value) {
    return Optional(value, "float_value", float_value) && Optional(value, "value_tag", value_tag) &&
           Optional(value, "qualitifiled", qualitifiled) &&
           Required(value, "text_center_position", text_center_position) &&
           Required(value, "invalid_color", invalid_color) &&
           Required(value, "un_qualitifiled_color", un_qualitifiled_color) &&
           Required(value, "qualitifiled_color", qualitifiled_color) &&
           Required(value, "text_color", text_color);
}
// The 3-D value text reads the same keys with its 3-D position.
template bool FloatValueTextPrimitive<Primitive::FloatValueWithChecked3D, Point3f>::ReadValueText(
    const Json::Value& value);

bool XAxisPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](XAxisPrimitive& read) { return read.ReadAxis(value, "x_axis_value"); });
}

bool ZAxisPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](ZAxisPrimitive& read) { return read.ReadAxis(value, "z_axis_value"); });
}

bool RectCombinationAreaPrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](RectCombinationAreaPrimitive& read) {
        const Json::Value& rectangles = value["points"];
        // An empty list is written as null.
        if (!value.isMember("points") || !(rectangles.isNull() || rectangles.isArray())) {
            return false;
        }
        read.points.clear();
        read.points.reserve(rectangles.size());
        for (const Json::Value& element : rectangles) {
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
    });
}

bool FloatValueTextWithChecked::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](FloatValueTextWithChecked& read) { return read.ReadValueText(value); });
}

bool EllipsePrimitive::ReadFields(const Json::Value& value) {
    return ReadStaged(*this, [&value](EllipsePrimitive& read) {
        return Optional(value, "line_width", read.line_width) && Optional(value, "radius_a", read.radius_a) &&
               Optional(value, "radius_b", read.radius_b) &&
               Optional(value, "rotate_x_angle", read.rotate_x_angle) &&
               Required(value, "center", read.center) && Required(value, "color", read.color);
    });
}

}  // namespace Quorvane::primitive
