#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/job_system/RebootForwardControlBase.h"

#include <chrono>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class ModifyNetWorkAddress;
}

// The new address reached the interfaces file and the settings, or why not.
class ModifyNetWorkVekNotify : public ControlStepNotify {
public:
    ModifyNetWorkVekNotify(std::string controlId, std::string failure, bool cameraStopped = false);
    std::string failure;
    // The camera was switched off first: only a restart brings it back.
    bool camera_stopped = false;
};

// Stops the camera in the reconstruction module, then writes the new
// address in the logic module: the settings, the interfaces file, "sync".
class ModifyNetWorkToGlobalVekVisitor : public IModuleVisitor {
public:
    ModifyNetWorkToGlobalVekVisitor(std::string gateway, std::string netmask, std::string address,
                                    std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    // The ten lines of the interfaces file.
    static std::string InterfacesText(const std::string& address, const std::string& netmask,
                                      const std::string& gateway);
    // Four decimal numbers 0 to 255 between single points, without leading
    // zeros (the system's address readers take "010" as octal), and nothing
    // else.
    static bool IsDottedDecimalAddress(const std::string& text);

    static constexpr std::chrono::milliseconds kCameraStopDelay{2000};

private:
    std::string WriteAddress();
    void Report(std::string failure);

    std::string gateway_;
    std::string netmask_;
    std::string address_;
    std::string control_id_;
    bool camera_stopped_ = false;
    bool written_ = false;
    bool reported_ = false;
};

// The reply, then the reboot order.
class SendModifyNetWorkVekResultToFrontend : public IModuleVisitor {
public:
    explicit SendModifyNetWorkVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
};

// Stops the camera, then restarts the device after the delay.
class SystemRebootVekVisitor : public IModuleVisitor {
public:
    SystemRebootVekVisitor();

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
};

namespace route {

// Changes the sensor's address, netmask and gateway: a checked request is
// written to the interfaces file and the settings, the assist sensors are
// told to reboot, and once they and the master acknowledged the desktop
// program is answered and this sensor reboots into the new address.
class ModifyNetWorkAddressControl final : public RebootForwardControlBase {
public:
    explicit ModifyNetWorkAddressControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;

    static const std::string modifynetwork_notify_name_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnAddressWritten(const ModifyNetWorkVekNotify& written);

    std::shared_ptr<command::ModifyNetWorkAddress> request_;
    bool scan_stopped_ = false;
    // The new address is in the file, or the camera was switched off for
    // it: the sensor must reboot.
    bool address_written_ = false;
};

}  // namespace route
}  // namespace Quorvane
