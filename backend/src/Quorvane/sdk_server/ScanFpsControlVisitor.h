#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Sets the frame rate of the time trigger (Hz), clamped to what the scan mode allows.
class ScanFpsControlVisitor : public SdkVisitor {
public:
    ScanFpsControlVisitor();

    float frame_rate_ = 100.0f;
    std::uint64_t trigger_space_ = 0;
    double frame_rate_in_use_ = 0.0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
