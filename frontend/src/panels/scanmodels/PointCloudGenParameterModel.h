#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// How point clouds are cut from the profile stream.
class PointCloudGenParameterModel : public ScanParameterModel {
public:
    explicit PointCloudGenParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    // 0 continuous, 1 fixed length, 2 variable length, 3 rotational.
    std::int32_t generation_type = 1;
    std::int32_t start_trigger = 0;
    double length = 10.0;
    double max_length = 20.0;
    // 0 software, 1 external input.
    std::int32_t trigger = 0;
    bool software_start = false;
    double encoder_resolution = 1.0;
};

}  // namespace Quorvane::scan
