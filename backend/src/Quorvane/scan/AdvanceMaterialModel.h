#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Laser-line extraction of one sensor: the "Material" list (0 "Diffuse",
// 1 "Custom") and eight extraction values (keys 1 to 8) that are editable
// only for the custom material. The spot selection rules offered depend on
// the series' function-screen table, asked at construction.
class AdvanceMaterialModel : public ScanParameterModelWithDeviceId {
public:
    AdvanceMaterialModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    // The extraction values are active exactly for a custom material.
    void ShowValuesFor(int material);

    // Digital is the single-precision 1.024 the tree shows, widened.
    const setting::AdvanceMaterialSettingRecord Mirror_{0, 10, 128, 0, 1, 1.024f, 1, 1, 1};
};

}  // namespace Quorvane::scan
