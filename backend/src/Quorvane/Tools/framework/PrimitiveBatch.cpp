/*
 * Keeps the tool's GUID and leaves the writing of version, GUID and list to WritePrimitiveBatch,
 * whose result it returns unchanged.
 */
#include "Quorvane/Tools/framework/PrimitiveBatch.h"

#include "Quorvane/Tools/framework/Primitive.h"
#include "Quorvane/Tools/framework/PrimitiveListJson.h"

namespace Quorvane::primitive {

PrimitiveBatch::PrimitiveBatch(const std::string& toolRunTimeGuid) : tool_run_time_guid_(toolRunTimeGuid) {}

bool PrimitiveBatch::ConvertToJsonValue(Json::Value& value) const {
    return WritePrimitiveBatch(version_, tool_run_time_guid_, primitives_, value);
}

}  // namespace Quorvane::primitive
