#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// The scan mode: 0 video, 1 profile, 2 surface. The root is the value itself.
class ScanModelParameterModel : public ScanParameterModel {
public:
    explicit ScanModelParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    // The completion function hears the result on every path, failures too.
    bool SendModelToBackend(Done done) override;

    std::int32_t scan_mode = 1;
};

}  // namespace Quorvane::scan
