#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <string>

namespace Quorvane {

// Clears the accelerator-joined setting in the logic module and saves the
// settings (the old value stays when the save fails), then runs "sync".
class RemoveAcceleratorVisitor : public IModuleVisitor {
public:
    explicit RemoveAcceleratorVisitor(std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Report(std::string failure);

    std::string control_id_;
    bool reported_ = false;
};

namespace route {

// A sensor head leaves its accelerator: the setting is cleared and saved,
// the request is answered once and the sensor reboots after it. Accepted in
// the handshake, job synchronisation and run time alike; nothing is paused.
class ExceptAcceleratedSensorRecoverControl final : public IStateControlForFrontend {
public:
    explicit ExceptAcceleratedSensorRecoverControl(SensorLayoutInfoType layout);

    static const std::string remove_accelerator_notify_;

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    // The echoed request, then the reboot; reached once, when the control is dropped.
    void SendResultMsgToFrontend() override;

protected:
    std::string DescribeOwnWait() const override { return "the removal of the accelerator setting"; }
};

}  // namespace route
}  // namespace Quorvane
