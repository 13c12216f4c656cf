#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// The box in which a job's point clouds are measured: child 0 holds X min,
// X max, Y min, Y max, Z min, Z max.
class PointCloudMeasureAreaModel : public ScanParameterModel {
public:
    explicit PointCloudMeasureAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;

private:
    const setting::PointCloudMeasureAreaSetting Area_{};
};

}  // namespace Quorvane::scan
