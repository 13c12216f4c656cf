/*
 * Turns a type code into a new primitive, either with its creation values or filled from a JSON
 * record. The record path checks the range of the code, goes through the same switch as the plain
 * path and then lets the new object read its own keys. An unmatched code ends as an empty pointer
 * on both paths, so callers have to test the result before using it.
 */
#include "common/primitive/PrimitiveFactory.h"

#include "common/primitive/Primitives3D.h"
#include "common/runtime/UUID.h"

#include <json/value.h>

namespace Quorvane::primitive {

namespace {

// Gives each new primitive a freshly generated UUID and returns it through the base pointer, so
// the switch only has to name one class per code.
template <class Kind>
std::shared_ptr<Primitive> Make() {
    return std::make_shared<Kind>(utility::UUID::GenerateUUID());
}

}  // namespace

std::shared_ptr<Primitive> PrimitiveFactory::CreateParameterFromType(Primitive::PrimitiveType type) {
    switch (type) {
        case Primitive::Line: return Make<LinePrimitive>();
        case Primitive::Line3D: return Make<Line3DPrimitive>();
        case Primitive::FixedPixLengthLine: return Make<FixedPixLengthLinePrimitive>();
        case Primitive::LineDashed: return Make<LineDashedPrimitive>();
        case Primitive::Rectangle: return Make<RectanglePrimitive>();
        case Primitive::Polygon3D: return Make<Polygon3DPrimitive>();
        case Primitive::Cube3D: return Make<Cube3DPrimitive>();
        case Primitive::Text: return Make<TextPrimitive>();
        case Primitive::Text3D: return Make<Text3DPrimitive>();
        case Primitive::Circle: return Make<CirclePrimitive>();
        case Primitive::Circle3D: return Make<Circle3DPrimitive>();
        case Primitive::CircleMaker: return Make<CircleMakerPrimitive>();
        case Primitive::PointMarker3D: return Make<PointMarker3DPrimitive>();
        case Primitive::Sphere: return Make<SpherePrimitive>();
        case Primitive::Arc: return Make<ArcPrimitive>();
        case Primitive::BezierCurve: return Make<BezierCurvePrimitive>();
        case Primitive::Points: return Make<PointsPrimitive>();
        case Primitive::Points3D: return Make<Points3DPrimitive>();
        case Primitive::ConvexPolygon: return Make<ConvexPolygonPrimitive>();
        case Primitive::XAxis: return Make<XAxisPrimitive>();
        case Primitive::XAxis3D: return Make<XAxis3DPrimitive>();
        case Primitive::YAxis3D: return Make<YAxis3DPrimitive>();
        case Primitive::ZAxis: return Make<ZAxisPrimitive>();
        case Primitive::ZAxis3D: return Make<ZAxis3DPrimitive>();
        case Primitive::ZAngleAxis3D: return Make<ZAngleAxis3DPrimitive>();
        case Primitive::RectCombinationArea: return Make<RectCombinationAreaPrimitive>();
        case Primitive::FloatValueWithChecked: return Make<FloatValueTextWithChecked>();
        case Primitive::FloatValueWithChecked3D: return Make<FloatValueTextWithChecked3D>();
        case Primitive::Angle3D: return Make<Angle3DPrimitive>();
        case Primitive::FixedAngleIndicator: return Make<FixedAngleIndicatorPrimitive>();
        case Primitive::Ellipse: return Make<EllipsePrimitive>();
        // A code can pass the range check of CreateParameterFromJson and still end here: 22 lies
        // within 1 to 255 but has no case.
        default: return nullptr;
    }
}

std::shared_ptr<Primitive> PrimitiveFactory::CreateParameterFromJson(const Json::Value& value) {
    // An absent or null "type" converts to 0 and is refused by the range check. The code stays an
    // int until that check has passed, because the cast to the enum could hide an out-of-range
    // value.
    const int type = value["type"].asInt();
    // 257 is no code: it must not wrap round to a line.
    if (type < 1 || type > 0xFF) {
        return nullptr;
    }
    auto primitive = CreateParameterFromType(static_cast<Primitive::PrimitiveType>(type));
    if (primitive) {
        primitive->ConvertFromJsonValue(value);
    }
    return primitive;
}

}  // namespace Quorvane::primitive
