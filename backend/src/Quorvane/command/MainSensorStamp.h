#pragma once

#include <string>

namespace Json {
class Value;
}

// The sender's name on what a main sensor publishes to the other backends:
// its device id under one key of the command envelope, which readers that
// do not know the key pass over.
namespace Quorvane::command {

inline constexpr const char* kMainSensorIdKey = "main_sensor_id";

// The published text with the id under the key in the command, or in every
// command of an array (a value already there is replaced: the stamp names
// who sent the text). Text that is no JSON object or array goes out as it
// is.
std::string StampMainSensorId(const std::string& text, const std::string& mainSensorId);

// The id a published command names as its sender; empty when the command
// names none (the key missing or not a string).
std::string MainSensorIdOf(const Json::Value& command);

}  // namespace Quorvane::command
