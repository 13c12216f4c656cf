#include "Quorvane/modules/CoreModule.h"

#include "Quorvane/core/Logger.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/SDKServerManager.h"

namespace Quorvane {

CoreModule::CoreModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_Core), sensor_layout_(std::move(layout)) {}

void CoreModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(220);
    utility::LogInfo("CoreModule::BeginMainLoop");
    // Until the project store gives its SDK switches, the servers run with
    // the scan data stream on and no measurement blocks.
    SetSDKServerState(true, true, false);
}

void CoreModule::EndMainLoop() {
    SetSDKServerState(false, false, false);
    utility::LogInfo("CoreModule::EndMainLoop");
}

void CoreModule::SetSDKServerState(bool enable, bool scanDataEnable, bool measureDataEnable) {
    // The servers take their ports from the application settings.
    if (enable && (!APPSettingManager::IsStartedUp() || APPSettingManager::IsDestroyed())) {
        utility::LogInfo("CoreModule: SDK servers not started, the application settings do not run");
        enable = false;
    }
    SDKServerManager::SetServerState(enable, scanDataEnable, measureDataEnable, DataServer::Profile);
}

}  // namespace Quorvane
