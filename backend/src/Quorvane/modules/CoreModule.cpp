#include "Quorvane/modules/CoreModule.h"

#include "Quorvane/core/Logger.h"

namespace Quorvane {

CoreModule::CoreModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_Core), sensor_layout_(std::move(layout)) {}

void CoreModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(220);
    utility::LogInfo("CoreModule::BeginMainLoop");
}

void CoreModule::EndMainLoop() { utility::LogInfo("CoreModule::EndMainLoop"); }

}  // namespace Quorvane
