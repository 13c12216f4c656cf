#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/FrontendReplyVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class StartupRuningCmd;
}

// Sets the project's start-up running flag in the core module and reports
// under the control's correlation GUID; a dropped visitor reports the failure.
class StartupRuningControlVekVisitor : public IModuleVisitor {
public:
    StartupRuningControlVekVisitor(bool runingStartUp, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Report(std::string failure);

    bool runing_start_up_;
    std::string control_id_;
    bool reported_ = false;
};

// Answers the desktop program with the flag the project holds and marks the
// project as not saved.
class StartupRuningResultToFrontend : public route::FrontendReplyVisitor {
public:
    StartupRuningResultToFrontend(std::shared_ptr<command::StartupRuningCmd> request,
                                  std::string requestRunTimeGuid);

protected:
    std::string Answer() override;
};

namespace route {

// Whether the sensor starts running its current job when switched on: the
// flag is kept in the project in memory and reaches the project file with
// its next save.
class StartupRuningControl final : public RunTimeControlBase {
public:
    explicit StartupRuningControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string startup_runing_vek_notify_;

protected:
    std::string DescribeOwnWait() const override { return "the core module setting the start-up flag"; }

private:
    std::shared_ptr<command::StartupRuningCmd> request_;
};

}  // namespace route
}  // namespace Quorvane
