#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Drops the frames in flight in the reconstruction and, where this device
// synchronises sensors, in the synchronisation module, and makes every part
// that stamps frames take the master's time stamp over, so that frames from
// before and after a change are never mixed. Its end report carries the
// exchange identifier of the control that posted it.
class ClearMultiSyncCacheBufferVisitor : public IModuleVisitor {
public:
    ClearMultiSyncCacheBufferVisitor(std::string controlRunTimeGuid, std::uint64_t masterTimeStamp);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override;
    // A module that is missing has nothing to clear: the end is reported.
    void OnDropped() override { ReportEnd(); }

    std::uint64_t master_time_stamp;

private:
    void ReportEnd();

    std::string control_run_time_guid_;
    bool reported_ = false;
};

}  // namespace Quorvane
