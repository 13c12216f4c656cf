#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <array>
#include <string>

namespace Quorvane::scan {

// The point-cloud measure area the 3-D view frames: x, y and z minimum and
// maximum. Sent with the base's modify-scan-setting command.
class PointCloudMeasureAreaModel : public ScanParameterModel {
public:
    explicit PointCloudMeasureAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;

    // x min, x max, y min, y max, z min, z max.
    std::array<float, 6> area{};

protected:
    // Six finite values or the read is refused and the old ones stay.
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
