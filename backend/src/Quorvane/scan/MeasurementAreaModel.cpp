/*
 * Transfers measurement areas between parameter trees and the core settings, for one sensor and
 * for the whole system. The tree holds floats and the settings hold doubles, so values are
 * narrowed on the way to the tree and widened on the way back. The sensor model works only on an
 * entry that already exists in the table, while the system model writes a single record that is
 * there from the start.
 */
#include "Quorvane/scan/MeasurementAreaModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanParameterArrays.h"

#include <spdlog/spdlog.h>

namespace Quorvane::scan {
namespace {

using namespace access;

// The rectangle X -19.2 to 19.2, Z -12.5 to 12.5.
constexpr setting::MeasurementAreaSetting kDefaultArea{-19.2, -12.5, 19.2, -12.5, -19.2, 12.5, 19.2, 12.5};

// Corners lie one after another as X, Z pairs. The default runs along the lower edge (-19.2,
// -12.5), (19.2, -12.5) and then along the upper edge from the left again, so it does not go round
// the rectangle.
std::shared_ptr<FloatArrayValueParameter> MakeArea(const setting::MeasurementAreaSetting& area) {
    auto array = Make<FloatArrayValueParameter>();
    AssignNarrowed(area, ValueOf(*array));
    return array;
}

}  // namespace

MeasurementAreaModel::MeasurementAreaModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId), Area_(kDefaultArea) {
    RootParameter_ = Named(MakeGroup({MakeArea(Area_)}), "Measurement area");
}

bool MeasurementAreaModel::CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const {
    // The general check comes first; the length check then asks for at least eight numbers, so a
    // longer array is accepted and a shorter one refused.
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasArrayOfAtLeast(candidate, {0}, Area_.size(), reason);
}

// The caller must hold the settings lock and use the pointer only while holding it, as it points
// into the shared table. A lookup with find is used so that asking for an unknown sensor does not
// create an entry.
setting::MeasurementAreaSetting* MeasurementAreaModel::Entry(setting::CoreSettingManager& settings) const {
    const auto found = settings.MeasurementAreaTable.find(DeviceId_);
    if (found == settings.MeasurementAreaTable.end()) {
        // Usual at start: the job is applied before the sensor's start-up
        // information brings its measuring range into the table.
        spdlog::debug(
            "measurement area: sensor {} has no measuring range in the settings yet; nothing applied",
            DeviceId_);
        return nullptr;
    }
    return &found->second;
}

void MeasurementAreaModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    if (auto* entry = Entry(settings)) {
        // Only the first eight numbers are used: an array of ten loses its last two, and one that
        // is too short leaves the entry unchanged.
        WidenInto(ValueOf(*Child<FloatArrayValueParameter>({0})), *entry, GetGuid());
    }
}

void MeasurementAreaModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    if (const auto* entry = Entry(settings)) {
        // Replaces the array's contents, so a longer array shrinks to eight numbers again.
        AssignNarrowed(*entry, ValueOf(*Child<FloatArrayValueParameter>({0})));
    }
}

void MeasurementAreaModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    if (auto* entry = Entry(settings)) {
        *entry = Area_;
    }
}

// The area is not in use by default, yet it still gets the full default rectangle.
MainMeasurementAreaModel::MainMeasurementAreaModel(const std::string& guid)
    : ScanParameterModel(guid), Area_{false, kDefaultArea} {
    RootParameter_ = Named(MakeGroup({MakeWith<BooleanValueParameter>(Area_.first), MakeArea(Area_.second)}),
                           "Main measurement area");
}

bool MainMeasurementAreaModel::CheckReadTree(const parameter::Parameter& candidate,
                                             std::string& reason) const {
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasArrayOfAtLeast(candidate, {1}, Area_.second.size(), reason);
}

void MainMeasurementAreaModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.MainMeasurementArea.first = ValueOf(*Child<BooleanValueParameter>({0}));
    // Flag and corners are stored separately: with a short array the new flag is kept although the
    // old corners stay.
    WidenInto(ValueOf(*Child<FloatArrayValueParameter>({1})), settings.MainMeasurementArea.second, GetGuid());
}

void MainMeasurementAreaModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<BooleanValueParameter>({0})) = settings.MainMeasurementArea.first;
    AssignNarrowed(settings.MainMeasurementArea.second, ValueOf(*Child<FloatArrayValueParameter>({1})));
}

void MainMeasurementAreaModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Copies the doubles directly, so -19.2 arrives without the rounding that a pass through the
    // float tree brings.
    settings.MainMeasurementArea = Area_;
}

}  // namespace Quorvane::scan
