#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>

namespace Quorvane {

// Makes the job with the index the current job, in the core module; refused
// (code 1, nothing changed) when no job carries that index. The finish goes
// out either way, so the requesting control ends normally.
class JobSwitchVisitor : public SdkVisitor {
public:
    explicit JobSwitchVisitor(std::uint32_t jobIndex, bool fromProtocolClient = false);

    std::uint32_t job_index_ = 0;
    bool from_protocol_client_ = false;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
    // The switch itself; false when no job carries the index. This one only
    // makes the job current: the backend's visitor runs the whole job switch.
    virtual bool SwitchTo(std::uint32_t jobIndex);
};

}  // namespace Quorvane
