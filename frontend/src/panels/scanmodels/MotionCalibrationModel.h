#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// The job's motion calibration; sent as explicit values, the tree stays
// until the sensor's answer rewrites it.
class MotionCalibrationModel : public ScanParameterModel {
public:
    explicit MotionCalibrationModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // Values and bounds; "use" and "slider" stay as they are.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    double speed_max = 1000.0;
    double speed_min = 0.0;
    double speed = 0.0;
    std::int32_t encoder_info = 0;
    double resolution_max = 1000.0;
    double resolution_min = 0.00001;
    double resolution = 0.0001;
    bool global_setting = true;
    // Not in the tree: what the sender changed (2 the global choice).
    std::int8_t modify_type = -1;
};

}  // namespace Quorvane::scan
