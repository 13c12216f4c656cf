#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"

namespace Quorvane::project {

// The project-wide motion calibration and the flag that puts it in use:
// child 0 the flag, 1 the resolution, 2 the encoder frequency, 3 the speed
// (resolution and speed with their bounds as range).
class GlobalMotionCalibrationParameterModel : public GlobalParameterModel {
public:
    explicit GlobalMotionCalibrationParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;

private:
    const setting::MotionCalibrationSetting defaults_{{0.0001, 0.00001, 1000.0}, 0, {1.0, 0.01, 10000.0}};
    const bool default_use_global_ = true;
};

}  // namespace Quorvane::project
