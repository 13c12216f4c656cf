#pragma once

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvane {

// The new layout is in the settings, or why nothing changed.
class SystemLayoutControlVekNotify : public ControlStepNotify {
public:
    SystemLayoutControlVekNotify(std::string controlId, bool layoutResult,
                                 std::vector<command::AssistEntry> layoutEntries, std::string failureText);
    bool result;
    std::vector<command::AssistEntry> entries;
    std::string failure;

protected:
    SystemLayoutControlVekNotify(std::string name, std::string controlId, bool layoutResult,
                                 std::vector<command::AssistEntry> layoutEntries, std::string failureText);
};

// Applies a system layout in the logic module: the project file is deleted
// first, then the assist sensors and the master are written to the settings
// and saved, and the sensor announcement stops. A failed deletion or save
// leaves the settings as they were.
class SystemLayoutVekVisitor : public IModuleVisitor {
public:
    // written is set once the settings file holds the new layout.
    SystemLayoutVekVisitor(std::shared_ptr<const command::SystemLayoutCmd> request, bool hasAssistSensors,
                           std::string controlId, std::shared_ptr<std::atomic<bool>> written);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

    // The entries of a request against the layout the settings hold now.
    static std::vector<command::AssistEntry> LayoutEntries(const command::SystemLayoutCmd& request,
                                                           const std::set<std::string>& currentAssists,
                                                           const std::string& currentMasterId);

protected:
    const command::SystemLayoutCmd& Request() const { return *request_; }
    // The entries of the request and how the settings' layout takes them.
    virtual std::vector<command::AssistEntry> Entries(const std::set<std::string>& currentAssists,
                                                      const std::string& currentMasterId) const;
    virtual void WriteLayout(APPSettingManager::SensorLayout& layout,
                             const std::vector<command::AssistEntry>& entries) const;
    // The step's report to the control.
    virtual std::shared_ptr<IStateNotify> MakeReport(const std::string& controlId, bool result,
                                                     std::vector<command::AssistEntry> entries,
                                                     std::string failure) const;

private:
    std::string ApplyLayout(std::vector<command::AssistEntry>& entries, bool& projectRemoved);
    void Report(bool result, std::vector<command::AssistEntry> entries, std::string failure);

    std::shared_ptr<const command::SystemLayoutCmd> request_;
    std::string control_id_;
    std::shared_ptr<std::atomic<bool>> written_;
    bool reported_ = false;
};

// The layout reply from the logic module, then the reboot order.
class SendSystemLayoutResultToFrontend : public IModuleVisitor {
public:
    SendSystemLayoutResultToFrontend(std::string requestRunTimeGuid, bool result,
                                     std::vector<command::AssistEntry> entries);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

protected:
    // What restarts the device once the reply is on its way.
    virtual void OrderReboot();

private:
    std::string request_run_time_guid_;
    bool result_;
    std::vector<command::AssistEntry> entries_;
};

// Stops the camera and restarts the device after the delay; on an
// accelerator the sensor head behind it restarts. With a written flag it
// restarts only when that layout reached the settings file.
class SystemLayoutRebootVekVisitor : public IModuleVisitor {
public:
    explicit SystemLayoutRebootVekVisitor(std::shared_ptr<const std::atomic<bool>> onlyIfWritten = nullptr);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

private:
    std::shared_ptr<const std::atomic<bool>> only_if_written_;
    bool accelerator_ = false;
    bool go_on_ = true;
};

namespace route {

// Sets the assist sensors and the master of the sensor system: scanning
// stops, the checked layout is written to the settings, the assist sensors
// of the present layout are told the new one, and once they and the present
// master acknowledged the desktop program gets the layout and this sensor
// reboots into it. Once the settings changed, every end of the request
// (error, time-out, replacement) reboots the sensor.
class SystemLayoutControl final : public RunTimeControlBase {
public:
    explicit SystemLayoutControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;

    static const std::string system_layout_vek_notify_name_;

    // Empty when the ids can make a layout; otherwise why not.
    static std::string CheckLayoutIds(const command::SystemLayoutCmd& request,
                                      const std::string& ownDeviceId);

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnLayoutWritten(const SystemLayoutControlVekNotify& written);
    void ForwardLayout();

    std::shared_ptr<const command::SystemLayoutCmd> request_;
    ControlAnswerCollector forward_answers_;
    std::string forward_guid_;
    bool forwarding_ = false;
    bool scan_stopped_ = false;
    bool layout_posted_ = false;
    bool layout_result_ = false;
    std::vector<command::AssistEntry> layout_entries_;
    // Set by the layout step once the settings file holds the new layout.
    std::shared_ptr<std::atomic<bool>> layout_written_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace route
}  // namespace Quorvane
