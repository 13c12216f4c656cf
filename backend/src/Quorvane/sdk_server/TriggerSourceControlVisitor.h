#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Selects the trigger source: 0 time, 1 encoder, 2 external input, 3 software.
class TriggerSourceControlVisitor : public SdkVisitor {
public:
    TriggerSourceControlVisitor();

    std::int32_t trigger_source_ = 0;
    setting::TriggerSourceSetting trigger_source_info_;
    std::uint64_t trigger_space_ = 0;
    double frame_rate_in_use_ = 0.0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
