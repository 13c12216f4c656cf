#include "Quorvane/sdk_server/SdkRebootVekVisitor.h"

#include "Quorvane/sdk_server/SDKServerManager.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

const std::string SdkRebootVekVisitor::reboot_command_returned_notify_ = "2F0C7D4E-6B1A-4E0B-9C55-1D7E2B8A4F63";

SdkRebootVekVisitor::SdkRebootVekVisitor() : SdkVisitor(EModuleTyp_Core, reboot_command_returned_notify_) {}

void SdkRebootVekVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    if (SDKServerManager::IsStartedUp() && !SDKServerManager::IsDestroyed()) {
        SDKServerManager::ShutDown();
    }
    utility::Sleep(settle_milliseconds_);
    spdlog::warn("rebooting on an SDK client's request");
    const int status = platform::DevicePlatform::RunSystemCommand("reboot", "SDK client request");
    Finish(status == 0 ? kDone : kRefused);
}

EModuleTyp SdkRebootVekVisitor::NextModule(EModuleTyp module) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane
