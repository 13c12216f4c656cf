#include "Quorvane/route/job_system/JobManagerControl.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/JobOperations.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

const char* const kJobManageCmdGuid = "3CF8395E-4AB1-4F94-9BE0-751A82AE61E1";
constexpr std::uint8_t kJobFailureLevel = 3;

enum JobType : std::int32_t { kCreate = 0, kSwitch = 1, kDelete = 2, kImport = 4, kRename = 5 };

}  // namespace

JobManagerVekFinishedNotify::JobManagerVekFinishedNotify(std::string controlId,
                                                         std::shared_ptr<error::ErrorMsg> jobResult)
    : ControlStepNotify(route::JobManagerControl::job_manager_vek_finished_notify_, std::move(controlId)),
      result(std::move(jobResult)) {}

JobManagerToGlobalVekVisitor::JobManagerToGlobalVekVisitor(std::shared_ptr<command::JobManageCmd> request,
                                                           bool hasOtherDevices, std::string controlId)
    : IModuleVisitor(EModuleTyp_Logic),
      has_other_devices(hasOtherDevices),
      request_(std::move(request)),
      control_id_(std::move(controlId)) {}

void JobManagerToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Logic) {
        ReadSensor();
        return;
    }
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    std::string failure;
    try {
        failure = CarryOut();
    } catch (const std::exception& error) {
        spdlog::error("job operation: {}", error.what());
        failure = route::JobOperations::kJobOperationFailure;
    }
    Report(failure);
}

EModuleTyp JobManagerToGlobalVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_Core : EModuleTyp_None;
}

void JobManagerToGlobalVekVisitor::OnDropped() {
    Report(route::JobOperations::kJobOperationFailure);
}

void JobManagerToGlobalVekVisitor::ReadSensor() {
    sensor.version = GetVersion();
    sensor.has_assists = has_other_devices;
    auto* settings = route::RunningModule<APPSettingManager>();
    if (settings == nullptr) {
        return;
    }
    const auto lock = settings->Lock();
    sensor.serial_number = settings->device_ser_num_;
    sensor.device_id = settings->device_id_;
    sensor.layout_main_id = settings->sensor_layout_.main_sensor_id;
    sensor.assist_ids.clear();
    for (const auto& entry : settings->sensor_layout_.assist_sensors) {
        sensor.assist_ids.insert(entry.first);
    }
}

bool JobManagerToGlobalVekVisitor::CrossDeviceImportManager(std::string& text) const {
    Json::Value file;
    if (!utility::ParseJsonText(text, file) ||
        !route::JobFileImport::CrossDeviceImportManager(file, sensor)) {
        return false;
    }
    text = utility::JsonToStdString(file);
    return true;
}

std::string JobManagerToGlobalVekVisitor::CarryOut() {
    if (!request_) {
        return route::JobOperations::kJobOperationFailure;
    }
    route::JobOperations operations(sensor);
    const std::string& info = request_->job_info;
    // Every request that may change the current job releases its tools first,
    // also one that then fails.
    if (request_->job_type != kRename) {
        operations.ReleaseCurrentTools();
    }
    std::string failure;
    switch (request_->job_type) {
        case kCreate:
            failure = operations.Create(info);
            break;
        case kSwitch:
            failure = operations.Switch(info);
            break;
        case kDelete:
            failure = operations.Remove(info);
            break;
        case kImport:
            failure = operations.Import(info, request_->import_name);
            break;
        case kRename:
            return operations.Rename(info);
        default:
            return route::JobOperations::kJobOperationFailure;
    }
    if (failure.empty() && request_->job_type != kSwitch) {
        if (auto* project = route::RunningModule<project::AppProject>()) {
            project->is_save_job = false;
        }
    }
    return failure;
}

void JobManagerToGlobalVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    auto result = std::make_shared<error::ErrorMsg>();
    if (!failure.empty()) {
        result->error_level = kJobFailureLevel;
        result->error_msg = localization::HString(failure).GetValue();
    }
    route::NotifyHub(std::make_shared<JobManagerVekFinishedNotify>(control_id_, std::move(result)));
}

SendJobCmdManagerStateVekResultToFrontend::SendJobCmdManagerStateVekResultToFrontend(
    std::shared_ptr<command::JobManageCmd> request, std::string requestRunTimeGuid,
    std::shared_ptr<error::ErrorMsg> jobResult)
    : IModuleVisitor(EModuleTyp_Core),
      request_(std::move(request)),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      job_result_(std::move(jobResult)) {}

void SendJobCmdManagerStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    answered_ = true;
    command::JobManageCmd reply(kJobManageCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    reply.project_info = std::make_shared<std::string>(route::JobOperations::ProjectText("job reply"));
    if (job_result_) {
        reply.error = *job_result_;
    }
    route::SendToFrontend(route::CommandToText(reply));
}

void SendJobCmdManagerStateVekResultToFrontend::OnDropped() {
    if (answered_) {
        return;
    }
    answered_ = true;
    if (request_) {
        route::SendFrontendError(*request_, request_run_time_guid_, "the job result could not be written");
    }
}

namespace route {

const std::string JobManagerControl::job_manager_vek_finished_notify_ =
    "AABD8575-B969-460C-87A5-D28CC0E9848A";

JobManagerControl::JobManagerControl(SensorLayoutInfoType layout) : JobSyncControlBase(std::move(layout)) {}

void JobManagerControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::JobManageCmd>(command);
    if (!request_) {
        FailControl("the request is not a job-management command");
        return;
    }
    // A rename does not change what the sensor measures with.
    if (request_->job_type == kRenameJob) {
        ChangeJob();
        return;
    }
    StopScanThenChangeJob();
}

void JobManagerControl::ChangeJob() {
    PostVisitor(
        std::make_shared<JobManagerToGlobalVekVisitor>(request_, has_assist_sensors, control_run_time_guid));
    Await(Phase::JobOperation);
}

void JobManagerControl::Await(Phase phase) {
    phase_ = phase;
    AwaitOwnReport();
}

void JobManagerControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    if (notify->GetNotifyName() == job_manager_vek_finished_notify_) {
        const auto* done = dynamic_cast<const JobManagerVekFinishedNotify*>(notify.get());
        if (done != nullptr && done->control_id == control_run_time_guid && phase_ == Phase::JobOperation) {
            // A failed operation is synchronised and answered like a
            // successful one; the reply carries its error.
            job_result_ = done->result;
            phase_ = Phase::SyncingJob;
            SyncJob();
        }
    } else {
        TakeJobSyncNotify(*notify);
    }
}

std::string JobManagerControl::DescribeOwnWait() const {
    return phase_ == Phase::JobOperation ? "the job operation in the modules" : DescribeJobSyncWait();
}

void JobManagerControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a job-management command");
        return;
    }
    PostVisitor(std::make_shared<SendJobCmdManagerStateVekResultToFrontend>(request_, request_run_time_guid,
                                                                            job_result_));
}

}  // namespace route
}  // namespace Quorvane
