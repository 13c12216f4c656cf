/*
 * Two models that keep settings per sensor, each in its own core settings table under DeviceId_.
 * The constructors build a group with one child and leave the tables alone; the update methods
 * then copy between child, table entry and built-in defaults while they hold the settings lock.
 * Entries are looked up with operator[], so even a refresh of the tree creates an entry for a
 * sensor the table does not know yet.
 */
#include "Quorvane/scan/SensorParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

PointSpacingParamModel::PointSpacingParamModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    auto spacing = MakeWith<FloatValueParameter>(Spacing_);
    // Bound by reference so that the assignments below change the range inside the parameter; a
    // plain auto would fill a copy.
    auto& [use, min, max, slider] = RangeOf(*spacing);
    use = true;
    min = Min_;
    max = Max_;
    spacing->SetActive(Enabled_);
    RootParameter_ = MakeGroup({spacing});
}

void PointSpacingParamModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& entry = settings.PointSpacingTable[DeviceId_];
    auto spacing = Child<FloatValueParameter>({0});
    entry.enabled = spacing->IsActive();
    entry.spacing = ValueOf(*spacing);
    const auto& [use, min, max, slider] = RangeOf(*spacing);
    // A range that is switched off carries no limits: with {false, 0.01, 1.0} the entry keeps the
    // limits it had, while spacing and enabled are still stored.
    if (use) {
        entry.limits = {min, max};
    }
}

void PointSpacingParamModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& entry = settings.PointSpacingTable[DeviceId_];
    auto spacing = Child<FloatValueParameter>({0});
    // The table holds doubles and the tree floats, so a spacing of 0.1f is stored as
    // 0.10000000149011612 and narrows back to the same float.
    ValueOf(*spacing) = static_cast<float>(entry.spacing);
    auto& [use, min, max, slider] = RangeOf(*spacing);
    min = static_cast<float>(entry.limits.first);
    max = static_cast<float>(entry.limits.second);
    // A refresh switches the range on again, even if the tree had it off, so the next store writes
    // the limits too. For a newly created entry the range becomes 0 to 0.
    use = true;
    spacing->SetActive(entry.enabled);
}

void PointSpacingParamModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Replaces the whole entry, limits included, with enabled, 0.05 and the range 0.05 to 0.17.
    settings.PointSpacingTable[DeviceId_] = {Enabled_, Spacing_, {Min_, Max_}};
}

SubSamplingParamModel::SubSamplingParamModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    for (const auto* further :
         {&ScanCommonGuid::MeasurementAreaGuid_, &ScanCommonGuid::MainMeasurementAreaGuid_,
          &ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::ActiveAreaGuid_,
          &ScanCommonGuid::SensorPointSpacing_}) {
        UpdateGuidList_.push_back(*further);
    }
    RootParameter_ = MakeGroup({MakeWith<BooleanValueParameter>(Enabled_)});
}

void SubSamplingParamModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Only the enabled member is assigned, here and in UpdateModelToSetting; the entry itself is
    // not replaced.
    settings.SubSamplingTable[DeviceId_].enabled = ValueOf(*Child<BooleanValueParameter>({0}));
}

void SubSamplingParamModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<BooleanValueParameter>({0})) = settings.SubSamplingTable[DeviceId_].enabled;
}

void SubSamplingParamModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.SubSamplingTable[DeviceId_].enabled = Enabled_;
}

}  // namespace Quorvane::scan
