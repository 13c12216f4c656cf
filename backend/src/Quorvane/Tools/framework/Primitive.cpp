/*
 * Writes the fields common to display primitives to JSON and reads them back under the same keys,
 * which must match in both directions.
 */
#include "Quorvane/Tools/framework/Primitive.h"

#include <json/value.h>

namespace Quorvane::primitive {

bool Primitive::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = name_;
    value["type"] = static_cast<Json::Int>(type_);
    value["target"] = static_cast<Json::Int>(target_);
    value["target_run_time_guid"] = target_run_time_guid_;
    value["pin"] = pin_;
    return true;
}

bool Primitive::ConvertFromJsonValue(const Json::Value& value) {
    // Checked before anything is assigned, so a refused value leaves the primitive as it was.
    if (!value.isObject()) {
        return false;
    }
    run_time_guid_ = value["run_time_guid"].asString();
    name_ = value["name"].asString();
    // Masking keeps type and target within eight bits: 258 is read as 2.
    type_ = static_cast<PrimitiveType>(value["type"].asInt() & 0xFF);
    target_ = static_cast<PrimitiveBindToTarget>(value["target"].asInt() & 0xFF);
    target_run_time_guid_ = value["target_run_time_guid"].asString();
    pin_ = value["pin"].asBool();
    return true;
}

}  // namespace Quorvane::primitive
