#pragma once

#include <json/value.h>

#include <string>
#include <utility>

namespace Quorvane::primitive {

// Writes a batch's version, tool and list as a JSON value: the result of
// the last element written, so a batch with nothing to draw reports false
// and has no "primitives" key; the first element that fails ends the write
// without being appended.
template <class List>
bool WritePrimitiveBatch(const std::string& version, const std::string& toolRunTimeGuid, const List& primitives,
                         Json::Value& value) {
    value["version"] = version;
    value["tool_run_time_guid"] = toolRunTimeGuid;
    bool written = false;
    for (const auto& primitive : primitives) {
        Json::Value element;
        written = primitive->ConvertToJsonValue(element);
        if (!written) {
            return false;
        }
        value["primitives"].append(std::move(element));
    }
    return written;
}

}  // namespace Quorvane::primitive
