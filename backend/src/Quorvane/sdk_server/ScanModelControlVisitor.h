#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Sets the scan mode: 0 image, 1 profile, 2 surface (point cloud).
class ScanModelControlVisitor : public SdkVisitor {
public:
    ScanModelControlVisitor();

    std::int32_t scan_model_ = 1;
    setting::TriggerSourceSetting trigger_source_info_;
    std::uint64_t trigger_space_ = 0;
    double frame_rate_in_use_ = 0.0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
