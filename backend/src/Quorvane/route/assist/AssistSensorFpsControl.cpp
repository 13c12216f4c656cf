/*
 * Hands a frame rate forwarded by the main sensor to this sensor's modules and posts the finish
 * notice in the same call, without waiting for the modules. The rate is narrowed to 32 bits and
 * capped before it leaves this code.
 */
#include "Quorvane/route/assist/AssistSensorFpsControl.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace Quorvane::route {

const std::string AssistSensorFpsControl::assist_sensor_fps_notify_name_ =
    "29C2E9EB-3F4F-409F-B4E9-39A7829D6789";

AssistSensorFpsControl::AssistSensorFpsControl(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, assist_sensor_fps_notify_name_) {}

std::uint32_t AssistSensorFpsControl::ModuleRate(std::uint64_t fps) {
    // The main sensor's rate is the low 32 bits. The modules are told two
    // frames more than asked; that must not wrap.
    const auto rate = static_cast<std::uint32_t>(fps & 0xFFFFFFFFu);
    // The cap is 4294967293, so two more frames reach exactly 4294967295 and do not wrap to a tiny
    // rate.
    constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max() - 2u;
    return std::min(rate, kLargest);
}

std::string AssistSensorFpsControl::StartWork() {
    auto cmd = std::dynamic_pointer_cast<command::AssistSensorFpsCmd>(command);
    if (!cmd) {
        return "the forwarded command is not a frame rate";
    }
    FPSUtlity::NotifyModuleFpsWithFps(false, ModuleRate(cmd->fps));
    // The notice carries this control's identity and no failure text.
    NotifyHub(std::make_shared<AssistStepNotify>(assist_sensor_fps_notify_name_, ControlIdentity()));
    return {};
}

}  // namespace Quorvane::route
