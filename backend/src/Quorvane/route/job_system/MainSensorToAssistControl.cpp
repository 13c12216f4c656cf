#include "Quorvane/route/job_system/MainSensorToAssistControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/job_system/SystemLayoutControl.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

// The reply travels under the system layout's GUID.
const char* const kReplyGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";
const char* const kProjectFile = "/Data/Vek/Project.json";

}  // namespace

MainSensorToAssistVekNotify::MainSensorToAssistVekNotify(std::string controlId, std::string failureText,
                                                         bool projectRemoved)
    : ControlStepNotify(route::MainSensorToAssistControl::main_sensor_to_assit_vek_notify_name_,
                        std::move(controlId)),
      failure(std::move(failureText)),
      project_removed(projectRemoved) {}

MainSensorToAssistVekVisitor::MainSensorToAssistVekVisitor(
    std::shared_ptr<const command::MainSensorToAssistCmd> request, std::string controlId,
    std::shared_ptr<std::atomic<bool>> written)
    : IModuleVisitor(EModuleTyp_Logic),
      request_(std::move(request)),
      control_id_(std::move(controlId)),
      written_(std::move(written)) {}

void MainSensorToAssistVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Logic) {
        Report(SwitchRole());
    }
}

std::string MainSensorToAssistVekVisitor::SwitchRole() {
    auto* settings = route::RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return "the settings are not loaded; the role is unchanged";
    }
    const auto lock = settings->Lock();
    APPSettingManager::SensorLayout& layout = settings->sensor_layout_;
    const APPSettingManager::SensorLayout previous = layout;
    layout.main_sensor = false;
    layout.main_sensor_id = request_->group_id;
    layout.main_sensor_row_index = request_->row_index;
    layout.main_sensor_column_index = request_->column_index;
    layout.main_sensor_master_id = request_->master_index;
    if (!settings->SaveAppSetting()) {
        layout = previous;
        return "the settings file cannot be written; the role is unchanged";
    }
    written_->store(true);
    // The project of a main sensor means nothing to an assist sensor.
    const std::string project = utility::filesystem::GetWorkingDirectory() + kProjectFile;
    project_removed_ = !utility::filesystem::FileExists(project) || utility::filesystem::RemoveFile(project);
    if (!project_removed_) {
        spdlog::error("[Quorvane ERROR] the project file {} cannot be deleted", project);
    }
    if (platform::DevicePlatform::RunSystemCommand("sync", "the new role is saved") != 0) {
        spdlog::error("[Quorvane ERROR] {}", "sync after the role change failed");
    }
    if (auto* logic = route::RunningModule<LogicModule>()) {
        logic->board_enabled_ = false;
    }
    return "";
}

void MainSensorToAssistVekVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(
        std::make_shared<MainSensorToAssistVekNotify>(control_id_, std::move(failure), project_removed_));
}

void MainSensorToAssistVekVisitor::OnDropped() {
    Report("the new role did not reach the logic module; the role is unchanged");
}

SendMainSensorToAssistResultToFrontend::SendMainSensorToAssistResultToFrontend(std::string requestRunTimeGuid,
                                                                               bool result)
    : IModuleVisitor(EModuleTyp_Logic),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      result_(result) {}

void SendMainSensorToAssistResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    command::MainSensorToAssistCmd reply(kReplyGuid);
    reply.run_time_guid = request_run_time_guid_;
    reply.result = result_;
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the role reply cannot be written");
    } else {
        route::SendToFrontend(text);
    }
    // The answer is on its way; the new role takes effect at the restart.
    route::PostVisitor(std::make_shared<SystemLayoutRebootVekVisitor>());
}

namespace route {

const std::string MainSensorToAssistControl::main_sensor_to_assit_vek_notify_name_ =
    "E68AB7EE-CE08-44E5-93EE-0E9A0796F67C";

MainSensorToAssistControl::MainSensorToAssistControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void MainSensorToAssistControl::VekControlLogic() {
    auto request = std::dynamic_pointer_cast<command::MainSensorToAssistCmd>(command);
    if (!request) {
        FailControl("the request is not a role change");
        return;
    }
    if (request->group_id.empty()) {
        FailControl("the main sensor to join has no id; nothing was changed");
        return;
    }
    if (request->group_id == std::get<1>(layout)) {
        FailControl("this sensor cannot be an assist sensor of itself; nothing was changed");
        return;
    }
    request_ = request;
    // The sensor goes down: the master is not resumed after the work.
    LeaveMasterStopped();
    PostVisitor(std::make_shared<SystemStopScanVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

void MainSensorToAssistControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step == nullptr || step->control_id != control_run_time_guid) {
        return;
    }
    if (!scan_stopped_ && step->GetNotifyName() == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
        scan_stopped_ = true;
        switch_posted_ = true;
        PostVisitor(
            std::make_shared<MainSensorToAssistVekVisitor>(request_, control_run_time_guid, role_written_));
        AwaitOwnReport();
    } else if (const auto* switched = dynamic_cast<const MainSensorToAssistVekNotify*>(step)) {
        if (switched->failure.empty()) {
            switch_result_ = switched->project_removed;
            ToFinishControlLogic();
        } else {
            FailControl(switched->failure);
        }
    }
}

void MainSensorToAssistControl::SendResultMsgToFrontend() {
    PostVisitor(
        std::make_shared<SendMainSensorToAssistResultToFrontend>(request_run_time_guid, switch_result_));
}

void MainSensorToAssistControl::SendErrorToTarget(const std::string& reason) {
    RunTimeControlBase::SendErrorToTarget(reason);
    // A role that reached the settings, or may still reach them from the
    // step already posted, takes effect only through a restart.
    if (switch_posted_) {
        PostVisitor(std::make_shared<SystemLayoutRebootVekVisitor>(role_written_));
    }
}

}  // namespace route
}  // namespace Quorvane
