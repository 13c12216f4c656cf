#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/AssistControlBase.h"

#include <atomic>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class SystemLayoutForAssistCmd;
}

// Takes this assist sensor's place from a layout its main sensor forwarded,
// in the logic module: its own entry gives row, column and master index; a
// sensor the layout leaves out becomes a stand-alone main sensor. Either way
// it keeps no assist sensors of its own, the settings are saved and the
// sensor announcement stops. A failed save leaves the settings as they were.
class SystemLayoutAssistVekVisitor : public IModuleVisitor {
public:
    // written is set once the settings file holds the new place; the report
    // goes under the finish name (empty: the run-time control's).
    SystemLayoutAssistVekVisitor(std::shared_ptr<const command::SystemLayoutForAssistCmd> cmd,
                                 std::string controlId, std::shared_ptr<std::atomic<bool>> written,
                                 std::string finishNotifyName = {});

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    std::string ApplyPlace();
    void Report(std::string failure);

    std::shared_ptr<const command::SystemLayoutForAssistCmd> command_;
    std::string control_id_;
    std::shared_ptr<std::atomic<bool>> written_;
    std::string finish_notify_name_;
    bool reported_ = false;
};

namespace route {

// A new system layout forwarded by the main sensor, taken on this assist
// sensor: its place is saved, the main sensor gets the acknowledgement and
// the sensor restarts into its place. Once the settings changed the sensor
// restarts also when the acknowledgement cannot be sent or the work ran out
// of time.
class AssistSystemLayoutControl final : public AssistControlBase {
public:
    explicit AssistSystemLayoutControl(const std::string& ownDeviceId);

    void UpdateControl(std::shared_ptr<IStateNotify> notify) override;

    static const std::string handshake_system_layout_assist_vek_notify_;

protected:
    std::string StartWork() override;

private:
    bool layout_posted_ = false;
    bool reboot_posted_ = false;
    std::shared_ptr<std::atomic<bool>> layout_written_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace route
}  // namespace Quorvane
