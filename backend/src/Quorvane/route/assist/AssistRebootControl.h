#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <string>

namespace Quorvane::route {

// A system reboot forwarded by the main sensor: this assist sensor
// acknowledges first, then stops its camera and restarts after the delay.
class AssistRebootControl final : public AssistControlBase {
public:
    explicit AssistRebootControl(const std::string& ownDeviceId);

    static const std::string reboot_notify_name_;

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
