#include "Quorvane/parameter/SettingsFile.h"

#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::setting {

namespace filesystem = utility::filesystem;

SettingsFileStatus ReadSettingsFile(const std::string& path, Json::Value& value, std::string& error) {
    if (!filesystem::FileExists(path)) {
        error = "no such file";
        return SettingsFileStatus::Missing;
    }
    std::string text;
    // Only a regular file within the JSON text limit is read: a directory, a
    // FIFO or a huge sparse file at the path is refused like an unreadable one.
    if (!filesystem::ReadTextFile(path, text, &error, utility::kMaxJsonTextBytes)) {
        return SettingsFileStatus::Unreadable;
    }
    if (!utility::ParseJsonFileText(text, value, &error)) {
        return SettingsFileStatus::Malformed;
    }
    return SettingsFileStatus::Loaded;
}

bool WriteSettingsFile(const std::string& path, const Json::Value& value, const std::string& indentation,
                       std::string& error) {
    return filesystem::WriteFileAtomically(path, utility::JsonToStdString(value, indentation), &error);
}

}  // namespace Quorvane::setting
