#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Changes the scan length of fixed- or variable-length point-cloud
// generation: the core settings and the job's model in the core module, the
// trigger space and frame rate in the reconstruction, the generator's
// settings in the point-cloud module.
class PointCloudLengthVisitor : public SdkVisitor {
public:
    PointCloudLengthVisitor();

    double length_ = 0.0;  // mm
    double frame_rate_ = 0.0;
    std::uint64_t trigger_space_ = 0;
    // A multi-sensor trigger master spaces the triggers of the whole layout:
    // the reconstruction keeps its trigger space then.
    bool multi_sensor_trigger_ = false;
    setting::TriggerSourceSetting trigger_info_;
    setting::SurfaceGenSetting surface_info_;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;

private:
    // False when the length is no positive number or gives more rows than a cloud holds.
    bool LengthUsable() const;
};

}  // namespace Quorvane
