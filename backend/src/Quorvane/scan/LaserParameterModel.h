#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Laser of one sensor: 0 "Laser Mode", 1 "Laser Enbale", 2 "Laser Power"
// in percent. The potentiometer resolution of the series, asked from the
// event manager at construction, goes to the core settings with them.
class LaserParameterModel : public ScanParameterModelWithDeviceId {
public:
    LaserParameterModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    setting::LaserSettingRecord Laser_{1, 0, 80.0f, 128};
};

}  // namespace Quorvane::scan
