#include "common/primitive/InteractivePrimitiveBatch.h"

#include "common/primitive/PrimitiveBatchJson.h"

#include <spdlog/spdlog.h>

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
    const Json::Value& list = value.isObject() ? value["primitives"] : Json::Value::nullSingleton();
    if (!value.isObject() || !value["version"].isString() || !value["tool_run_time_guid"].isString() ||
        !(list.isNull() || list.isArray())) {
        spdlog::error(
            "interactive primitive batch: JSON that is not an object or with a key missing or of the "
            "wrong type refused");
        return false;
    }
    PrimitiveList read;
    read.reserve(list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& element = list[i];
        const Json::Value& type = element.isObject() ? element["type"] : Json::Value::nullSingleton();
        if (!type.isIntegral()) {
            spdlog::error(
                "interactive primitive batch: element {} with a key of the wrong type refused the batch", i);
            return false;
        }
        // A code without a kind may come from a newer sensor: skipped.
        auto handle = type.isInt64() && type.asInt64() >= 1 && type.asInt64() <= 0xFF
                          ? InteractivePrimitiveFactory::CreateHandleToRead(
                                static_cast<InteractivePrimitive::PrimitiveType>(type.asInt64()))
                          : nullptr;
        if (!handle) {
            continue;
        }
        // A handle whose reader stopped is kept; one with a key of the wrong
        // type refuses the batch.
        if (handle->ReadHandle(element) == InteractivePrimitive::ReadOutcome::Refused) {
            spdlog::error("interactive primitive batch: element {} of type {} refused the batch", i,
                          type.asInt64());
            return false;
        }
        read.push_back(std::move(handle));
    }
    version_ = value["version"].asString();
    tool_run_time_guid_ = value["tool_run_time_guid"].asString();
    primitives_.swap(read);
    return true;
}

}  // namespace Quorvane::primitive
