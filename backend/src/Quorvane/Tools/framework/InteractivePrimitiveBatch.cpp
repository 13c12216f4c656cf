/*
 * Keeps the tool's GUID and lets WritePrimitiveBatch write version, GUID and list; an empty list
 * or a failing element makes the conversion return false.
 */
#include "Quorvane/Tools/framework/InteractivePrimitiveBatch.h"

#include "Quorvane/Tools/framework/InteractivePrimitive.h"
#include "Quorvane/Tools/framework/PrimitiveListJson.h"

namespace Quorvane::primitive {

InteractivePrimitiveBatch::InteractivePrimitiveBatch(const std::string& toolRunTimeGuid)
    : tool_run_time_guid_(toolRunTimeGuid) {}

bool InteractivePrimitiveBatch::ConvertToJsonValue(Json::Value& value) const {
    return WritePrimitiveBatch(version_, tool_run_time_guid_, primitives_, value);
}

}  // namespace Quorvane::primitive
