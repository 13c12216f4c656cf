#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// The panel the user has open on the scan settings panel (0 scan settings,
// 1 tools, 2 statistics, 3 output, 4 templates): one integer named
// "Job State", sent as the job-state command's text.
class JobStateParameterModel : public ScanParameterModel {
public:
    explicit JobStateParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    // done gets the result, false included.
    bool SendModelToBackend(Done done) override;

    std::int32_t job_state = 1;
};

}  // namespace Quorvane::scan
