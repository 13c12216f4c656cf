#pragma once

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cstdint>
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

// Reads a batch's version, tool and list (what names the batch in the log):
// an element whose code has no kind is skipped, one with a key of the wrong
// type or one its kind refuses refuses the batch with one log line, the
// outputs unchanged. Factory makes a kind by code; wellTyped checks an
// element's base keys.
template <class Factory, class List, class WellTyped>
bool ReadPrimitiveBatch(const Json::Value& value, const char* what, const WellTyped& wellTyped,
                        std::string& version, std::string& toolRunTimeGuid, List& primitives) {
    const Json::Value& list = value.isObject() ? value["primitives"] : Json::Value::nullSingleton();
    if (!value.isObject() || !value.get("version", "").isString() ||
        !value.get("tool_run_time_guid", "").isString() || !(list.isNull() || list.isArray())) {
        spdlog::error("{}: JSON that is not an object or with a key of the wrong type refused", what);
        return false;
    }
    List read;
    read.reserve(list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& element = list[i];
        if (!wellTyped(element) || !element["type"].isIntegral()) {
            spdlog::error("{}: element {} with a key of the wrong type refused the batch", what, i);
            return false;
        }
        // A code without a kind may come from a newer sensor: skipped.
        const Json::Value& type = element["type"];
        auto primitive = type.isInt64() && type.asInt64() >= 1 && type.asInt64() <= 0xFF
                             ? Factory::CreateParameterFromType(static_cast<std::uint8_t>(type.asInt64()))
                             : nullptr;
        if (!primitive) {
            continue;
        }
        // A half-read primitive would be drawn wrong: the batch is refused whole.
        if (!primitive->ConvertFromJsonValue(element)) {
            spdlog::error("{}: element {} of type {} refused the batch", what, i, type.asInt64());
            return false;
        }
        read.push_back(std::move(primitive));
    }
    version = value.get("version", version).asString();
    toolRunTimeGuid = value.get("tool_run_time_guid", toolRunTimeGuid).asString();
    primitives.swap(read);
    return true;
}

}  // namespace Quorvane::primitive
