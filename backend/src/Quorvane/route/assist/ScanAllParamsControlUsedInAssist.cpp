#include "Quorvane/route/assist/ScanAllParamsControlUsedInAssist.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/assist/AssistScanParamsVisitor.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <memory>

namespace Quorvane::route {

ScanAllParamsControlUsedInAssist::ScanAllParamsControlUsedInAssist(const std::string& ownDeviceId)
    : own_device_id_(ownDeviceId) {}

void ScanAllParamsControlUsedInAssist::VekControl() {
    auto settings = std::dynamic_pointer_cast<command::ScanAllParamsSyncForAssistCmd>(command);
    if (!settings) {
        RequestDestroySelf();
        return;
    }
    PostVisitor(std::make_shared<AssistAllScanParamsVistor>(std::move(settings)));
    RequestDestroySelf();
}

}  // namespace Quorvane::route
