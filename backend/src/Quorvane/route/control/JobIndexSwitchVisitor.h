#pragma once

#include "Quorvane/sdk_server/JobSwitchVisitor.h"

namespace Quorvane::route {

// The job switch of an SDK or protocol client: tools released, the job,
// settings, statistics, protocols and records renewed, the play-back state
// copied into the settings, a saved project saved again.
class JobIndexSwitchVisitor final : public JobSwitchVisitor {
public:
    using JobSwitchVisitor::JobSwitchVisitor;

protected:
    bool SwitchTo(std::uint32_t jobIndex) override;
};

}  // namespace Quorvane::route
