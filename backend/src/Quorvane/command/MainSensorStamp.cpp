/*
 * Stamps a sender's id into published command text and reads it back from a parsed command.
 */
#include "Quorvane/command/MainSensorStamp.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::command {

std::string StampMainSensorId(const std::string& text, const std::string& mainSensorId) {
    Json::Value value;
    if (!utility::ParseJsonText(text, value)) {
        return text;
    }
    if (value.isObject()) {
        value[kMainSensorIdKey] = mainSensorId;
    } else if (value.isArray()) {
        // Iterates by reference so that the stamps land in the array itself; nested arrays are not
        // entered.
        for (Json::Value& element : value) {
            if (element.isObject()) {
                element[kMainSensorIdKey] = mainSensorId;
            }
        }
    } else {
        return text;
    }
    return utility::JsonToStdString(value);
}

std::string MainSensorIdOf(const Json::Value& command) {
    // JsonCpp refuses a key lookup on an array or a scalar.
    if (!command.isObject()) {
        return {};
    }
    const Json::Value& id = command[kMainSensorIdKey];
    return id.isString() ? id.asString() : std::string();
}

}  // namespace Quorvane::command
