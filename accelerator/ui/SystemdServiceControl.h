#pragma once

// The local accelerator service as a systemd unit: "<name>.service" in the
// unit folder, driven by systemctl with argument lists (no shell), the
// start flag in an environment file the unit reads.

#include "accelerator/ui/LocalServiceControl.h"

#include <string>
#include <vector>

namespace Quorvane::ui {

struct SystemdServiceSettings {
    std::string service_name = "DravelAccSvc";
    std::string unit_folder = "/etc/systemd/system";
    // Root's own, read by the unit: "InstallFlag=<n>".
    std::string flag_file = "/etc/default/DravelAccSvc";
    // Found on PATH.
    std::string systemctl = "systemctl";
    ServiceTimings timings;
    // One systemctl call may take this long.
    std::chrono::milliseconds call_timeout{40000};
};

class SystemdServiceControl : public LocalServiceControl {
public:
    explicit SystemdServiceControl(SystemdServiceSettings settings = {});

    bool IsRegistered() override;
    bool IsRunning() override;
    bool IsStopped() override;
    void Start() override;
    void Stop() override;
    void Register(const std::string& program, const std::string& displayName) override;
    void Unregister() override;
    void SetAutomaticStart() override;
    void WriteInstallFlag(int value) override;

    std::string UnitPath() const;
    // The unit text for this service program.
    std::string UnitText(const std::string& program, const std::string& displayName) const;

private:
    struct CallResult {
        int exit_code = -1;
        std::string output;
    };
    CallResult Call(const std::vector<std::string>& arguments) const;
    void CallChecked(const std::vector<std::string>& arguments) const;
    // systemctl's word for the unit's state ("active", "activating", ...).
    std::string ActiveState() const;
    std::string Unit() const { return settings_.service_name + ".service"; }

    const SystemdServiceSettings settings_;
};

}  // namespace Quorvane::ui
