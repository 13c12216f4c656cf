#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <atomic>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class MainSensorToAssistCmd;
}

// The sensor's new role is saved, or why nothing changed.
class MainSensorToAssistVekNotify : public ControlStepNotify {
public:
    MainSensorToAssistVekNotify(std::string controlId, std::string failureText, bool projectRemoved = true);
    std::string failure;
    // The project file is gone (or there was none): the reply's result.
    bool project_removed = true;
};

// Makes this sensor an assist sensor of another system in the logic module:
// its own layout entry (main sensor id, row, column and master index) is
// saved, the project file deleted and the sensor announcement stops. A failed
// save leaves the settings as they were; a failed deletion is only reported
// in the reply's result.
class MainSensorToAssistVekVisitor : public IModuleVisitor {
public:
    // written is set once the settings file holds the new role.
    MainSensorToAssistVekVisitor(std::shared_ptr<const command::MainSensorToAssistCmd> request,
                                 std::string controlId, std::shared_ptr<std::atomic<bool>> written);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    std::string SwitchRole();
    void Report(std::string failure);

    bool project_removed_ = true;

    std::shared_ptr<const command::MainSensorToAssistCmd> request_;
    std::string control_id_;
    std::shared_ptr<std::atomic<bool>> written_;
    bool reported_ = false;
};

// The role reply from the logic module, then the reboot order.
class SendMainSensorToAssistResultToFrontend : public IModuleVisitor {
public:
    SendMainSensorToAssistResultToFrontend(std::string requestRunTimeGuid, bool result);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
    bool result_;
};

namespace route {

// Turns this main sensor into an assist sensor of the named main sensor:
// scanning stops, the checked role is saved, the desktop program is answered
// and the sensor restarts in its new role. Once the settings changed, every
// end of the request (error, time-out, replacement) restarts the sensor.
class MainSensorToAssistControl final : public RunTimeControlBase {
public:
    explicit MainSensorToAssistControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;

    static const std::string main_sensor_to_assit_vek_notify_name_;

protected:
    std::string DescribeOwnWait() const override { return "the new role in the logic module"; }

private:
    std::shared_ptr<const command::MainSensorToAssistCmd> request_;
    bool scan_stopped_ = false;
    bool switch_posted_ = false;
    bool switch_result_ = false;
    std::shared_ptr<std::atomic<bool>> role_written_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace route
}  // namespace Quorvane
