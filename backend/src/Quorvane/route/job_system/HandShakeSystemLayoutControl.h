#pragma once

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// The layout of the handshake is in the settings, or why nothing changed.
class HandShakeSystemLayoutControlVekNotify : public SystemLayoutControlVekNotify {
public:
    HandShakeSystemLayoutControlVekNotify(std::string controlId, bool layoutResult,
                                          std::vector<command::AssistEntry> layoutEntries,
                                          std::string failureText);
};

// Applies the layout the desktop program sends during the handshake, in the
// logic module: every device counts as new, this sensor's own place goes back
// to row, column and master index 0, and only a layout with a master keeps
// assist sensors (and keeps the master only when it has some). The project
// file goes first; a failed deletion or save leaves the settings as they were.
class HandShakeSystemLayoutVekVisitor : public SystemLayoutVekVisitor {
public:
    using SystemLayoutVekVisitor::SystemLayoutVekVisitor;

    static std::vector<command::AssistEntry> HandShakeEntries(const command::SystemLayoutCmd& request);

protected:
    std::vector<command::AssistEntry> Entries(const std::set<std::string>& currentAssists,
                                              const std::string& currentMasterId) const override;
    void WriteLayout(APPSettingManager::SensorLayout& layout,
                     const std::vector<command::AssistEntry>& entries) const override;
    std::shared_ptr<IStateNotify> MakeReport(const std::string& controlId, bool result,
                                             std::vector<command::AssistEntry> entries,
                                             std::string failure) const override;
};

// Restarts the device after a layout change of the handshake, from the logic
// module once its answer has left: the wait, then "sync" and "reboot" through
// the device platform. With a written flag only when that layout reached the
// settings file.
class HandShakeLayoutRebootVekVisitor : public IModuleVisitor {
public:
    explicit HandShakeLayoutRebootVekVisitor(
        std::shared_ptr<const std::atomic<bool>> onlyIfWritten = nullptr);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::shared_ptr<const std::atomic<bool>> only_if_written_;
};

// The layout reply, then the restart into the layout of the handshake.
class HandShakeSendSystemLayoutResultToFrontend : public SendSystemLayoutResultToFrontend {
public:
    HandShakeSendSystemLayoutResultToFrontend(std::string requestRunTimeGuid, bool result,
                                              std::vector<command::AssistEntry> entries,
                                              std::shared_ptr<const std::atomic<bool>> written);

protected:
    void OrderReboot() override;

private:
    std::shared_ptr<const std::atomic<bool>> written_;
};

// Who took part in the handshake as the logic module saw it: whether a master
// recognised this sensor and which assist sensors are connected. A copy, made
// in the logic module and sent to the hub.
class HandShakeConnectionsNotify : public ControlStepNotify {
public:
    explicit HandShakeConnectionsNotify(std::string controlId);
    bool master_present = false;
    std::map<std::string, bool> assists_connected;
};

class HandShakeConnectionsVekVisitor : public IModuleVisitor {
public:
    explicit HandShakeConnectionsVekVisitor(std::string controlId)
        : IModuleVisitor(EModuleTyp_Logic), control_id_(std::move(controlId)) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string control_id_;
};

namespace route {

// Sets the layout that the desktop program sends during the handshake on a
// main sensor: the checked layout is written to the settings, the assist
// sensors this sensor had are told the new one, and once every connected
// assist sensor of the new layout (and the master, when it took part in the
// handshake) acknowledged, the desktop program gets the layout and the sensor
// restarts. Every wait is bounded; once the settings changed every end of the
// request (error, time-out, replacement) restarts the sensor, and the control
// stays installed until then.
class HandShakeSystemLayoutControl final : public IStateControlForFrontend {
public:
    explicit HandShakeSystemLayoutControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;
    void SendErrorToTarget(const std::string& reason) override;
    // Once the layout step is posted the control answers instead of leaving:
    // the restart ends it.
    void RequestDestroySelf() override;

    static const std::string handshake_system_layout_vek_notify_name_;
    static const std::string handshake_connections_notify_name_;

protected:
    std::string DescribeOwnWait() const override;

private:
    void OnLayoutWritten(const HandShakeSystemLayoutControlVekNotify& written);
    void OnAcknowledgement(const IStateNotify& notify);
    void CheckCompletion(const HandShakeConnectionsNotify& connections);
    void Finish();

    std::shared_ptr<const command::SystemLayoutCmd> request_;
    ControlAnswerCollector forward_answers_;
    std::string own_run_time_guid_;
    bool layout_posted_ = false;
    bool layout_reported_ = false;
    bool forwarding_ = false;
    bool layout_result_ = false;
    std::vector<command::AssistEntry> layout_entries_;
    // The assist sensors of the new layout; true once acknowledged.
    std::map<std::string, bool> assist_ack_map_;
    bool wait_master_ack_ = false;
    bool master_acked_ = false;
    std::shared_ptr<std::atomic<bool>> layout_written_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace route
}  // namespace Quorvane
