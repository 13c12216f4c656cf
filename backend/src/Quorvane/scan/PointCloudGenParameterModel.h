#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// How a job cuts the profile stream into point clouds: 0 the mode, 1 the
// fixed-length group (start trigger, length), 2 the variable-length group
// (maximum length, start/stop control, software state), 3 the encoder
// counts per revolution of the rotational mode.
class PointCloudGenParameterModel : public ScanParameterModel {
public:
    explicit PointCloudGenParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const setting::SurfaceGenSetting Defaults_;
};

}  // namespace Quorvane::scan
