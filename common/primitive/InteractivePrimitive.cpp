#include "common/primitive/InteractivePrimitive.h"

#include "common/primitive/PrimitiveJsonRead.h"
#include "common/runtime/UUID.h"

namespace Quorvane::primitive {

namespace {

void WriteAnchor(JsonValueSink& sink, const char* enableKey, const char* valueKey, const InteractiveAnchor& anchor) {
    WriteBool(sink, enableKey, anchor.enable);
    WriteDouble(sink, valueKey, anchor.value);
}

bool ReadAnchor(const Json::Value& value, const char* enableKey, const char* valueKey,
                InteractiveAnchor& anchor) {
    return json_read::Optional(value, enableKey, anchor.enable) &&
           json_read::Optional(value, valueKey, anchor.value);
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
    if (!value.isObject() || !IntFits(value["type"], type_, type_) || !StringOrAbsent(value, "name") ||
        !StringOrAbsent(value, "run_time_guid")) {
        return false;
    }
    AssignString(value, "name", name_);
    AssignString(value, "run_time_guid", run_time_guid_);
    return true;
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
    // Only a region with a z angle names one.
    if (!z_angle_param_guid.empty()) {
        WriteString(sink, "z_angle_param_guid", z_angle_param_guid);
    }
    return true;
}

bool InteractiveRectPrimitive::ConvertFromJsonValue(const Json::Value& value) {
    using json_read::Optional;
    // The base keys are read only with the kind's, into a staged copy.
    return ReadStaged(*this, [&value](InteractiveRectPrimitive& read) {
        return read.InteractivePrimitive::ConvertFromJsonValue(value) &&
               json_read::Required(value, "color", read.color) &&
               Optional(value, "x_param_guid", read.x_param_guid) &&
               Optional(value, "z_param_guid", read.z_param_guid) &&
               Optional(value, "w_param_guid", read.w_param_guid) &&
               Optional(value, "h_param_guid", read.h_param_guid) &&
               ReadAnchor(value, "init_anch_x_enable", "init_anch_x_value", read.init_anch_x) &&
               ReadAnchor(value, "init_anch_z_enable", "init_anch_z_value", read.init_anch_z);
    });
}

bool InteractiveCubePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    using json_read::Optional;
    return ReadStaged(*this, [&value](InteractiveCubePrimitive& read) {
        return read.InteractivePrimitive::ConvertFromJsonValue(value) &&
               json_read::Required(value, "color", read.color) &&
               Optional(value, "x_param_guid", read.x_param_guid) &&
               Optional(value, "y_param_guid", read.y_param_guid) &&
               Optional(value, "z_param_guid", read.z_param_guid) &&
               Optional(value, "w_param_guid", read.w_param_guid) &&
               Optional(value, "d_param_guid", read.d_param_guid) &&
               Optional(value, "h_param_guid", read.h_param_guid) &&
               Optional(value, "z_angle_param_guid", read.z_angle_param_guid) &&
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

std::shared_ptr<InteractivePrimitive> InteractivePrimitiveFactory::CreateParameterFromJson(const Json::Value& value) {
    if (!value.isObject() || !json_read::IntFits(value["type"], 1, 0xFF)) {
        return nullptr;
    }
    auto primitive = CreateParameterFromType(static_cast<InteractivePrimitive::PrimitiveType>(value["type"].asInt()));
    if (primitive && !primitive->ConvertFromJsonValue(value)) {
        return nullptr;
    }
    return primitive;
}

}  // namespace Quorvane::primitive
