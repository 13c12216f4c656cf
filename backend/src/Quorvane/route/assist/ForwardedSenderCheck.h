#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane::route {

// Which main sensor this sensor takes forwarded commands from: the one its
// layout names. A main sensor, or a sensor whose layout names no other
// sensor as its main sensor, takes none. A command that names another
// sender is counted and logged and goes no further; one that names no
// sender at all is taken.
class ForwardedSenderCheck {
public:
    explicit ForwardedSenderCheck(const SensorLayoutInfoType& layout);
    ForwardedSenderCheck(bool mainSensor, const std::string& ownId, const std::string& namedMain);

    // True when the command (an element of a published text) comes from
    // this sensor's main sensor.
    bool Accept(const Json::Value& command);
    // The same for a published text holding one command.
    bool AcceptText(const std::string& text);

    // Empty when this sensor takes forwarded commands from no one.
    const std::string& MainSensorId() const { return main_sensor_id_; }
    std::uint64_t Dropped() const { return dropped_; }

private:
    std::string main_sensor_id_;
    std::uint64_t dropped_ = 0;
};

}  // namespace Quorvane::route
