#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace job {
class RemoveToolCmd;
}

// Removes one tool from the current job in the core module and clears the
// active tool where it was the removed one. Batch, core, batch again.
class RemoveToolToGlobalVekVisitor : public IModuleVisitor {
public:
    RemoveToolToGlobalVekVisitor(std::shared_ptr<job::RemoveToolCmd> command, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    void RemoveInCore();
    void ClearInBatch();

    bool first_batch_pass_ = true;
    // The batch module was met on the first pass, so active_tool_guid_ is its.
    bool batch_read_ = false;
    std::string active_tool_guid_;
    std::shared_ptr<job::RemoveToolCmd> command_;
    std::string removed_tool_guid_;
    std::string control_id_;
};

// Answers the removal with the job as it now stands.
class SendRemoveToolVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendRemoveToolVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
};

namespace route {

// Removes a tool from the current job on the desktop program's request; the
// frame shown next is the current frame run again without it.
class RemoveToolControl final : public RunTimeControlBase {
public:
    explicit RemoveToolControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string remove_tool_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the tool removal in the modules"; }
};

}  // namespace route
}  // namespace Quorvane
