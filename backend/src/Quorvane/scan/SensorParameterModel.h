#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// X point spacing of one sensor's uniformly sampled profiles: child 0 the
// spacing with its limits as range and the enable flag as active flag.
class PointSpacingParamModel : public ScanParameterModelWithDeviceId {
public:
    PointSpacingParamModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const float Min_ = 0.05f;
    const float Max_ = 0.17f;
    const float Spacing_ = 0.05f;
    const bool Enabled_ = true;
};

// Sub-sampling of one sensor on or off: child 0.
class SubSamplingParamModel : public ScanParameterModelWithDeviceId {
public:
    SubSamplingParamModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const bool Enabled_ = false;
};

}  // namespace Quorvane::scan
