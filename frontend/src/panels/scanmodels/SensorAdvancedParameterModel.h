#pragma once

#include "panels/scanmodels/ScanModelFields.h"
#include "panels/scanmodels/ScanParameterModel.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::scan {

// The laser-line extraction settings: the material preset, the spot
// threshold and width limits, which spot a column takes, and four values
// that are shown but not sent. Sent as plain values in an advance command.
//
// material and spot_selection always hold the combo positions the panels
// show and write; the tree and the command get the keys those positions
// stand for, so sending twice never turns a key into a position again.
class SensorAdvancedParameterModel : public ScanParameterModel {
public:
    explicit SensorAdvancedParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // The chosen keys active in the two lists, then the values ("active"
    // flags and ranges belong to the sensor).
    void UpdateSettingToParameter() override;
    // Material and spot-selection keys with the three spot values.
    bool SendModelToBackend(Done done) override;

    // The keys the positions stand for (the position itself when the list
    // has no item there).
    std::int32_t MaterialKey() const;
    std::int32_t SpotSelectionKey() const;

    std::int32_t material = 0;
    bool spot_threshold_active = true;
    std::int32_t spot_threshold = 10;
    RangeRecord<std::int32_t> spot_threshold_range;
    bool spot_width_max_active = true;
    std::int32_t spot_width_max = 31;
    bool spot_width_min_active = true;
    std::int32_t spot_width_min = 1;
    RangeRecord<std::int32_t> spot_width_max_range;
    RangeRecord<std::int32_t> spot_width_min_range;
    bool spot_selection_active = true;
    std::int32_t spot_selection = 0;
    bool analog_active = true;
    std::int32_t analog = 1;
    RangeRecord<std::int32_t> analog_range;
    bool digital_active = true;
    float digital = 1.024f;
    RangeRecord<float> digital_range;
    bool sensitivity_active = true;
    std::int32_t sensitivity = 1;
    RangeRecord<std::int32_t> sensitivity_range;
    bool threshold_active = true;
    std::int32_t threshold = 1;
    RangeRecord<std::int32_t> threshold_range;
    // The material list's "active" flag: the spot settings may be edited
    // (the panel enables its spot frame by it) and each changed spot value
    // takes it as its own flag.
    bool material_active = false;
    std::map<std::int32_t, std::string> material_names;
    std::map<std::int32_t, std::int32_t> material_keys;
    std::map<std::int32_t, std::string> spot_selection_names;
    std::map<std::int32_t, std::int32_t> spot_selection_keys;

protected:
    // A reply whose material or spot-selection list has an active key that
    // none of its items has is refused: no combo position stands for it.
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
