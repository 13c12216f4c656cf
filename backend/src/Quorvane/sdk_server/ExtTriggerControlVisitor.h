#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Opens or closes the gate of the current trigger source (the external input has none).
class ExtTriggerControlVisitor : public SdkVisitor {
public:
    ExtTriggerControlVisitor();

    bool gate_enable_ = false;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
