#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <string>

namespace Quorvane::scan {

// Segmentation of the point cloud into parts: height threshold and its
// direction, gaps, area and length limits, edge filtering. Lengths in mm.
// Sent as its JSON text in a part detection command.
class PartDetectionParameterModel : public ScanParameterModel {
public:
    explicit PartDetectionParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool detection_enabled = false;
    // 0 sensor, 1 part.
    std::int32_t frame_of_reference = 0;
    float height_threshold = 0.0f;
    // 0 top, 1 bottom.
    std::int32_t threshold_direction = 0;
    float gap_width = 0.0f;
    float gap_length = 0.0f;
    // Kept and sent; no panel shows them.
    float spare_value_6 = 0.0f;
    float spare_value_7 = 0.0f;
    float min_area = 0.0f;
    float max_part_length = 0.0f;
    bool edge_filtering_enabled = false;
    bool preserve_interior_feature = false;
    float edge_filtering_width = 0.0f;
    float edge_filtering_length = 0.0f;
};

}  // namespace Quorvane::scan
