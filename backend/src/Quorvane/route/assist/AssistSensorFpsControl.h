#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <cstdint>
#include <string>

namespace Quorvane::route {

// The frame rate the main sensor runs at, taken over by this assist sensor's
// logic and reconstruction modules and acknowledged at once.
class AssistSensorFpsControl final : public AssistControlBase {
public:
    explicit AssistSensorFpsControl(const std::string& ownDeviceId);

    static const std::string assist_sensor_fps_notify_name_;

    // The rate the modules take for a forwarded 64-bit rate: its low 32
    // bits, held below the point where the two frames more would wrap.
    static std::uint32_t ModuleRate(std::uint64_t fps);

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
