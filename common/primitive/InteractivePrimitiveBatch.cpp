#include "common/primitive/InteractivePrimitiveBatch.h"

#include "common/primitive/PrimitiveBatchJson.h"

namespace Quorvane::primitive {

InteractivePrimitiveBatch::InteractivePrimitiveBatch(const std::string& toolRunTimeGuid)
    : tool_run_time_guid_(toolRunTimeGuid) {}

std::shared_ptr<InteractivePrimitive> InteractivePrimitiveBatch::AddPrimitiveInternal(
    InteractivePrimitive::PrimitiveType type) {
    auto primitive = InteractivePrimitiveFactory::CreateParameterFromType(type);
    if (primitive) {
        primitives_.push_back(primitive);
    }
    return primitive;
}

bool InteractivePrimitiveBatch::ConvertToJsonValue(Json::Value& value) const {
    return WritePrimitiveBatch(version_, tool_run_time_guid_, primitives_, value);
}

bool InteractivePrimitiveBatch::ConvertFromJsonValue(const Json::Value& value) {
    return ReadPrimitiveBatch<InteractivePrimitiveFactory>(
        value, "interactive primitive batch", [](const Json::Value& element) { return element.isObject(); },
        version_, tool_run_time_guid_, primitives_);
}

}  // namespace Quorvane::primitive
