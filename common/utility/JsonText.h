#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::utility {

// The system's JSON text form: compact, one line, keys in ascending order.
std::string JsonToStdString(const Json::Value& value);
std::shared_ptr<std::string> JsonToSptrStdString(const Json::Value& value);

// Limits of every JSON text read: no settings, localisation or project file
// and no request comes near them, while a hostile datagram, frame or file
// nested deeper would make the reader throw (or, unbounded, run out of stack)
// and a longer one would only cost memory.
constexpr std::size_t kMaxJsonDepth = 256;
constexpr std::size_t kMaxJsonTextBytes = 16u * 1024u * 1024u;

// The one guarded entry for JSON text from outside the process (datagrams,
// transport frames, service requests, settings and project files). Text
// longer than kMaxJsonTextBytes or nested deeper than kMaxJsonDepth is
// refused, and nothing the reader throws leaves it: false, with the reason
// in errors. keepComments chooses the reader's default (comments collected)
// or the file form (dropped).
bool ParseJsonText(std::string_view text, Json::Value& value, std::string* errors = nullptr,
                   bool keepComments = true);

// ParseJsonText for texts of megabytes (display batches of a hundred
// thousand points); every entry reads plain JSON by the quick reader, to the
// same values, and anything else by the full reader.
bool ParseLargeJsonText(std::string_view text, Json::Value& value, std::string* errors = nullptr);

// Parses with the reader's defaults through ParseJsonText. The value must
// not be used when the flag is false.
std::pair<bool, std::shared_ptr<Json::Value>> StdStringToJson(const std::string& text);

// File form: the same writer settings with a chosen indentation (the
// application settings file uses a tab); files are read without comments.
std::string JsonToStdString(const Json::Value& value, const std::string& indentation);
bool ParseJsonFileText(const std::string& text, Json::Value& value, std::string* errors = nullptr);

}  // namespace Quorvane::utility
