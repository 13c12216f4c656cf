#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace Quorvane {

// Main sensor: id, row index, column index, master id.
using MainSensorEntry = std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t>;
// Assist sensor by id: enabled, row index, column index, master id.
using AssistSensorEntry = std::tuple<bool, std::uint32_t, std::uint32_t, std::uint32_t>;

// The device's place in the sensor system: main-sensor flag, device id, main
// sensor, assist sensors, (is accelerator, accelerator joined). Copied by
// value into the hub, the route states and the workers.
using SensorLayoutInfoType = std::tuple<bool, std::string, MainSensorEntry,
                                        std::map<std::string, AssistSensorEntry>, std::tuple<bool, bool>>;

}  // namespace Quorvane
