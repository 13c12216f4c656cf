#include "Quorvane/command/Command.h"

#include "Quorvane/command/CommandJsonReader.h"

namespace Quorvane::command {
namespace {

// The envelope's strings are required: a missing one is a reading error,
// not a false result.
std::string ReadString(const Json::Value& object, const char* key) {
    if (!object.isMember(key)) {
        reader::Refuse(key, "is missing");
    }
    std::string text;
    reader::Read(object[key], key, text);
    return text;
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
    // Integers as sent, reals truncated once they fit 32 bits, booleans as
    // 0/1. The sender's group replaces the class's: a request without one
    // (or with null) names group 0, which no control serves.
    reader::ReadOrZero(value, "group", group);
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
