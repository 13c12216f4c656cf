#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Runs the camera with one exposure time (microseconds, 5 to 300000); the job's exposure model is left as it
// is.
class ChangeExposureVisitor : public SdkVisitor {
public:
    ChangeExposureVisitor();

    std::uint32_t exposure_time_ = 0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
