/*
 * Connects the core settings with the profile and point-cloud merges and forwards frames to them.
 * Start-up builds both merges, loads the current main measurement area and then subscribes to its
 * updates, so that later changes reach both. The Vek overloads pass straight through and rely on
 * start-up having run, since the merges are null before it and after shut-down.
 */
#include "Quorvane/camera/MultiDataMergerManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/scan/ScanCommonGuid.h"

template class Quorvane::utility::Module<Quorvane::scan::MultiDataMergerManager>;

namespace Quorvane::scan {

const std::string MultiDataMergerManager::kAreaCallbackOwner = "4275B469-168A-8E88-B70F-E120973EC4C2";

void MultiDataMergerManager::OnStartUp() {
    profile_merge_ = std::make_shared<MergeProfile>();
    point_cloud_merge_ = std::make_shared<MergePointCloud>();
    ApplyMainMeasurementArea();
    setting::CoreSettingManager::Instance().RegisterUpdateCallback(
        ScanCommonGuid::MainMeasurementAreaGuid_, kAreaCallbackOwner, [this] { ApplyMainMeasurementArea(); });
}

void MultiDataMergerManager::OnShutDown() {
    // The callback has to go first: it uses both merges, which the resets below turn into null
    // pointers.
    setting::CoreSettingManager::Instance().UnRegistreUpdateCallback(ScanCommonGuid::MainMeasurementAreaGuid_,
                                                                     kAreaCallbackOwner);
    profile_merge_.reset();
    point_cloud_merge_.reset();
}

void MultiDataMergerManager::ApplyMainMeasurementArea() {
    setting::MainMeasurementAreaSetting area;
    {
        auto& settings = setting::CoreSettingManager::Instance();
        // The settings lock covers just the copy; both merges are updated after it is released.
        const auto lock = settings.Lock();
        area = settings.MainMeasurementArea;
    }
    profile_merge_->SetCoordinate(area);
    point_cloud_merge_->SetCoordinate(area);
}

bool MultiDataMergerManager::Vek(const SensorProfileMap& input, ProfileGroups& output) {
    return profile_merge_->Compute(input, output);
}

bool MultiDataMergerManager::Vek(const SensorMeshMap& input, MeshPair& output) {
    return point_cloud_merge_->Compute(input, output);
}

bool MultiDataMergerManager::Vek(const SensorProCloudMap& input, ProCloudPair& output) {
    return point_cloud_merge_->Compute(input, output);
}

}  // namespace Quorvane::scan
