#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// The trigger source of a job and the settings of each source: 0 the list
// of sources, 1 the maximum frame rate (written by the camera side), 2 time,
// 3 encoder, 4 external input, 5 software, 6 the external signal.
class TriggerParameterModel : public ScanParameterModel {
public:
    explicit TriggerParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const setting::TriggerSourceSetting Defaults_;
};

}  // namespace Quorvane::scan
