#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::scan {

// The trigger source and the settings of each source; sent whole as the
// model's JSON text in a trigger-source command.
class TriggerParameterModel : public ScanParameterModel {
public:
    explicit TriggerParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // Values, the active source and the ranges in use; a range the sensor
    // sent unused goes back unchanged.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool debug_enable = false;
    std::uint64_t filter_width = 0;
    float software_spacing_max = 65535.0f;
    float software_spacing_min = 0.0001f;
    float software_spacing = 1.0f;
    bool software_gate = false;
    float external_spacing_max = 65535.0f;
    float external_spacing_min = 0.0001f;
    float external_spacing = 1.0f;
    float trigger_delay_max = 67108864.0f;
    float trigger_delay_min = 0.0f;
    float trigger_delay = 0.0f;
    std::int32_t delay_unit = 0;
    bool encoder_gate = false;
    float reverse_distance_max = 196605.0f;
    float reverse_distance_min = 3.0f;
    float reverse_distance = 3.0f;
    bool reverse_distance_auto = true;
    std::int32_t encoder_behavior = 2;
    float encoder_spacing_max = 65535.0f;
    float encoder_spacing_min = 1.0f;
    float encoder_spacing = 1.0f;
    bool time_gate = false;
    float frame_rate_max = 241.362f;
    float frame_rate_min = 0.5f;
    float frame_rate = 100.0f;
    float frame_rate_limit = 241.362f;
    std::int32_t trigger_source = 0;
    // Key to name of the sources the sensor offers.
    std::map<int, std::string> source_names;
    // Position in ascending key order to key.
    std::map<int, int> source_keys;
};

}  // namespace Quorvane::scan
