#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// A job's motion calibration: 0 a flag carried only in the JSON, 1 the
// encoder resolution (mm per count), 2 the measured encoder frequency (Hz),
// 3 the speed (mm/s); resolution and speed with their limits as range.
class MotionCalibrationModel : public ScanParameterModel {
public:
    explicit MotionCalibrationModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const bool Flag_ = false;
    const setting::MotionCalibrationSetting Calibration_{{0.0002, 0.00001, 1000.0}, 0, {2.0, 0.01, 10000.0}};
};

}  // namespace Quorvane::scan
