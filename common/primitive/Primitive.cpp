#include "common/primitive/Primitive.h"

#include "common/primitive/PrimitiveJsonRead.h"

#include <spdlog/spdlog.h>

namespace Quorvane::primitive {

template <class Sink>
void Primitive::WriteBase(Sink& sink) const {
    sink.Key("type");
    sink.Int(type_);
    sink.Key("target");
    sink.Int(target_);
    sink.Key("name");
    sink.String(name_);
    sink.Key("run_time_guid");
    sink.String(run_time_guid_);
    sink.Key("target_run_time_guid");
    sink.String(target_run_time_guid_);
    sink.Key("pin");
    sink.Bool(pin_);
}

bool Primitive::ConvertToJsonValue(Json::Value& value) const {
    JsonValueSink sink(value);
    WriteBase(sink);
    return WriteFields(sink);
}

bool Primitive::WriteJsonText(JsonTextSink& sink) const {
    sink.BeginObject();
    WriteBase(sink);
    const bool written = WriteFields(sink);
    sink.EndObject();
    return written;
}

bool Primitive::HasWellTypedBase(const Json::Value& value) {
    using namespace json_read;
    return value.isObject() && IntOrAbsent(value, "target", 0, 0xFF) && StringOrAbsent(value, "name") &&
           StringOrAbsent(value, "run_time_guid") && StringOrAbsent(value, "target_run_time_guid") &&
           BoolOrAbsent(value, "pin");
}

bool Primitive::ConvertFromJsonValue(const Json::Value& value) {
    using namespace json_read;
    if (!HasWellTypedBase(value) || !IntFits(value["type"], type_, type_)) {
        spdlog::error("primitive {} of type {}: JSON of another type or with a key of the wrong type refused",
                      run_time_guid_, static_cast<int>(type_));
        return false;
    }
    AssignInt(value, "target", target_);
    AssignString(value, "name", name_);
    AssignString(value, "run_time_guid", run_time_guid_);
    AssignString(value, "target_run_time_guid", target_run_time_guid_);
    AssignBool(value, "pin", pin_);
    return ReadFields(value);
}

}  // namespace Quorvane::primitive
