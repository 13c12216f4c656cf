/*
 * Takes the assist ids from the text of a settings file and checks that each can serve as a folder
 * name. ReadAssistSensorIds loads the file within a size limit and passes its text to
 * ParseAssistSensorIds, which goes down the JSON level by level and gives up with an empty result
 * at the first level of another type.
 */
#include "emulator/scene/AssistSensorIds.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

#include <fstream>
#include <system_error>

namespace Quorvane::emulator {

bool IsValidAssistId(std::string_view id) {
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (const char c : id) {
        const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-';
        if (!fits) {
            return false;
        }
    }
    return true;
}

AssistSensorIds ParseAssistSensorIds(std::string_view settingsText) {
    AssistSensorIds result;
    Json::Value root;
    if (!utility::ParseJsonText(settingsText, root, nullptr, false) || !root.isObject()) {
        return result;
    }
    const Json::Value& global = root["global_setting"];
    if (!global.isObject() || !global["list"].isArray() || global["list"].empty()) {
        return result;
    }
    // Only the first list entry is looked at.
    const Json::Value& first = global["list"][0];
    if (!first.isObject() || !first["sensor_layout"].isObject()) {
        return result;
    }
    const Json::Value& assists = first["sensor_layout"]["assist_sensor"];
    if (!assists.isArray()) {
        return result;
    }
    // Collected apart from the result, so that it holds all ids or none: "A" followed by "../x"
    // gives no ids and refused "../x".
    std::vector<std::string> ids;
    for (const Json::Value& assist : assists) {
        if (!assist.isObject() || !assist["sensor_id"].isString()) {
            return result;
        }
        std::string id = assist["sensor_id"].asString();
        if (!IsValidAssistId(id)) {
            result.refused = std::move(id);
            return result;
        }
        ids.push_back(std::move(id));
    }
    result.ids = std::move(ids);
    return result;
}

AssistSensorIds ReadAssistSensorIds(const std::filesystem::path& settingsFile) {
    std::error_code error;
    // With the error_code a missing file is reported here and not thrown.
    const auto size = std::filesystem::file_size(settingsFile, error);
    if (error || size > utility::kMaxJsonTextBytes) {
        return {};
    }
    std::ifstream in(settingsFile, std::ios::binary);
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts the text to what was really read; a file that cannot be opened leaves it empty.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseAssistSensorIds(text);
}

}  // namespace Quorvane::emulator
