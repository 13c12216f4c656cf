#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Quorvane::scan {

// Matching each detected part against a template by its bounding box (0)
// or its ellipse (1): per algorithm the Z angle, the asymmetry detection
// and two measured sizes with their acceptance ranges. Sent as its JSON
// text in a part matching command.
class PartMatchingParameterModel : public ScanParameterModel {
public:
    // A measured size and its acceptance range.
    struct Result {
        float value = 0.0f;
        float min = 0.0f;
        float max = 1000.0f;
    };
    struct Algorithm {
        float z_angle = 0.0f;
        // 0 none, 1 along the major axis, 2 along the minor axis.
        std::int32_t asymmetry = 0;
        // Width and length, or minor and major axis.
        Result first;
        Result second;
        bool result_valid = false;
    };

    explicit PartMatchingParameterModel(const std::string& guid);

    // Also fills the two GUID tables.
    void UpdateParameterToSetting() override;
    // The qualified flags stay the sensor's.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool matching_enabled = false;
    std::int32_t match_algorithm = 0;
    Algorithm bounding_box;
    Algorithm ellipse;
    // Run-time GUIDs under which the sensor reports the results, by
    // algorithm: of the group, and of its two result parameters.
    std::map<std::int32_t, std::string> result_group_guids;
    std::map<std::int32_t, std::pair<std::string, std::string>> result_parameter_guids;
};

}  // namespace Quorvane::scan
