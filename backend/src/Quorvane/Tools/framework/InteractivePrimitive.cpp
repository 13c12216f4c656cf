/*
 * Writes a draggable handle's GUID, name and type to three JSON keys and reads them back.
 */
#include "Quorvane/Tools/framework/InteractivePrimitive.h"

#include <json/value.h>

namespace Quorvane::primitive {

bool InteractivePrimitive::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = name_;
    value["type"] = static_cast<Json::Int>(type_);
    return true;
}

bool InteractivePrimitive::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    // Just the low eight bits are kept, so a stored 257 is read as type 1.
    type_ = static_cast<PrimitiveType>(value["type"].asInt() & 0xFF);
    name_ = value["name"].asString();
    run_time_guid_ = value["run_time_guid"].asString();
    return true;
}

}  // namespace Quorvane::primitive
