/*
 * Turns travels into encoder counts and builds the command array that passes a trigger setting to
 * the master. A raw calibration step goes through UsableMotionStep first, because TravelCounts
 * divides by it without checking for zero. The resulting counts can then fill MasterTriggerValues,
 * from which MasterTriggerCommands picks the commands that fit the mode.
 */
#include "Quorvane/route/control/TriggerForwarding.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <limits>

namespace Quorvane::route {
namespace {

constexpr double kSmallestStep = 2.220446049250313e-16;
constexpr double kStepForZero = 0.001;

}  // namespace

std::optional<double> UsableMotionStep(double step, std::string& failure) {
    if (std::isnan(step) || step < 0.0) {
        failure = "the motion calibration step " + std::to_string(step) + " is no usable step";
        return std::nullopt;
    }
    // Steps of practically zero are replaced as well, so the later division stays finite. A step
    // of 0 becomes 0.001, while 0.02 passes unchanged.
    return std::fabs(step) <= kSmallestStep ? kStepForZero : step;
}

// A product of 7.5 over a step of 2.0 is 3.75 and gives 3 counts. The range checks come before the
// cast because converting a NaN, a negative count or one too large for 64 bits to an unsigned
// integer is undefined in C++.
std::optional<std::uint64_t> TravelCounts(float product, double step) {
    const double counts = static_cast<double>(product) / step;
    if (std::isnan(counts) || counts < 0.0) {
        return std::nullopt;
    }
    if (counts >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(counts);
}

std::optional<std::uint64_t> ReverseTravelCounts(float product, double step, std::string& failure) {
    const auto counts = TravelCounts(product, step);
    if (!counts) {
        failure = "the reverse distance is no usable number";
    }
    return counts;
}

bool TriggersMasterGroups() {
    auto* coreSettings = RunningModule<setting::CoreSettingManager>();
    if (coreSettings == nullptr) {
        return false;
    }
    // The lock is held until the flag has been copied into the return value.
    auto lock = coreSettings->Lock();
    return coreSettings->MultiSensorMaster;
}

std::string MasterTriggerCommands(const MasterTriggerValues& values, const std::string& correlationGuid,
                                  bool withExternalDelay) {
    const std::int32_t mode = values.mode;
    const bool travelled = mode == 0 || mode == 1;
    const bool delayed = mode == 2 && withExternalDelay;
    Json::Value commands(Json::arrayValue);
    // Stamps the correlation GUID before the conversion, so that it is part of the JSON. Commands
    // land in the array in the order of the calls.
    auto append = [&](command::Command& master) {
        master.run_time_guid = correlationGuid;
        Json::Value value;
        master.ConvertToJsonValue(value);
        commands.append(value);
    };
    command::MasterSetTrigModeCmd trigMode;
    trigMode.trigger_mode = static_cast<std::uint8_t>(mode);
    append(trigMode);
    // Mode 1 with reverse mode 2 gives five commands: mode, door, distance, reverse mode, reverse
    // distance. Mode 2 gives three with the external delay and just the mode command without it.
    if (travelled) {
        command::MasterSetDoorControlCmd door;
        door.door_control_state = values.door_control ? 1 : 0;
        append(door);
        command::MasterSetTriggerDistanceCmd distance;
        distance.trigger_distance = static_cast<std::uint32_t>(values.trigger_spacing);
        append(distance);
        if (mode == 1) {
            command::MasterSetReverseModeCmd reverse;
            reverse.reverse_mode = static_cast<std::uint32_t>(values.reverse_mode);
            append(reverse);
            if (values.reverse_mode == 2) {
                command::MasterSetReverseDistanceCmd reverseDistance;
                reverseDistance.reverse_distance = static_cast<std::uint32_t>(values.reverse_distance);
                append(reverseDistance);
            }
        }
    } else if (delayed) {
        command::MasterSetExtTrigDelayModeCmd delayMode;
        delayMode.ext_trig_delay_mode = static_cast<std::uint32_t>(values.delay_mode);
        append(delayMode);
        command::MasterSetExtTrigDelayCmd delay;
        delay.ext_trig_delay = static_cast<std::uint32_t>(values.delay);
        append(delay);
    }
    return utility::JsonToStdString(commands);
}

}  // namespace Quorvane::route
