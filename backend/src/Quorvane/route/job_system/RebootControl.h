#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/job_system/RebootForwardControlBase.h"

#include <memory>
#include <string>

namespace Quorvane {

// Answers the reboot request from the logic module, then orders this
// sensor's reboot there.
class SendRebootResultToFrontend : public IModuleVisitor {
public:
    explicit SendRebootResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
};

namespace route {

// Restarts the sensor system: scanning stops, the assist sensors are told to
// reboot and, once they and the master acknowledged, the desktop program is
// answered and this sensor reboots. Once the assist sensors were told, this
// sensor reboots also when the request ends in an error.
class RebootControl final : public RebootForwardControlBase {
public:
    explicit RebootControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;

protected:
    std::string DescribeOwnWait() const override;

private:
    bool scan_stopped_ = false;
};

}  // namespace route
}  // namespace Quorvane
