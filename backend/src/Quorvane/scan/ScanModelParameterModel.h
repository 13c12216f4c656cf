#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

#include <cstdint>

namespace Quorvane::scan {

// The scan mode of a job (0 image, 1 profile, 2 surface); the root is the
// value itself.
class ScanModelParameterModel : public ScanParameterModel {
public:
    explicit ScanModelParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;

private:
    const std::int32_t ScanMode_ = 1;
};

}  // namespace Quorvane::scan
