#include "Quorvane/modules/BatchCmdModule.h"

#include "Quorvane/core/Logger.h"

namespace Quorvane {

BatchCmdModule::BatchCmdModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_BatchCmd), sensor_layout_(std::move(layout)) {}

void BatchCmdModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(20);
    utility::LogInfo("BatchCmdModule::BeginMainLoop");
}

void BatchCmdModule::EndMainLoop() { utility::LogInfo("BatchCmdModule::EndMainLoop"); }

}  // namespace Quorvane
