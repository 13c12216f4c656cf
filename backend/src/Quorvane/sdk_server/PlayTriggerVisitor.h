#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Starts (1) or stops (0) acquisition and measurement: entered at the core,
// carried out in the reconstruction module. A request equal to the current
// state changes nothing and still finishes.
class PlayTriggerVisitor : public SdkVisitor {
public:
    explicit PlayTriggerVisitor(std::uint32_t requestedState);

    std::uint32_t requested_state_ = 0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

// Switches the camera into the full-image drive mode with the full sensor
// area, or back to the measuring area and the normal drive mode.
class FullImageModelVekVisitor : public SdkVisitor {
public:
    explicit FullImageModelVekVisitor(bool fullImage);

    bool full_image_ = true;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
