#pragma once

#include "Quorvane/sdk_server/JobSwitchVisitor.h"

namespace Quorvane::route {

// The job switch of an SDK or protocol client: the steps the desktop
// program's switch runs (tools released, settings, statistics, protocols,
// records and play-back state renewed, a saved project saved again).
class JobIndexSwitchVisitor final : public JobSwitchVisitor {
public:
    using JobSwitchVisitor::JobSwitchVisitor;

protected:
    bool SwitchTo(std::uint32_t jobIndex) override;
};

}  // namespace Quorvane::route
