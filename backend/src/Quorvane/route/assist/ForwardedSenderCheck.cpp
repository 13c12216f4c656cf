#include "Quorvane/route/assist/ForwardedSenderCheck.h"

#include "Quorvane/command/MainSensorStamp.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::route {
namespace {

constexpr std::size_t kLoggedChars = 64;

}  // namespace

ForwardedSenderCheck::ForwardedSenderCheck(const SensorLayoutInfoType& layout)
    : ForwardedSenderCheck(std::get<0>(layout), std::get<1>(layout), std::get<0>(std::get<2>(layout))) {}

ForwardedSenderCheck::ForwardedSenderCheck(bool mainSensor, const std::string& ownId,
                                           const std::string& namedMain) {
    if (!mainSensor && namedMain != ownId) {
        main_sensor_id_ = namedMain;
    }
}

bool ForwardedSenderCheck::Accept(const Json::Value& forwarded) {
    // A main sensor that names no sender (one that does not stamp its
    // commands) is still listened to; only another named sender is not.
    if (forwarded.isObject() && !forwarded.isMember(command::kMainSensorIdKey)) {
        return true;
    }
    const std::string sender = command::MainSensorIdOf(forwarded);
    if (!main_sensor_id_.empty() && sender == main_sensor_id_) {
        return true;
    }
    ++dropped_;
    const Json::Value& guid = forwarded.isObject() ? forwarded["guid"] : Json::Value::nullSingleton();
    // Both texts come from the network: only their beginnings reach the log.
    spdlog::warn("forwarded command {} dropped ({} so far): sent by \"{}\", {}",
                 guid.isString() ? guid.asString().substr(0, kLoggedChars) : "?", dropped_,
                 sender.substr(0, kLoggedChars),
                 main_sensor_id_.empty() ? "this sensor takes forwarded commands from no main sensor"
                                         : "this sensor's main sensor is \"" + main_sensor_id_ + "\"");
    return false;
}

bool ForwardedSenderCheck::AcceptText(const std::string& text) {
    Json::Value value;
    if (!utility::ParseJsonText(text, value)) {
        value = Json::Value();
    }
    return Accept(value);
}

}  // namespace Quorvane::route
