#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Exposure and gain of one sensor: 0 the mode list ("Single", and
// "Multiple" where the series offers it), 1 the single exposure time, 2 the
// active index of multiple exposure, 3 the five multiple-exposure times
// (active flag = enabled) and the intensity selection, 4 the gain.
// Constructing it asks the event manager's function-screen query.
class ExposureParameterModel : public ScanParameterModelWithDeviceId {
public:
    ExposureParameterModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    setting::ExposureSettingRecord Exposure_;
    setting::GainSettingRecord Gain_;
};

}  // namespace Quorvane::scan
