#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// The laser: mode (0 continuous, other values strobe), on/off value and
// power within the sensor's range; sent as its JSON text in a laser setup command.
class LaserParameterModel : public ScanParameterModel {
public:
    explicit LaserParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // Mode, on/off and power; the power range belongs to the sensor.
    void UpdateSettingToParameter() override;
    // done gets the result whatever it is, once a command was made.
    bool SendModelToBackend(Done done) override;

    std::int32_t laser_mode = 0;
    std::int32_t laser_enable = 0;
    float power_max = 1000.0f;
    float power_min = 0.0f;
    float power = 800.0f;
};

}  // namespace Quorvane::scan
