#include "common/primitive/Primitive.h"

#include <json/value.h>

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

bool Primitive::ConvertFromJsonValue(const Json::Value& value) {
    type_ = static_cast<PrimitiveType>(value["type"].asInt());
    target_ = static_cast<PrimitiveBindToTarget>(value["target"].asInt());
    name_ = value["name"].asString();
    run_time_guid_ = value["run_time_guid"].asString();
    target_run_time_guid_ = value["target_run_time_guid"].asString();
    pin_ = value["pin"].asBool();
    return true;
}

}  // namespace Quorvane::primitive
