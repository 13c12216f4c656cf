#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <string>

namespace Quorvane::scan {

// The profile's point spacing, within the range the sensor dictates; sent as
// a single value.
class PointSpacingParamModel : public ScanParameterModel {
public:
    explicit PointSpacingParamModel(const std::string& guid);

    // The bounds follow the sensor only while its range is in use.
    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    float value_min = 0.05f;
    float value_max = 0.17f;
    float value = 0.05f;
    bool active = true;
};

}  // namespace Quorvane::scan
