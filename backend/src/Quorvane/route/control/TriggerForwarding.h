#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the trigger-setting controls share: travels in encoder counts, who
// triggers the layout and the master's command array for a trigger setting.
namespace Quorvane::route {

// The motion-calibration step (mm per count) a travel is divided by: 0 reads
// as 0.001; none with the reason when it is not a number or negative.
std::optional<double> UsableMotionStep(double step, std::string& failure);

// A travel in counts: the single-precision product over the step, truncated;
// huge values saturate, anything not a number or negative is refused.
std::optional<std::uint64_t> TravelCounts(float product, double step);

// The reverse travel in counts as TravelCounts gives it; none with the reason
// when it is no usable number.
std::optional<std::uint64_t> ReverseTravelCounts(float product, double step, std::string& failure);

// Whether this sensor triggers the master groups of a multi-sensor layout, as
// its camera settings say; not without them.
bool TriggersMasterGroups();

// The trigger values the master takes.
struct MasterTriggerValues {
    std::int32_t mode = 0;
    bool door_control = false;
    std::uint64_t trigger_spacing = 0;
    std::int32_t reverse_mode = 0;
    std::uint64_t reverse_distance = 0;
    // External input only, sent when with_external_delay is set.
    std::int32_t delay_mode = 0;
    std::uint64_t delay = 0;
};

// The JSON text of the master's command array for a trigger setting, every
// command carrying the correlation GUID: the mode (its low byte); for time
// and encoder the door and the trigger distance; for the encoder the reverse
// mode and, in reverse mode 2, its distance; for external input, when asked,
// the delay mode and delay. Distances go as their low 32 bits.
std::string MasterTriggerCommands(const MasterTriggerValues& values, const std::string& correlationGuid,
                                  bool withExternalDelay);

}  // namespace Quorvane::route
