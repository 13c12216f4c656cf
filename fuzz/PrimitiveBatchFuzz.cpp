// A tool's display batch and interactive batch as the desktop program
// receives them; every primitive read is written and read back into a new
// one of its kind, which must write the same JSON. The input is also read
// as one primitive of each kind and as one handle of each kind.

#include "Quorvane/Tools/primitive/InteractivePrimitiveBatch.h"
#include "Quorvane/Tools/primitive/PrimitiveBatch.h"
#include "Quorvane/Tools/primitive/PrimitiveFactory.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Quorvane::primitive;

std::string Written(const Primitive& primitive) {
    Json::Value value(Json::objectValue);
    primitive.ConvertToJsonValue(value);
    return Quorvane::utility::JsonToStdString(value);
}

std::string Written(const InteractivePrimitive& handle) {
    Json::Value value(Json::objectValue);
    handle.ConvertToJsonValue(value);
    return Quorvane::utility::JsonToStdString(value);
}

template <class Factory, class Kind>
void ExpectFixedPoint(const Kind& read) {
    Json::Value written(Json::objectValue);
    read.ConvertToJsonValue(written);
    const auto again = Factory::CreateParameterFromJson(written);
    if (!again || Written(*again) != Written(read)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    PrimitiveBatch batch("fuzz");
    if (batch.ConvertFromJsonValue(value)) {
        for (const auto& primitive : batch.GetPrimitives()) {
            ExpectFixedPoint<PrimitiveFactory>(*primitive);
        }
        std::string text;
        batch.WriteJsonText(text);
    }
    InteractivePrimitiveBatch handles("fuzz");
    if (handles.ConvertFromJsonValue(value)) {
        for (const auto& handle : handles.GetPrimitives()) {
            ExpectFixedPoint<InteractivePrimitiveFactory>(*handle);
        }
    }
    for (int code = 1; code <= 32; ++code) {
        if (auto primitive =
                PrimitiveFactory::CreateParameterFromType(static_cast<Primitive::PrimitiveType>(code))) {
            primitive->ConvertFromJsonValue(value);
        }
    }
    for (int code = 1; code <= 2; ++code) {
        InteractivePrimitiveFactory::CreateParameterFromType(
            static_cast<InteractivePrimitive::PrimitiveType>(code))
            ->ConvertFromJsonValue(value);
    }
    return 0;
}
