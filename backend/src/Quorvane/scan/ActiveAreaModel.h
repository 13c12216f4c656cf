#pragma once

#include "Quorvane/scan/ScanParameterModel.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Quorvane::scan {

// Active area (region of interest) of one sensor: 0 the mode, 1 to 12 value,
// min and max of X extent, Z range, X start and Z start (active flag = in
// use), 13 the valid flag, 14 a second flag carried unchanged.
class ActiveAreaModel : public ScanParameterModelWithDeviceId {
public:
    ActiveAreaModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

private:
    const std::int32_t Mode_ = 0;
    const std::array<float, 12> Values_{100.0f, 0.0f,   100.0f, 108.0f, 0.0f,   108.0f,
                                        -50.0f, -50.0f, -50.0f, -54.0f, -54.0f, -54.0f};
    const bool InUse_ = false;
    const std::pair<bool, bool> Flags_{false, true};
};

}  // namespace Quorvane::scan
