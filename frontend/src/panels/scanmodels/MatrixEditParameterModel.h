#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Quorvane::scan {

// The sensor matrix of a multi-sensor system: a cell per device. Sending it
// makes the sensor reload the whole project image.
class MatrixEditParameterModel : public ScanParameterModel {
public:
    struct MatrixCell {
        bool placed = false;
        std::int32_t row = 0;
        std::int32_t column = 0;
        bool reversed = false;
        std::int32_t bank = 0;
    };

    explicit MatrixEditParameterModel(const std::string& guid);

    // The first entry of a device wins.
    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    std::int32_t row_count = 2;
    std::int32_t column_count = 2;
    std::unordered_map<std::string, MatrixCell> matrix_table;

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
