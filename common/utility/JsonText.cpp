#include "common/utility/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <sstream>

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

std::string JsonToStdString(const Json::Value& value) { return JsonToStdString(value, ""); }

std::shared_ptr<std::string> JsonToSptrStdString(const Json::Value& value) {
    return std::make_shared<std::string>(JsonToStdString(value));
}

std::pair<bool, std::shared_ptr<Json::Value>> StdStringToJson(const std::string& text) {
    auto value = std::make_shared<Json::Value>();
    Json::CharReaderBuilder builder;
    std::istringstream stream(text);
    std::string errors;
    const bool ok = Json::parseFromStream(builder, stream, value.get(), &errors);
    return {ok, value};
}

bool ParseJsonFileText(const std::string& text, Json::Value& value, std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::istringstream stream(text);
    std::string ignored;
    return Json::parseFromStream(builder, stream, &value, errors ? errors : &ignored);
}

}  // namespace Quorvane::utility
