#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>
#include <functional>

namespace Quorvane {

// Sets the scan mode: 0 image, 1 profile, 2 surface (point cloud), in the
// core, reconstruction, synchronisation, point-cloud and batch modules.
class ScanModelControlVisitor : public SdkVisitor {
public:
    ScanModelControlVisitor();

    std::int32_t scan_model_ = 1;
    setting::TriggerSourceSetting trigger_source_info_;
    std::uint64_t trigger_space_ = 0;
    double frame_rate_in_use_ = 0.0;
    // The batch module's share (its scan mode and processing pattern), given
    // by the control, which reaches that module; without it the walk ends
    // refused in the batch module.
    std::function<void(std::int32_t scanMode)> apply_in_batch_;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
