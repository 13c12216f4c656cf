#include "Quorvane/route/job_system/ExportJobControl.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

namespace Quorvane {
namespace {

const char* const kExportJobCmdGuid = "D7EAB4C6-5448-4F5B-991A-43A4362BE01A";
const char* const kNoCurrentJob = "there is no current job to export";

}  // namespace

ExportJobToGlobalVekVisitor::ExportJobToGlobalVekVisitor(std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)) {}

void ExportJobToGlobalVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    auto* jobs = route::RunningModule<job::JobManager>();
    Report(jobs != nullptr && jobs->GetDefaultJob() ? std::string() : kNoCurrentJob);
}

void ExportJobToGlobalVekVisitor::OnDropped() {
    Report("the export did not reach the core module");
}

void ExportJobToGlobalVekVisitor::Report(std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<ControlWorkNotify>(route::ExportJobControl::export_job_vek_notify_,
                                                         control_id_, std::move(failure)));
}

SendExportJobVekResultToFrontend::SendExportJobVekResultToFrontend(
    std::shared_ptr<command::ExportJobCmd> request, std::string requestRunTimeGuid)
    : FrontendReplyVisitor(std::move(request), std::move(requestRunTimeGuid), EModuleTyp_Logic) {}

route::ImportingSensor SendExportJobVekResultToFrontend::ReadSensor() {
    route::ImportingSensor sensor;
    sensor.version = GetVersion();
    if (auto* settings = route::RunningModule<APPSettingManager>()) {
        const auto lock = settings->Lock();
        sensor.serial_number = settings->device_ser_num_;
        sensor.device_id = settings->device_id_;
        sensor.layout_main_id = settings->sensor_layout_.main_sensor_id;
        for (const auto& entry : settings->sensor_layout_.assist_sensors) {
            sensor.assist_ids.insert(entry.first);
        }
    }
    sensor.has_assists = !sensor.assist_ids.empty();
    return sensor;
}

std::string SendExportJobVekResultToFrontend::WriteJobFile(const route::ImportingSensor& sensor,
                                                           const std::string& jobGuid, Json::Value& file) {
    auto* jobs = route::RunningModule<job::JobManager>();
    auto* scanSettings = route::RunningModule<scan::ScanParameterManager>();
    auto* protocols = route::RunningModule<outpro::ProtocolManager>();
    const auto job = jobs != nullptr ? jobs->GetJobByGuid(jobGuid) : nullptr;
    if (!job || scanSettings == nullptr || protocols == nullptr) {
        return kNoCurrentJob;
    }
    file = Json::Value(Json::objectValue);
    Json::Value& version = file["job_version"];
    version["version"] = sensor.version;
    version["ser_num"] = sensor.serial_number;
    // A stand-alone sensor whose layout names no main sensor is its own main
    // sensor; an empty id could never be imported again.
    version["main_sensor_id"] = sensor.layout_main_id.empty() ? sensor.device_id : sensor.layout_main_id;
    for (const std::string& id : sensor.assist_ids) {
        version["assist_sensor"].append(Json::Value(Json::objectValue))["sensor_id"] = id;
    }
    if (!job->ConvertToJsonValue(file["independent_job"])) {
        return "the current job cannot be written";
    }
    if (!scanSettings->ConvertSettingParameterToJson(jobGuid, file["independent_scan_setting"])) {
        return "the current job's scan settings cannot be written";
    }
    file["out_protocol"] = Json::Value(Json::arrayValue);
    if (!protocols->ExportProtoclos(jobGuid, file["out_protocol"])) {
        return "the current job's output protocols cannot be written";
    }
    return {};
}

std::string SendExportJobVekResultToFrontend::Answer() {
    auto* jobs = route::RunningModule<job::JobManager>();
    const auto current = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    if (!current) {
        return kNoCurrentJob;
    }
    Json::Value file;
    if (std::string failure = WriteJobFile(sensor_, current->GetGuid(), file); !failure.empty()) {
        return failure;
    }
    command::ExportJobCmd reply(kExportJobCmdGuid);
    reply.run_time_guid = RequestRunTimeGuid();
    reply.job_string = utility::JsonToStdString(file);
    route::SendToFrontend(route::CommandToText(reply));
    return {};
}

namespace route {

const std::string ExportJobControl::export_job_vek_notify_ = "F14A1DD2-A2C3-407C-84E5-6691273F6678";

ExportJobControl::ExportJobControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

void ExportJobControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ExportJobCmd>(command);
    if (!request_) {
        FailControl("the request is not a job export");
        return;
    }
    PostVisitor(std::make_shared<ExportJobToGlobalVekVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

void ExportJobControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    EndOnOwnWorkReport(*notify, export_job_vek_notify_);
}

void ExportJobControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a job export");
        return;
    }
    PostVisitor(std::make_shared<SendExportJobVekResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
