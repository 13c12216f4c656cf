#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

#include <cstdint>

namespace Quorvane::scan {

// The job state the core module reads while it runs the job; the root is
// the value itself.
class JobStateParameterModel : public ScanParameterModel {
public:
    explicit JobStateParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;

private:
    const std::int32_t JobState_ = 1;
};

}  // namespace Quorvane::scan
