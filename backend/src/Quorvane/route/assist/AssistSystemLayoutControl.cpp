/*
 * Stores this sensor's place from a forwarded system layout and then has the sensor restart. The
 * control posts one visitor to the logic module, which edits and saves the settings and reports
 * back; once the control counts as answered, it posts a second visitor for the reboot. Both
 * visitors share an atomic flag that tells whether the settings file was written, so the restart
 * does not depend on the report's text.
 */
#include "Quorvane/route/assist/AssistSystemLayoutControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"
#include "common/runtime/DevicePlatform.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

SystemLayoutAssistVekVisitor::SystemLayoutAssistVekVisitor(
    std::shared_ptr<const command::SystemLayoutForAssistCmd> cmd, std::string controlId,
    std::shared_ptr<std::atomic<bool>> written, std::string finishNotifyName)
    : IModuleVisitor(EModuleTyp_Logic),
      command_(std::move(cmd)),
      control_id_(std::move(controlId)),
      written_(std::move(written)),
      finish_notify_name_(std::move(finishNotifyName)) {}

void SystemLayoutAssistVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Logic) {
        Report(ApplyPlace());
    }
}

std::string SystemLayoutAssistVekVisitor::ApplyPlace() {
    auto* settings = route::RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return "the settings are not loaded; the layout is unchanged";
    }
    // Held until the function returns, so the edit, the save and a possible rollback are one step
    // for others that take this lock. It is released before the report goes out.
    const auto lock = settings->Lock();
    APPSettingManager::SensorLayout& layout = settings->sensor_layout_;
    // A full copy, because the assist list is cleared before the save can fail.
    const APPSettingManager::SensorLayout previous = layout;
    const command::AssistEntry* own = nullptr;
    // The first matching entry wins: with A at column 3 and again at column 4, the sensor takes 3.
    // No match, or an empty list, leaves the pointer null.
    for (const command::AssistEntry& entry : command_->assist_info) {
        if (entry.device_id == settings->device_id_) {
            own = &entry;
            break;
        }
    }
    layout.assist_sensors.clear();
    if (own != nullptr) {
        // The main sensor flag and id stay as they are, so the sensor remains with its present
        // main sensor.
        layout.main_sensor_row_index = own->row_index;
        layout.main_sensor_column_index = own->column_index;
        layout.main_sensor_master_id = own->master_index;
    } else {
        // Left out of the system: this sensor stands alone.
        layout.main_sensor = true;
        layout.main_sensor_id = settings->device_id_;
        layout.main_sensor_row_index = 0;
        layout.main_sensor_column_index = 0;
        layout.main_sensor_master_id = 0;
    }
    if (!settings->SaveAppSetting()) {
        layout = previous;
        return "the settings file cannot be written; the layout is unchanged";
    }
    // Set right after the save and before the sync, so a failed sync is logged but the place still
    // counts as written.
    written_->store(true);
    if (platform::DevicePlatform::RunSystemCommand("sync", "the new place in the system is saved") != 0) {
        spdlog::error("[Quorvane ERROR] {}", "sync after the layout change failed");
    }
    if (auto* logic = route::RunningModule<LogicModule>()) {
        logic->board_enabled_ = false;
    }
    return "";
}

void SystemLayoutAssistVekVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<AssistStepNotify>(
        finish_notify_name_.empty()
            ? route::AssistSystemLayoutControl::handshake_system_layout_assist_vek_notify_
            : finish_notify_name_,
        control_id_, std::move(failure)));
}

void SystemLayoutAssistVekVisitor::OnDropped() {
    Report("the layout did not reach the logic module; the layout is unchanged");
}

namespace route {

const std::string AssistSystemLayoutControl::handshake_system_layout_assist_vek_notify_ =
    "484F0D92-5D15-4E77-A320-2AA5B21202CF";

AssistSystemLayoutControl::AssistSystemLayoutControl(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, handshake_system_layout_assist_vek_notify_) {}

std::string AssistSystemLayoutControl::StartWork() {
    auto cmd = std::dynamic_pointer_cast<command::SystemLayoutForAssistCmd>(command);
    if (!cmd) {
        return "the forwarded command is not a system layout";
    }
    // Stays false when the command has the wrong type, and then no reboot visitor is posted.
    layout_posted_ = true;
    PostVisitor(
        std::make_shared<SystemLayoutAssistVekVisitor>(std::move(cmd), ControlIdentity(), layout_written_));
    return "";
}

void AssistSystemLayoutControl::UpdateControl(std::shared_ptr<IStateNotify> notify) {
    // The base class handles the notice first, since the test below reads the state that this
    // leaves behind.
    AssistControlBase::UpdateControl(std::move(notify));
    // Answered, or given up on: a place that reached the settings takes
    // effect only through a restart, whatever the answer was.
    if (Answered() && layout_posted_ && !reboot_posted_) {
        // Later updates still find the control answered; this flag keeps them from posting a
        // second reboot.
        reboot_posted_ = true;
        PostVisitor(std::make_shared<SystemLayoutRebootVekVisitor>(layout_written_));
    }
}

}  // namespace route
}  // namespace Quorvane
