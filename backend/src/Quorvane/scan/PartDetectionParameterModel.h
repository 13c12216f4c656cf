#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// How the point-cloud generator cuts parts from the profile stream; child k
// carries element k of the part-detection record and 10.j the j-th value of
// its edge filter.
class PartDetectionParameterModel : public ScanParameterModel {
public:
    explicit PartDetectionParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const setting::PartDetectionSetting Detection_ = setting::DefaultPartDetectionSetting();
};

}  // namespace Quorvane::scan
