#pragma once

#include <string>

namespace Json {
class Value;
}

namespace Quorvane::setting {

enum class SettingsFileStatus { Loaded, Missing, Unreadable, Malformed };

// Reads and parses a settings file (comments allowed and dropped). error
// says what went wrong for every status but Loaded.
SettingsFileStatus ReadSettingsFile(const std::string& path, Json::Value& value, std::string& error);

// Writes the whole document beside the target and renames it over the
// target, so a failure or power loss never leaves a torn file; error says
// why it failed.
bool WriteSettingsFile(const std::string& path, const Json::Value& value, const std::string& indentation,
                       std::string& error);

}  // namespace Quorvane::setting
