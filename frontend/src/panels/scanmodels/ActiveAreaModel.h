#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane::scan {

// The camera's region of interest: field of view in x, measurement range,
// x start and z start, each as current value, minimum and maximum, and the
// operation the panel asks for (1 select, 2 cancel, 3 save, 4 reset, 5 full
// frame, 0 edited values). Sent as plain values in a region command.
class ActiveAreaModel : public ScanParameterModel {
public:
    struct BoundedValue {
        bool active = false;
        float value = 0.0f;
    };
    static constexpr std::size_t kValueCount = 12;

    explicit ActiveAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    // Free also while a region selection waits for its save: the pending
    // selection's busy handler lets the region command through.
    bool CanSendToBackend() override;
    // The operation and the twelve values (their flags stay unsent); refused
    // with a log line when a value is not finite.
    bool SendModelToBackend(Done done) override;

    std::int32_t roi_operation_type = 0;
    BoundedValue x_field_view_cur{true, 30.0f};
    BoundedValue x_field_view_min{false, 0.0f};
    BoundedValue x_field_view_max{false, 30.0f};
    BoundedValue measurement_range_cur{true, 25.0f};
    BoundedValue measurement_range_min{false, 0.0f};
    BoundedValue measurement_range_max{false, 25.0f};
    BoundedValue x_start_cur{true, -15.0f};
    BoundedValue x_start_min{false, -15.0f};
    BoundedValue x_start_max{false, -15.0f};
    BoundedValue z_start_cur{true, -12.5f};
    BoundedValue z_start_min{false, -12.5f};
    BoundedValue z_start_max{false, -12.5f};
    bool aux_flag = false;
    bool roi_editable = true;

    // The twelve in tree order (indexes 1 to 12).
    static BoundedValue ActiveAreaModel::*const kValues[kValueCount];
};

}  // namespace Quorvane::scan
