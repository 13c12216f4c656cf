/*
 * Keeps the laser values of one sensor in step between a parameter tree and that sensor's record
 * in the core settings, found by device id. Three values travel both ways by their position in the
 * tree, while the potentiometer resolution goes only from the model to the settings.
 */
#include "Quorvane/scan/LaserParameterModel.h"

#include "Quorvane/core/EventManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"

namespace Quorvane::scan {

using namespace access;

LaserParameterModel::LaserParameterModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    // Replaces the initial resolution before any transfer can copy the record out.
    Laser_.potResolution = event::EventManager::Instance().potentiometer_query().first;
    RootParameter_ = MakeGroup({
        Named(MakeWith<Int32ValueParameter>(Laser_.laserMode), "Laser Mode"),
        Named(MakeWith<Int32ValueParameter>(Laser_.laserEnable), "Laser Enbale"),
        Named(MakeRanged<FloatValueParameter>(Laser_.laserPower, 0.0f, 100.0f, true), "Laser Power"),
    });
}

void LaserParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& record = settings.LaserSettingTable[DeviceId_];
    record.laserMode = ValueOf(*Child<Int32ValueParameter>({0}));
    record.laserEnable = ValueOf(*Child<Int32ValueParameter>({1}));
    record.laserPower = ValueOf(*Child<FloatValueParameter>({2}));
    // The tree has no child for the resolution, so it comes from the model even when the other
    // three come from edited parameters.
    record.potResolution = Laser_.potResolution;
}

void LaserParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& record = settings.LaserSettingTable[DeviceId_];
    ValueOf(*Child<Int32ValueParameter>({0})) = record.laserMode;
    ValueOf(*Child<Int32ValueParameter>({1})) = record.laserEnable;
    ValueOf(*Child<FloatValueParameter>({2})) = record.laserPower;
}

void LaserParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Overwrites the whole record, so a power edited in the settings goes back to 80.
    settings.LaserSettingTable[DeviceId_] = Laser_;
}

}  // namespace Quorvane::scan
