#include "common/utility/JsonText.h"

#include "common/utility/JsonTextReader.h"
#include "common/utility/LongJsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <sstream>
#include <string>

namespace Quorvane::utility {

std::string JsonToStdString(const Json::Value& value, const std::string& indentation) {
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "None";
    builder["indentation"] = indentation;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream stream;
    writer->write(value, &stream);
    return stream.str();
}

std::string JsonToStdString(const Json::Value& value) {
    return JsonToStdString(value, "");
}

std::shared_ptr<std::string> JsonToSptrStdString(const Json::Value& value) {
    return std::make_shared<std::string>(JsonToStdString(value));
}

namespace {

bool ParseBounded(std::string_view text, Json::Value& value, std::string* errors, bool keepComments,
                  std::size_t maxBytes) {
    std::string ignored;
    std::string& reason = errors ? *errors : ignored;
    reason.clear();
    if (text.size() > maxBytes) {
        reason = "JSON text of " + std::to_string(text.size()) + " bytes is longer than the limit of " +
                 std::to_string(maxBytes);
        return false;
    }
    // Plain JSON (all the system writes) through the quick reader, to the
    // same values; the rest (comments, trailing commas, what is not JSON)
    // through the full one, which also says why. Half the depth limit keeps
    // what the quick reader takes well inside it.
    {
        Json::Value quick;
        if (JsonTextReader::Read(text, quick, kMaxJsonDepth / 2)) {
            value.swap(quick);
            return true;
        }
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = keepComments;
    // The reader throws once a text nests deeper than this.
    builder["stackLimit"] = static_cast<Json::UInt>(kMaxJsonDepth);
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        return reader->parse(text.data(), text.data() + text.size(), &value, &reason);
    } catch (const Json::Exception& error) {
        reason = "JSON text nested deeper than " + std::to_string(kMaxJsonDepth) + " levels or unreadable (" +
                 error.what() + ")";
    } catch (const std::exception& error) {
        reason = std::string("JSON text not read: ") + error.what();
    }
    return false;
}

}  // namespace

bool ParseJsonText(std::string_view text, Json::Value& value, std::string* errors, bool keepComments) {
    return ParseBounded(text, value, errors, keepComments, kMaxJsonTextBytes);
}

bool ParseLongJsonText(std::string_view text, Json::Value& value, std::size_t maxBytes, std::string* errors) {
    return ParseBounded(text, value, errors, true, maxBytes);
}

bool ParseLargeJsonText(std::string_view text, Json::Value& value, std::string* errors) {
    return ParseJsonText(text, value, errors);
}

std::pair<bool, std::shared_ptr<Json::Value>> StdStringToJson(const std::string& text) {
    auto value = std::make_shared<Json::Value>();
    const bool ok = ParseJsonText(text, *value);
    return {ok, value};
}

std::pair<bool, std::shared_ptr<Json::Value>> LongStdStringToJson(const std::string& text,
                                                                  std::size_t maxBytes) {
    auto value = std::make_shared<Json::Value>();
    const bool ok = ParseLongJsonText(text, *value, maxBytes);
    return {ok, value};
}

bool ParseJsonFileText(const std::string& text, Json::Value& value, std::string* errors) {
    return ParseJsonText(text, value, errors, false);
}

}  // namespace Quorvane::utility
