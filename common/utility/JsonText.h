#pragma once

#include <memory>
#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::utility {

// The system's JSON text form: compact, one line, keys in ascending order.
std::string JsonToStdString(const Json::Value& value);
std::shared_ptr<std::string> JsonToSptrStdString(const Json::Value& value);

// Parses with the reader's defaults. The value must not be used when the
// flag is false.
std::pair<bool, std::shared_ptr<Json::Value>> StdStringToJson(const std::string& text);

// File form: the same writer settings with a chosen indentation (the
// application settings file uses a tab); files are read without comments.
std::string JsonToStdString(const Json::Value& value, const std::string& indentation);
bool ParseJsonFileText(const std::string& text, Json::Value& value, std::string* errors = nullptr);

}  // namespace Quorvane::utility
