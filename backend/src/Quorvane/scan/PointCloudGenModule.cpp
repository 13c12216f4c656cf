#include "Quorvane/scan/PointCloudGenModule.h"

#include "Quorvane/core/Logger.h"

namespace Quorvane {

PointCloudGenModule::PointCloudGenModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_PointCloudGen), sensor_layout_(std::move(layout)) {}

void PointCloudGenModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(kIdleFrameRate);
    utility::LogInfo("PointCloudGenModule::BeginMainLoop");
}

void PointCloudGenModule::EndMainLoop() {
    utility::LogInfo("PointCloudGenModule::EndMainLoop");
}

}  // namespace Quorvane
