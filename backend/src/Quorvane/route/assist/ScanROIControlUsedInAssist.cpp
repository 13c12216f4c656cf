/*
 * Starts a forwarded region step: checks the type of the command, decides whether it names this
 * sensor and posts one visitor for the work, or returns a refusal text without posting.
 */
#include "Quorvane/route/assist/ScanROIControlUsedInAssist.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/assist/AssistScanRoiVekVisitor.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <memory>

namespace Quorvane::route {

const std::string assist_scan_roi_vek_notify = "76CBB019-5B18-4ECC-AF62-99FFAC23DF77";

ScanROIControlUsedInAssist::ScanROIControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, assist_scan_roi_vek_notify) {}

std::string ScanROIControlUsedInAssist::StartWork() {
    auto cmd = std::dynamic_pointer_cast<command::ScanROIForAssistCmd>(command);
    if (!cmd) {
        return "the forwarded command is not the one this control carries out";
    }
    // Whole-text comparison: the edited sensor follows the region itself.
    const bool active = cmd->active_device_id == own_device_id;
    // Posted for a sensor that is not named too, since it may have to follow and reports its
    // range.
    PostVisitor(std::make_shared<AssistScanRoiVekVisitor>(cmd, own_device_id, active, ControlIdentity()));
    return {};
}

}  // namespace Quorvane::route
