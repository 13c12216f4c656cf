#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// The sensor matrix of a multi-sensor system: 0 and 1 the two dimensions,
// 2 one group per sensor (device id, then takes part, row, column, reversed,
// bank). The matrix is never reset from the model: UpdateModelToSetting
// does nothing.
class MatrixEditParameterModel : public ScanParameterModel {
public:
    explicit MatrixEditParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override {}
    bool NeedReRunFrameVek() const override { return true; }

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
