#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// One software trigger, only while the camera's trigger source is software.
class SoftTriggerVisitor : public SdkVisitor {
public:
    SoftTriggerVisitor();

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
