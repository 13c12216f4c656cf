#pragma once

#include "common/primitive/Primitive.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cmath>
#include <string>

namespace Quorvane::primitive::testing {

// Equal JSON, numbers compared by value (an integer and a real of the same
// value are one number in the text the desktop program reads).
// NaN, which the JSON text carries as null, matches null.
inline bool SameJson(const Json::Value& a, const Json::Value& b) {
    const auto isNaN = [](const Json::Value& v) { return v.isDouble() && std::isnan(v.asDouble()); };
    if ((a.isNull() && isNaN(b)) || (isNaN(a) && b.isNull())) {
        return true;
    }
    if (a.isNumeric() && b.isNumeric()) {
        return a.asDouble() == b.asDouble();
    }
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.isArray()) {
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameJson(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.isObject()) {
        for (const auto& name : a.getMemberNames()) {
            if (!b.isMember(name) || !SameJson(a[name], b[name])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

// Every value of a kind's own record (the base keys left out) changed:
// integers by 2, other numbers doubled (exact for floats), flags flipped,
// texts replaced, and each list given entries of its own shape.
inline Json::Value ChangedRecord(Primitive::PrimitiveType code, const Json::Value& created) {
    const auto parse = [](const char* text) {
        Json::Value value;
        utility::ParseJsonText(text, value);
        return value;
    };
    const auto change = [](const Json::Value& v) -> Json::Value {
        if (v.isBool()) {
            return !v.asBool();
        }
        if (v.isString()) {
            return "changed";
        }
        const double d = v.asDouble();
        return d == std::floor(d) ? Json::Value(d + 2.0) : Json::Value(d * 2.0);
    };
    Json::Value changed = created;
    for (const std::string& key : created.getMemberNames()) {
        Json::Value& member = changed[key];
        if (member.isArray()) {
            for (Json::Value& element : member) {
                element = element.isObject() ? element : change(element);
            }
        } else if (!member.isNull()) {
            member = change(member);
        }
    }
    switch (code) {
        case Primitive::Polygon3D:
        case Primitive::Points3D:
            changed["points"] = parse("[[1,2,3],[4.5,-5,6],[0,0,-7]]");
            break;
        case Primitive::BezierCurve:
            // Any order of the control points.
            changed["positions"] = parse(R"([{"index":2,"value":[5,6]},{"index":0,"value":[1,2]},)"
                                         R"({"index":3,"value":[7,8]},{"index":1,"value":[3,4]}])");
            break;
        case Primitive::Points:
            changed["x_points"] = parse("[1,2.5,3]");
            changed["z_points"] = parse("[-1,-2,-3.25]");
            break;
        case Primitive::ConvexPolygon:
            changed["points"] = parse(R"([{"x":1,"z":2},{"x":3,"z":-4}])");
            break;
        case Primitive::RectCombinationArea:
            changed["points"] = parse(R"([{"x0":1,"z0":2,"x1":3,"z1":4},{"x0":-1,"z0":0,"x1":5,"z1":6.5}])");
            break;
        default:
            break;
    }
    return changed;
}

}  // namespace Quorvane::primitive::testing
