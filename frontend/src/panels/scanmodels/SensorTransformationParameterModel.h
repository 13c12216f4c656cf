#pragma once

#include "panels/scanmodels/ScanModelFields.h"
#include "panels/scanmodels/ScanParameterModel.h"

#include <array>
#include <cstddef>
#include <string>

namespace Quorvane::scan {

// The sensor's mounting: offsets in x, y, z and angles about x, y, z, in
// that order; sent as the six values in a transform command.
class SensorTransformationParameterModel : public ScanParameterModel {
public:
    struct Axis {
        bool active = false;
        float value = 0.0f;
    };
    static constexpr std::size_t kAxes = 6;

    explicit SensorTransformationParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // The six values; flags and ranges belong to the sensor.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    std::array<Axis, kAxes> axes{};
    std::array<RangeRecord<float>, kAxes> axis_ranges{};
};

}  // namespace Quorvane::scan
