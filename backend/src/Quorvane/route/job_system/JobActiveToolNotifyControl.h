#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

// The active tool reached the batch module; failure says why not.
class JobActiveToolVekNotify : public ControlStepNotify {
public:
    JobActiveToolVekNotify(std::string controlId, std::string failureText);
    std::string failure;
};

// Makes the tool the desktop program selected the active one in the core
// settings and in the batch module.
class JobActiveToolGlobalVekVisitor : public IModuleVisitor {
public:
    JobActiveToolGlobalVekVisitor(std::string activeToolGuid, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    const std::string active_tool_guid;

private:
    void Report(const std::string& failure);

    std::string control_id_;
    bool core_done_ = false;
    bool reported_ = false;
};

namespace route {

// Takes the desktop program's choice of the active tool into the core and
// batch modules and echoes it back. Scanning goes on throughout.
class JobActiveToolNotifyControl final : public IStateControlForFrontend {
public:
    JobActiveToolNotifyControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string job_active_tool_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the active tool in the core and batch modules"; }

private:
    std::string active_tool_guid_;
};

}  // namespace route
}  // namespace Quorvane
