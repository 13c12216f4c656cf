#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quorvane::scan {

// The parameters of one combination of alignment type and target.
struct AlignmentTargetParams {
    bool dof_active = false;
    std::int8_t dof_key = 0;
    bool holes_distance_active = false;
    float holes_distance = 0.0f;
    bool holes_diameter_active = false;
    float holes_diameter = 0.0f;
    bool holes_count_active = false;
    std::int32_t holes_count = 0;
    bool width_active = false;
    float width = 0.0f;
    bool height_active = false;
    float height = 0.0f;
};

// Aligning the sensor to the conveyor or part: type (stationary or moving),
// target (flat surface, bar, polygon), the parameters of each combination,
// the degrees of freedom, the sensor's alignment state and the requested
// action (0 set parameters, 1 align, 2 clear). Sent as its JSON text in an
// alignment command.
//
// type and target always hold the combo positions the panel shows and
// writes; the tree gets the keys they stand for. A send writes into the
// sensor's parameters where they exist, so their names and ranges go back
// as they came.
class AlignmentParameterModel : public ScanParameterModel {
public:
    struct PolygonCorner {
        double z = 0.0;
        double x = 0.0;
        std::string sensor;
    };
    explicit AlignmentParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    // done gets the result whatever it is, once a command was made.
    bool SendModelToBackend(Done done) override;

    // The record of the current type and target (as last read from the sensor).
    AlignmentTargetParams& TargetRecord();

    std::int32_t type = 0;
    std::int32_t target = 0;
    std::map<std::int32_t, std::string> type_show_names;
    std::map<std::int32_t, std::string> target_show_names;
    std::map<std::int32_t, std::string> dof_show_names;
    std::map<std::int32_t, std::int32_t> type_positions;
    std::map<std::int32_t, std::int32_t> target_positions;
    std::int32_t type_key = 0;
    std::int32_t stationary_target = 0;
    std::int32_t moving_target = 0;
    std::int32_t action = 0;
    bool aligned = false;
    std::string status_text;
    AlignmentTargetParams moving_bar;
    AlignmentTargetParams moving_flat_surface;
    AlignmentTargetParams stationary_bar;
    bool alignment_enabled = false;
    std::vector<PolygonCorner> polygon_corners;
    bool encoder_or_speed_calibration = false;

protected:
    // Every corner must have the corner's shape.
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
