#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <string>

namespace Quorvane {

// The preparation before a control's own work: the reconstruction opens a
// batch of camera settings and drops the frames in flight, then the core
// module reports the play state. Its report carries the control's exchange
// identifier.
class PreControlVisitor : public IModuleVisitor {
public:
    explicit PreControlVisitor(std::string controlRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    // A device without these modules has nothing to prepare: report at once.
    void OnDropped() override;

private:
    void Report();

    std::string control_run_time_guid_;
    bool reported_ = false;
};

// The restoring step after a control's work: the point-cloud generation takes
// the changed settings over, then the reconstruction closes the batch of
// camera settings and reports. A control that is replaced restores starting
// at the reconstruction, so that the batch closes before its successor opens
// the next one.
class PostControlVisitor : public IModuleVisitor {
public:
    PostControlVisitor(std::string controlRunTimeGuid, EModuleTyp initialModule = EModuleTyp_PointCloudGen);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    // A missing point-cloud worker passes the step on to the reconstruction;
    // a missing reconstruction worker leaves nothing to close.
    void OnDropped() override;

private:
    void Report();

    std::string control_run_time_guid_;
};

}  // namespace Quorvane
