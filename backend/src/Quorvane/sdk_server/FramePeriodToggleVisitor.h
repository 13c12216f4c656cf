#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Starts (true) or ends (false) a point cloud of variable length under software control.
class FramePeriodToggleVisitor : public SdkVisitor {
public:
    FramePeriodToggleVisitor();

    bool frame_period_state_ = true;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
