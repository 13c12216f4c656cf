#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Multi-sensor alignment of a job: 0 "Type" (stationary or moving), 1
// "Target" (offered by type), 2 the request code for the alignment control,
// 3 the aligned flag, 4 its status text, 5 the values of the selected target
// with the "Degrees Of Freedom" list, 6 the availability flag, 7 a list of
// entries (text and two numbers), 8 a further flag.
class AlignmentParameterModel : public ScanParameterModel {
public:
    explicit AlignmentParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;

private:
    void WriteTargetValues(const setting::AlignmentTargetSetting* block);
    void WriteEntries(const setting::AlignmentSetting& alignment);

    setting::AlignmentSetting Alignment_;
};

}  // namespace Quorvane::scan
