#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::scan {

// The sensor's high dynamic range mode: on/off, knee position (a list key),
// knee value and three ratios in percent. Sent as its JSON text in an HDR command.
class HDRParameterModel : public ScanParameterModel {
public:
    explicit HDRParameterModel(const std::string& guid);

    // Also the knee positions the sensor offers and the knee value's limits.
    void UpdateParameterToSetting() override;
    // A knee position the list does not offer changes nothing; the knee
    // value's range belongs to the sensor.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool hdr_enabled = false;
    std::uint16_t k_position = 0;
    std::uint16_t k_value = 10;
    std::uint16_t k_value_min = 0;
    std::uint16_t k_value_max = 500;
    // Key to name, and the keys by position.
    std::map<std::int32_t, std::string> k_position_names;
    std::map<std::int32_t, std::int32_t> k_position_order;
    std::int32_t t1 = 30;
    std::int32_t t2 = 30;
    std::int32_t t3 = 40;
};

}  // namespace Quorvane::scan
