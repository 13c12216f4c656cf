/*
 * Acknowledges a forwarded reboot to the main sensor and then posts the SystemRebootVekVisitor
 * that performs it, both within StartWork, so the control keeps no state of its own between the
 * two.
 */
#include "Quorvane/route/assist/AssistRebootControl.h"

#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/ModifyNetWorkAddressControl.h"

#include <memory>

namespace Quorvane::route {

const std::string AssistRebootControl::reboot_notify_name_ = "5B73A9C2-60D7-4687-B006-5EC27F991F97";

AssistRebootControl::AssistRebootControl(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, reboot_notify_name_) {}

std::string AssistRebootControl::StartWork() {
    // The answer leaves before the sensor goes down.
    AnswerMain({});
    PostVisitor(std::make_shared<SystemRebootVekVisitor>());
    return "";
}

}  // namespace Quorvane::route
