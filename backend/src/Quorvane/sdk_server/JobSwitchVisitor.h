#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Makes the job with the index the current job, in the core module; refused
// (code 1, nothing changed) when no job carries that index.
class JobSwitchVisitor : public SdkVisitor {
public:
    explicit JobSwitchVisitor(std::uint32_t jobIndex);

    std::uint32_t job_index_ = 0;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
