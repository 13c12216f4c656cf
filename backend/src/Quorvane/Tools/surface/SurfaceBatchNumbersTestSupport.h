#pragma once

// The numbers a surface tool's display batch carries, read from its stored
// form before any text is written (the text writes NaN as null, so a search
// of the text for "nan" finds nothing).

#include "Quorvane/Tools/primitive/PrimitiveBatch.h"

#include <json/value.h>

#include <cmath>
#include <functional>
#include <string>

namespace Quorvane::tools::testing {

// The places of the batch's numbers that are not finite, one a line; empty
// when there is none. "float_value" (the value a label shows, NaN without a
// result) is not a place and is left out.
inline std::string NonFiniteNumbers(const primitive::PrimitiveBatch& batch) {
    if (batch.GetPrimitives().empty()) {
        return {};
    }
    Json::Value written;
    if (!batch.ConvertToJsonValue(written)) {
        return "the batch is not written\n";
    }
    std::string found;
    std::function<void(const Json::Value&, const std::string&)> walk = [&](const Json::Value& value,
                                                                           const std::string& path) {
        if (value.isObject()) {
            for (const auto& name : value.getMemberNames()) {
                if (name != "float_value") {
                    walk(value[name], path + "." + name);
                }
            }
        } else if (value.isArray()) {
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                walk(value[i], path + "[" + std::to_string(i) + "]");
            }
        } else if (value.isDouble() && !std::isfinite(value.asDouble())) {
            found += path + "\n";
        }
    };
    walk(written["primitives"], "primitives");
    return found;
}

}  // namespace Quorvane::tools::testing
