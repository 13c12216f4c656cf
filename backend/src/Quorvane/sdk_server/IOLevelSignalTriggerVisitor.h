#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Drives the level of one digital output (channel 0 or 1).
class IOLevelSignalTriggerVisitor : public SdkVisitor {
public:
    IOLevelSignalTriggerVisitor();

    std::uint8_t io_level_ = 0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
