#pragma once

#include <json/value.h>

#include <string>

namespace Quorvane::primitive {

// Writes a batch's version, tool and list: the result of the last element
// written, so a batch with nothing to draw reports false and has no
// "primitives" key; the first element that fails ends the write.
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
        value["primitives"].append(element);
    }
    return written;
}

}  // namespace Quorvane::primitive
