#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// Placement of one sensor in the common coordinate system: children 0 to 5
// are the X, Y, Z offsets and the angles about X, Y, Z.
class SensorTransformationParameterModel : public ScanParameterModelWithDeviceId {
public:
    SensorTransformationParameterModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const setting::SensorTransformationSetting Transformation_{};
};

}  // namespace Quorvane::scan
