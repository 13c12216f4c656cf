/*
 * Builds, writes and reads back the list of primitives for one drawing pass. New entries come from
 * PrimitiveFactory, by type code or from a JSON record, and a code it has no class for adds
 * nothing. Writing goes either into a JSON value through WritePrimitiveBatch or straight into text
 * through JsonTextSink, and both report the result of the last primitive tried.
 */
#include "common/primitive/PrimitiveBatch.h"

#include "common/primitive/PrimitiveBatchJson.h"
#include "common/primitive/PrimitiveFactory.h"
#include "common/primitive/PrimitiveJsonSink.h"

namespace Quorvane::primitive {

PrimitiveBatch::PrimitiveBatch(const std::string& toolRunTimeGuid) : tool_run_time_guid_(toolRunTimeGuid) {}

std::shared_ptr<Primitive> PrimitiveBatch::AddPrimitiveInternal(Primitive::PrimitiveType type,
                                                                Primitive::PrimitiveBindToTarget target) {
    auto primitive = PrimitiveFactory::CreateParameterFromType(type);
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
    bool written = false;
    // Without this test an empty batch would come out of the sink as "primitives":null, a key the
    // value form leaves out.
    if (!primitives_.empty()) {
        sink.Key("primitives");
        sink.BeginArray();
        for (const auto& primitive : primitives_) {
            written = primitive->WriteJsonText(sink);
            if (!written) {
                break;
            }
        }
        // Reached after a failed primitive too, so this array and the outer object are still
        // closed although the list is cut short.
        sink.EndArray();
    }
    sink.EndObject();
    return written;
}

bool PrimitiveBatch::ConvertFromJsonValue(const Json::Value& value) {
    primitives_.clear();
    version_ = value["version"].asString();
    tool_run_time_guid_ = value["tool_run_time_guid"].asString();
    for (const Json::Value& element : value["primitives"]) {
        if (auto primitive = PrimitiveFactory::CreateParameterFromJson(element)) {
            primitives_.push_back(std::move(primitive));
        }
    }
    return true;
}

}  // namespace Quorvane::primitive
