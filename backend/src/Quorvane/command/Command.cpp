#include "Quorvane/command/Command.h"

#include <json/value.h>

#include <cmath>
#include <limits>

namespace Quorvane::command {
namespace {

// "group" as the sender gave it: integers unchanged, reals truncated, booleans
// as 0/1, absent or null as 0. Anything else, or a value outside 32 bits, is a
// reading error like the library's own type errors.
std::int32_t ReadGroup(const Json::Value& value) {
    if (value.isNull()) {
        return 0;
    }
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isIntegral()) {
        if (!value.isInt()) {
            throw Json::LogicError("\"group\" is outside the 32-bit range");
        }
        return value.asInt();
    }
    if (value.isDouble()) {
        const double number = std::trunc(value.asDouble());
        if (!std::isfinite(number) || number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            throw Json::LogicError("\"group\" is outside the 32-bit range");
        }
        return static_cast<std::int32_t>(number);
    }
    throw Json::LogicError("\"group\" is not a number");
}

std::string ReadString(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (!value.isString()) {
        throw Json::LogicError(std::string("\"") + key + "\" is missing or not a string");
    }
    return value.asString();
}

}  // namespace

Command::Command(std::string guidText, std::string nameText, std::string descriptionText, std::int32_t groupValue)
    : guid(std::move(guidText)),
      name(std::move(nameText)),
      description(std::move(descriptionText)),
      group(groupValue),
      continuation_guids{guid} {}

bool Command::ConvertToJsonValue(Json::Value& value) const {
    value["group"] = group;
    value["name"] = name;
    value["description"] = description;
    value["guid"] = guid;
    value["run_time_guid"] = run_time_guid;
    Json::Value errorValue(Json::objectValue);
    const bool written = error.ConvertToJsonValue(errorValue);
    value["error"] = errorValue;
    return written;
}

bool Command::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        throw Json::LogicError("a command must be a JSON object");
    }
    group = ReadGroup(value["group"]);
    name = ReadString(value, "name");
    guid = ReadString(value, "guid");
    description = ReadString(value, "description");
    run_time_guid = ReadString(value, "run_time_guid");
    return true;
}

VekCommand::VekCommand(std::string guidText, std::string nameText, std::string descriptionText, std::int32_t groupValue,
                       bool corePending, bool logicPending, bool needToSend, bool sendAsBuffer, bool discardableValue)
    : Command(std::move(guidText), std::move(nameText), std::move(descriptionText), groupValue),
      core_work_pending(corePending),
      logic_work_pending(logicPending),
      need_to_send(needToSend),
      send_as_buffer(sendAsBuffer),
      discardable(discardableValue) {}

}  // namespace Quorvane::command
