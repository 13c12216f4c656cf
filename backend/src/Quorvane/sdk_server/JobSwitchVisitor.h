#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quorvane {

// Makes the job with the index the current job, in the core module; refused
// (code 1, nothing changed) when no job carries that index.
class JobSwitchVisitor : public SdkVisitor {
public:
    // Carries out the switch to the job of this GUID on the core module's
    // thread; false when it failed.
    using Switcher = std::function<bool(const std::string& jobGuid)>;

    explicit JobSwitchVisitor(std::uint32_t jobIndex);

    std::uint32_t job_index_ = 0;
    // Without one only the current job's index changes.
    Switcher switcher_;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
