/*
 * Collects drawing primitives in order and moves the batch to and from JSON. A new primitive is
 * shared between the list and the caller, so fields the caller sets afterwards belong to the batch
 * too. Writing goes to a Json::Value or, through a sink, straight to text; reading checks the
 * input before it replaces the version, the guid and the list.
 */
#include "Quorvane/Tools/primitive/PrimitiveBatch.h"

#include "Quorvane/Tools/primitive/PrimitiveBatchJson.h"
#include "Quorvane/Tools/primitive/PrimitiveJsonSink.h"
#include "Quorvane/Tools/primitive/PrimitiveFactory.h"

#include <spdlog/spdlog.h>

namespace Quorvane::primitive {

PrimitiveBatch::PrimitiveBatch(const std::string& toolRunTimeGuid) : tool_run_time_guid_(toolRunTimeGuid) {}

std::shared_ptr<Primitive> PrimitiveBatch::AddPrimitiveInternal(Primitive::PrimitiveType type,
                                                                Primitive::PrimitiveBindToTarget target) {
    auto primitive = PrimitiveFactory::CreateParameterFromType(type);
    // When the factory gives null, the list stays as it was and the caller receives the null, so
    // callers must check before use.
    if (primitive) {
        primitive->SetTarget(target);
        primitives_.push_back(primitive);
    }
    return primitive;
}

bool PrimitiveBatch::ConvertToJsonValue(Json::Value& value) const {
    return WritePrimitiveBatch(version_, tool_run_time_guid_, primitives_, value);
}

bool PrimitiveBatch::WriteJsonText(std::string& text) const {
    text.clear();
    JsonTextSink sink(text);
    sink.BeginObject();
    WriteString(sink, "version", version_);
    WriteString(sink, "tool_run_time_guid", tool_run_time_guid_);
    // Stays false for an empty batch, although text then holds an object with the version and
    // guid. Otherwise the first primitive that fails ends the loop and gives the result.
    bool written = false;
    if (!primitives_.empty()) {
        sink.Key("primitives");
        sink.BeginArray();
        for (const auto& primitive : primitives_) {
            written = primitive->WriteJsonText(sink);
            if (!written) {
                break;
            }
        }
        sink.EndArray();
    }
    sink.EndObject();
    return written;
}

bool PrimitiveBatch::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        spdlog::error("primitive batch: JSON that is not an object refused");
        return false;
    }
    // A missing list and a null one are treated alike: both read as an empty batch.
    const Json::Value& list = value["primitives"];
    if (!value.get("version", "").isString() || !value.get("tool_run_time_guid", "").isString() ||
        !(list.isNull() || list.isArray())) {
        spdlog::error("primitive batch: JSON with a key of the wrong type refused");
        return false;
    }
    // Filled apart from primitives_, so a refusal at the third element leaves the batch as it was.
    PrimitiveList read;
    for (const auto& element : list) {
        if (!Primitive::HasWellTypedBase(element) || !element["type"].isIntegral()) {
            spdlog::error("primitive batch: an element with a key of the wrong type refused the batch");
            return false;
        }
        // An element the factory makes nothing of is dropped without refusing the rest: three
        // elements with one such give two primitives.
        if (auto primitive = PrimitiveFactory::CreateParameterFromJson(element)) {
            read.push_back(std::move(primitive));
        }
    }
    version_ = value.get("version", version_).asString();
    tool_run_time_guid_ = value.get("tool_run_time_guid", tool_run_time_guid_).asString();
    primitives_.swap(read);
    return true;
}

}  // namespace Quorvane::primitive
