#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <string>

namespace Quorvane::scan {

// Sub-sampling on or off; sent as the flag alone.
class SubSamplingModel : public ScanParameterModel {
public:
    explicit SubSamplingModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool sub_sampling_state = false;
};

}  // namespace Quorvane::scan
