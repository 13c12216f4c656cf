#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Laser state 0: on with laser mode 1; 1: on with laser mode 0; 2: off.
class ChangeLaserStateVisitor : public SdkVisitor {
public:
    ChangeLaserStateVisitor();

    std::uint32_t laser_state_ = 0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
