#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

#include <cstdint>

namespace Quorvane::scan {

// Whether profiles are resampled to a uniform point spacing (sample method
// 1 in the core settings); the root is the value itself.
class ScanUniformSpacingParameterModel : public ScanParameterModel {
public:
    explicit ScanUniformSpacingParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const std::int32_t SampleMethod_ = 1;
};

}  // namespace Quorvane::scan
