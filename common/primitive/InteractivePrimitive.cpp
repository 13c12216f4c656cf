#include "common/primitive/InteractivePrimitive.h"

#include "common/primitive/PrimitiveJsonRead.h"
#include "common/runtime/UUID.h"

namespace Quorvane::primitive {

namespace {

void WriteAnchor(JsonValueSink& sink, const char* enableKey, const char* valueKey,
                 const InteractiveAnchor& anchor) {
    WriteBool(sink, enableKey, anchor.enable);
    WriteDouble(sink, valueKey, anchor.value);
}

// A key the reader takes whether present or not: absent is the empty text.
bool ReadGuid(const Json::Value& value, const char* key, std::string& guid) {
    if (!value.isMember(key)) {
        guid.clear();
        return true;
    }
    return json_read::Read(value[key], guid);
}

// Absent keys: not anchored, value 0.
bool ReadAnchor(const Json::Value& value, const char* enableKey, const char* valueKey,
                InteractiveAnchor& anchor) {
    InteractiveAnchor read;
    if (!json_read::Optional(value, enableKey, read.enable) ||
        !json_read::Optional(value, valueKey, read.value)) {
        return false;
    }
    anchor = read;
    return true;
}

// The base keys, then "color", then the rest. A "color" that is not four
// elements stops the reader: the handle keeps its base keys and, bound to no
// parameter, the defaults of everything after; it is kept all the same.
template <class Kind, class ReadRest>
InteractivePrimitive::ReadOutcome ReadKind(Kind& kind, const Json::Value& value, const ReadRest& readRest) {
    using Outcome = InteractivePrimitive::ReadOutcome;
    Kind staged(kind);
    if (!staged.InteractivePrimitive::ConvertFromJsonValue(value)) {
        return Outcome::Refused;
    }
    const Json::Value& colour = value["color"];
    if (!colour.isArray() || colour.size() != 4) {
        kind = std::move(staged);
        return Outcome::Stopped;
    }
    if (!json_read::Read(colour, staged.color) || !readRest(staged)) {
        return Outcome::Refused;
    }
    kind = std::move(staged);
    return Outcome::Read;
}

}  // namespace

bool InteractivePrimitive::ConvertToJsonValue(Json::Value& value) const {
    value["type"] = static_cast<Json::Int>(type_);
    value["name"] = name_;
    value["run_time_guid"] = run_time_guid_;
    return true;
}

bool InteractivePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    using namespace json_read;
    if (!value.isObject() || !IntFits(value["type"], type_, type_) || !value["name"].isString() ||
        !value["run_time_guid"].isString()) {
        return false;
    }
    name_ = value["name"].asString();
    run_time_guid_ = value["run_time_guid"].asString();
    return true;
}

InteractivePrimitive::ReadOutcome InteractivePrimitive::ReadHandle(const Json::Value& value) {
    return ConvertFromJsonValue(value) ? ReadOutcome::Read : ReadOutcome::Refused;
}

bool InteractiveRectPrimitive::ConvertToJsonValue(Json::Value& value) const {
    InteractivePrimitive::ConvertToJsonValue(value);
    JsonValueSink sink(value);
    WriteArray(sink, "color", color);
    WriteAnchor(sink, "init_anch_x_enable", "init_anch_x_value", init_anch_x);
    WriteAnchor(sink, "init_anch_z_enable", "init_anch_z_value", init_anch_z);
    WriteString(sink, "x_param_guid", x_param_guid);
    WriteString(sink, "z_param_guid", z_param_guid);
    WriteString(sink, "w_param_guid", w_param_guid);
    WriteString(sink, "h_param_guid", h_param_guid);
    return true;
}

bool InteractiveCubePrimitive::ConvertToJsonValue(Json::Value& value) const {
    InteractivePrimitive::ConvertToJsonValue(value);
    JsonValueSink sink(value);
    WriteArray(sink, "color", color);
    WriteAnchor(sink, "init_anch_x_enable", "init_anch_x_value", init_anch_x);
    WriteAnchor(sink, "init_anch_y_enable", "init_anch_y_value", init_anch_y);
    WriteAnchor(sink, "init_anch_z_enable", "init_anch_z_value", init_anch_z);
    WriteString(sink, "x_param_guid", x_param_guid);
    WriteString(sink, "y_param_guid", y_param_guid);
    WriteString(sink, "z_param_guid", z_param_guid);
    WriteString(sink, "w_param_guid", w_param_guid);
    WriteString(sink, "d_param_guid", d_param_guid);
    WriteString(sink, "h_param_guid", h_param_guid);
    // Empty for a region without a z angle.
    WriteString(sink, "z_angle_param_guid", z_angle_param_guid);
    return true;
}

bool InteractiveRectPrimitive::ConvertFromJsonValue(const Json::Value& value) {
    return ReadHandle(value) == ReadOutcome::Read;
}

InteractivePrimitive::ReadOutcome InteractiveRectPrimitive::ReadHandle(const Json::Value& value) {
    return ReadKind(*this, value, [&value](InteractiveRectPrimitive& read) {
        return ReadGuid(value, "x_param_guid", read.x_param_guid) &&
               ReadGuid(value, "z_param_guid", read.z_param_guid) &&
               ReadGuid(value, "w_param_guid", read.w_param_guid) &&
               ReadGuid(value, "h_param_guid", read.h_param_guid) &&
               ReadAnchor(value, "init_anch_x_enable", "init_anch_x_value", read.init_anch_x) &&
               ReadAnchor(value, "init_anch_z_enable", "init_anch_z_value", read.init_anch_z);
    });
}

bool InteractiveCubePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    return ReadHandle(value) == ReadOutcome::Read;
}

InteractivePrimitive::ReadOutcome InteractiveCubePrimitive::ReadHandle(const Json::Value& value) {
    return ReadKind(*this, value, [&value](InteractiveCubePrimitive& read) {
        return ReadGuid(value, "x_param_guid", read.x_param_guid) &&
               ReadGuid(value, "y_param_guid", read.y_param_guid) &&
               ReadGuid(value, "z_param_guid", read.z_param_guid) &&
               ReadGuid(value, "w_param_guid", read.w_param_guid) &&
               ReadGuid(value, "d_param_guid", read.d_param_guid) &&
               ReadGuid(value, "h_param_guid", read.h_param_guid) &&
               // Only a region with a z angle names one.
               json_read::Optional(value, "z_angle_param_guid", read.z_angle_param_guid) &&
               ReadAnchor(value, "init_anch_x_enable", "init_anch_x_value", read.init_anch_x) &&
               ReadAnchor(value, "init_anch_y_enable", "init_anch_y_value", read.init_anch_y) &&
               ReadAnchor(value, "init_anch_z_enable", "init_anch_z_value", read.init_anch_z);
    });
}

std::shared_ptr<InteractivePrimitive> InteractivePrimitiveFactory::CreateParameterFromType(
    InteractivePrimitive::PrimitiveType type) {
    switch (type) {
        case InteractivePrimitive::Rect:
            return std::make_shared<InteractiveRectPrimitive>(utility::UUID::GenerateUUID());
        case InteractivePrimitive::Cube:
            return std::make_shared<InteractiveCubePrimitive>(utility::UUID::GenerateUUID());
        default:
            return nullptr;
    }
}

std::shared_ptr<InteractivePrimitive> InteractivePrimitiveFactory::CreateHandleToRead(
    InteractivePrimitive::PrimitiveType type) {
    switch (type) {
        case InteractivePrimitive::Rect:
            return std::make_shared<InteractiveRectPrimitive>(std::string());
        case InteractivePrimitive::Cube: {
            auto cube = std::make_shared<InteractiveCubePrimitive>(std::string());
            cube->color = {1.0F, 1.0F, 0.0F, 1.0F};
            return cube;
        }
        default:
            return nullptr;
    }
}

std::shared_ptr<InteractivePrimitive> InteractivePrimitiveFactory::CreateParameterFromJson(
    const Json::Value& value) {
    if (!value.isObject() || !json_read::IntFits(value["type"], 1, 0xFF)) {
        return nullptr;
    }
    auto primitive =
        CreateHandleToRead(static_cast<InteractivePrimitive::PrimitiveType>(value["type"].asInt()));
    if (primitive && primitive->ReadHandle(value) == InteractivePrimitive::ReadOutcome::Refused) {
        return nullptr;
    }
    return primitive;
}

}  // namespace Quorvane::primitive
