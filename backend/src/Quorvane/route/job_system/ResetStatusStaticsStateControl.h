#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <memory>
#include <string>

namespace Quorvane {

// Zeroes the pipeline counters and rebuilds the status statistics in the
// core module, then the camera's lost-trigger, released-strip and
// dropped-callback counters in the reconstruction module.
class ResetStatusStaticsStateVekVisitor : public IModuleVisitor {
public:
    explicit ResetStatusStaticsStateVekVisitor(std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    std::string control_id_;
};

// The empty acknowledgement of the reset, sent from the core module.
class SendResetStatusStaticsStateVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendResetStatusStaticsStateVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    std::string request_run_time_guid_;
};

namespace route {

// Resets the measurement status statistics and the pipeline counters on the
// desktop program's request; nothing is paused and no other sensor is told.
class ResetStatusStaticsStateControl final : public IStateControlForFrontend {
public:
    ResetStatusStaticsStateControl(SensorLayoutInfoType layout, std::shared_ptr<command::Command> cmd);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string reset_status_statics_vek_notify_;

protected:
    std::string DescribeOwnWait() const override { return "the statistics reset in the modules"; }
};

}  // namespace route
}  // namespace Quorvane
