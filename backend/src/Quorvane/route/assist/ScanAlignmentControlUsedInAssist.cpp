#include "Quorvane/route/assist/ScanAlignmentControlUsedInAssist.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/assist/ScanAlignmentAssistVekVisitor.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <memory>

namespace Quorvane::route {

const std::string scan_alignment_vek_assist_notify_name_ = "5CB85F70-2323-43CD-BF32-100AEFDD9ECF";

ScanAlignmentControlUsedInAssist::ScanAlignmentControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, scan_alignment_vek_assist_notify_name_) {}

std::string ScanAlignmentControlUsedInAssist::StartWork() {
    auto cmd = std::dynamic_pointer_cast<command::ScanAlignmentForAssistCmd>(command);
    if (!cmd) {
        return "the forwarded command is not the one this control carries out";
    }
    PostVisitor(std::make_shared<ScanAlignmentAssistVekVisitor>(cmd, own_device_id, ControlIdentity()));
    return {};
}

}  // namespace Quorvane::route
