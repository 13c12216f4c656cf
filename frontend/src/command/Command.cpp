#include "command/Command.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::cmd {

Command::Command(std::string guid, std::int32_t group, std::string name, std::string description)
    : guid_(std::move(guid)), name_(std::move(name)), description_(std::move(description)), group_(group) {}

bool Command::ConvertToJsonValue(Json::Value& value) const {
    value["group"] = group_;
    value["name"] = name_;
    value["description"] = description_;
    value["guid"] = guid_;
    value["run_time_guid"] = run_time_guid_;
    return true;
}

bool Command::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    // A member of another type leaves its field as it was: asInt or asString would throw.
    if (value["group"].isInt()) {
        group_ = value["group"].asInt();
    }
    const auto text = [&value](const char* key, std::string& field) {
        if (value[key].isString()) {
            field = value[key].asString();
        }
    };
    text("name", name_);
    text("guid", guid_);
    text("description", description_);
    text("run_time_guid", run_time_guid_);
    if (!value.isMember("error_msg")) {
        // No record reads as level 0, code 0, empty text.
        error_ = error::ErrorMsg();
        return true;
    }
    return error_.ConvertFromJsonValue(value["error_msg"]);
}

}  // namespace Quorvane::cmd
