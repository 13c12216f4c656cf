#include "Quorvane/route/job_system/JobStateControl.h"

#include "Quorvane/command/JobCmds.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/JobStateParameterModel.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

const char* const kJobStateCmdGuid = "9E9865B5-3303-4B69-AD0D-22645655231D";

std::shared_ptr<job::Job> CurrentJob() {
    auto* jobs = route::RunningModule<job::JobManager>();
    return jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
}

std::shared_ptr<scan::ScanParameterModel> CurrentJobStateModel() {
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    const auto job = CurrentJob();
    if (scanParameters == nullptr || !job) {
        return nullptr;
    }
    return scanParameters->GetParameterModelByGuid(job->GetGuid(), scan::ScanCommonGuid::JobStateModeGuid_,
                                                   "");
}

}  // namespace

JobStateVekNotify::JobStateVekNotify(std::string controlId, std::string failureText)
    : ControlStepNotify(route::JobStateControl::job_state_notify_name_, std::move(controlId)),
      failure(std::move(failureText)) {}

JobStateToGlobalVekVisitor::JobStateToGlobalVekVisitor(std::shared_ptr<const std::string> jobStateText,
                                                       std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      job_state_text_(std::move(jobStateText)),
      control_id_(std::move(controlId)) {}

void JobStateToGlobalVekVisitor::PreUpdate() {
    try {
        if (cur_module_ == EModuleTyp_Core) {
            ApplyInCore();
        } else if (cur_module_ == EModuleTyp_BatchCmd) {
            ApplyInBatch();
        }
    } catch (const std::exception& error) {
        Report(std::string("the job state could not be applied: ") + error.what());
    }
}

EModuleTyp JobStateToGlobalVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core && !reported_ ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

void JobStateToGlobalVekVisitor::OnDropped() {
    Report(core_done_ ? "the batch module did not take the job state"
                      : "the job state did not reach the core module");
}

void JobStateToGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        Report("no core settings to apply the job state to");
        return;
    }
    Json::Value json;
    if (job_state_text_ && utility::ParseJsonText(*job_state_text_, json)) {
        const auto [hasGuid, guid] = project::GlobalParameterModel::GetGuidByJson(json);
        // Only the job-state model is taken: any other model named here
        // would change a setting this request does not own.
        if (hasGuid && guid == scan::ScanCommonGuid::JobStateModeGuid_) {
            setting_guid = guid;
            auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(CurrentJobStateModel());
            if (model && model->ConvertJsonToParameter(json)) {
                model->UpdateParameterToSetting();
                settings->UpdateSettings(setting_guid);
            } else if (model) {
                model->UpdateSettingToParameter();  // a half-read text leaves nothing behind
            }
        }
    }
    {
        auto lock = settings->Lock();
        job_state = settings->JobState;
    }
    if (auto* project = route::RunningModule<project::AppProject>()) {
        project->is_save_job = false;
    }
    core_done_ = true;
}

void JobStateToGlobalVekVisitor::ApplyInBatch() {
    auto* batch = route::RunningModule<BatchCmdModule>();
    if (batch == nullptr) {
        Report("no batch module to take the job state");
        return;
    }
    batch->SetJobState(static_cast<std::uint32_t>(job_state));
    batch->DirtyUpdate();
    Report({});
}

void JobStateToGlobalVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<JobStateVekNotify>(control_id_, failure));
}

SendJobStateVekResultToFrontend::SendJobStateVekResultToFrontend(std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendJobStateVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    try {
        command::JobStateCmd reply(kJobStateCmdGuid);
        reply.run_time_guid = request_run_time_guid_;
        if (const auto model = CurrentJobStateModel()) {
            Json::Value modelJson;
            if (model->ConvertParameterToJson(modelJson)) {
                *reply.job_state_str = utility::JsonToStdString(modelJson);
            }
        }
        Json::Value value;
        if (!reply.ConvertToJsonValue(value)) {
            Fail("the job state reply could not be written");
            return;
        }
        answered_ = true;
        route::SendToFrontend(utility::JsonToStdString(value));
    } catch (const std::exception& error) {
        Fail(std::string("the job state could not be read back: ") + error.what());
    }
}

void SendJobStateVekResultToFrontend::OnDropped() {
    Fail("the job state could not be read back");
}

void SendJobStateVekResultToFrontend::Fail(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("job state reply: {}", failure);
    command::JobStateCmd reply(kJobStateCmdGuid);
    route::SendFrontendError(reply, request_run_time_guid_, failure);
}

namespace route {

const std::string JobStateControl::job_state_notify_name_ = "546D5D68-FF43-4933-9D84-A17BFA3738E8";

JobStateControl::JobStateControl(SensorLayoutInfoType layoutRecord)
    : RunTimeControlBase(std::move(layoutRecord)) {}

void JobStateControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::JobStateCmd>(command);
    if (!request_) {
        FailControl("the request is not a job state command");
        return;
    }
    PostVisitor(std::make_shared<JobStateToGlobalVekVisitor>(request_->job_state_str, control_run_time_guid));
    AwaitOwnReport();
}

void JobStateControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* applied = dynamic_cast<const JobStateVekNotify*>(notify.get());
    if (notify->GetNotifyName() != job_state_notify_name_ || applied == nullptr ||
        applied->control_id != control_run_time_guid || GetStage() != Stage::Working) {
        return;
    }
    StopOwnWait();
    if (applied->failure.empty()) {
        ToFinishControlLogic();
    } else {
        FailControl(applied->failure);
    }
}

void JobStateControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendJobStateVekResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
