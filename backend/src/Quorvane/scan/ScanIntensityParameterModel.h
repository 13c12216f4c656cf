#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Whether the camera also delivers intensity with the profiles; the root is
// the value itself, created from the event manager's intensity default.
class ScanIntensityParameterModel : public ScanParameterModel {
public:
    explicit ScanIntensityParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const bool CollectIntensity_ = false;
};

}  // namespace Quorvane::scan
