#include "command/JobCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "common/desktop/ErrorObject.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// The project text applied to the project image, the mapping module
// refreshed from its current job; the project's tool list sorted by show
// index. False (nothing applied) for an empty text, a text that does not
// parse, or while the project image is not there.
bool ApplyProjectText(const std::string& text, bool keepToolState, QVector<ToolInfo>& tools) {
    const auto project = CommandModels::Project();
    if (text.empty() || !project) {
        return false;
    }
    const auto [ok, parsed] = utility::StdStringToJson(text);
    if (!ok) {
        return false;
    }
    project->ConvertFromJsonValue(*parsed);
    NoteCurrentJob();
    if (project->HasCurrentJob()) {
        if (const auto mapping = CommandModels::Mapping()) {
            mapping->RefreshFromCurrentJob();
        }
    }
    const std::vector<ToolInfo> sorted = SortedToolList(*project, keepToolState);
    tools = QVector<ToolInfo>(sorted.begin(), sorted.end());
    return true;
}

}  // namespace

CurrentJobGetCmd::CurrentJobGetCmd(const std::string& guid)
    : ResultReadingCommand(guid, 5, "GetCurrentJobInfo", "Get current job info") {
    SetNetType(NET_READ);
}

void CurrentJobGetCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

void CurrentJobGetCmd::UpdateUI() {
    FinishUI();
}

ProjectAnswerJobCmd::ProjectAnswerJobCmd(const std::string& guid, const char* name, const char* requestKey,
                                         bool keepToolState)
    : ResultReadingCommand(guid, 5, name, name), request_key_(requestKey), keep_tool_state_(keepToolState) {}

void ProjectAnswerJobCmd::WriteRequestKeys(Json::Value& value) const {
    value[request_key_] = job_info_;
}

bool ProjectAnswerJobCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    if (!reader.OptString("project_info", project_info_)) {
        reader.LogProblem();
        return false;
    }
    return true;
}

void ProjectAnswerJobCmd::UpdateUI() {
    QVector<ToolInfo> tools;
    if (ApplyProjectText(project_info_, keep_tool_state_, tools)) {
        if (auto* hub = Hub()) {
            emit hub->UpdateAllToolList(tools);
        }
    }
    FinishUI();
}

// The sensor takes the job to delete or switch to by its GUID in "job_guid".
DeleteJobCmd::DeleteJobCmd(const std::string& guid)
    : ProjectAnswerJobCmd(guid, "DeleteJobCmd", "job_guid", false) {}

SwitchJobCmd::SwitchJobCmd(const std::string& guid)
    : ProjectAnswerJobCmd(guid, "SwitchJobCmd", "job_guid", true) {}

ImportJobCmd::ImportJobCmd(const std::string& guid)
    : ProjectAnswerJobCmd(guid, "ImportJobCmd", "job_string", false) {}

ExportJobCmd::ExportJobCmd(const std::string& guid)
    : ResultReadingCommand(guid, 32, "ExportJobCmd", "ExportJobCmd") {
    SetNetType(NET_READ);
}

void ExportJobCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

bool ExportJobCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    if (!reader.OptString("job_string", job_string_)) {
        reader.LogProblem();
        return false;
    }
    return true;
}

void ExportJobCmd::UpdateUI() {
    if (!job_string_.empty()) {
        if (auto* hub = Hub()) {
            emit hub->ExportJob(QString::fromStdString(job_string_));
        }
    }
    FinishUI();
}

JobManageCmd::JobManageCmd(const std::string& guid)
    : ResultReadingCommand(guid, 30, "JobManageCmd", "JobManageCmd") {}

void JobManageCmd::WriteRequestKeys(Json::Value& value) const {
    value["job_info"] = job_info_;
    value["job_index"] = job_index_;
    value["job_type"] = job_type_;
    value["import_name"] = import_name_;
}

void JobManageCmd::UpdateUI() {
    Json::Value reply;
    const bool parsed = BeginResult(reply);
    std::string projectInfo;
    const Json::Value* info = FindMember(reply, "project_info");
    if (info != nullptr && info->isString()) {
        projectInfo = info->asString();
    }
    auto* hub = Hub();
    QVector<ToolInfo> tools;
    const bool applied = parsed && ApplyProjectText(projectInfo, true, tools);
    // Any change but a switch leaves the project unsaved; marked before
    // SensorParamChanged, on which the panels show the mark.
    if (applied && job_type_ != kSwitch) {
        if (const auto project = CommandModels::Project()) {
            project->SetSaved(false);
        }
    }
    if (applied && hub) {
        if (job_type_ == kCreate || job_type_ == kSwitch || job_type_ == kDelete || job_type_ == kImport) {
            emit hub->UpdateAllToolList(tools);
            emit hub->ClearImageData();
            emit hub->ClearProfileData();
            emit hub->ClearToolPrimitives();
            emit hub->ClearPointCloudData();
            emit hub->UpdateToolOutputInfo();
            emit hub->NotifyActiveToolRuntimeGuid(QString(), true);
            emit hub->CurrentJobChanged();
        } else if (job_type_ == kRename) {
            emit hub->UnSelectCurrentTool();
        }
        if (job_type_ <= kRename && job_type_ != 3) {
            EmitShowToolPrimitives();
            emit hub->UpdateProfileShowControlInfo();
        }
        emit hub->SensorParamChanged();
    }
    // A refused operation is reported even when no project came back.
    const Json::Value* error = FindMember(reply, "error");
    if (error != nullptr && error_.ConvertFromJsonValue(*error) && error_.error_level != 0 && hub) {
        emit hub->ShowLogMessage(
            error::ErrorObject(error_.error_level, QString::fromStdString(error_.error_msg)));
    }
    FinishUpdateUI();
}

SaveCurrentJobCmd::SaveCurrentJobCmd(const std::string& guid)
    : ResultReadingCommand(guid, 31, "SaveCurrentJobCmd", "SaveCurrentJobCmd") {}

void SaveCurrentJobCmd::WriteRequestKeys(Json::Value& value) const {
    value["is_save_job_"] = save_flag_;
    value["timestamp"] = Json::UInt64(timestamp_);
}

bool SaveCurrentJobCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::vector<std::uint64_t> records;
    if (const Json::Value* list = FindMember(result, "project_record")) {
        if (!list->isArray()) {
            reader.Fail("project_record");
        } else {
            for (const Json::Value& record : *list) {
                if (!record.isUInt64()) {
                    reader.Fail("project_record");
                    break;
                }
                records.push_back(record.asUInt64());
            }
        }
    }
    std::uint64_t active = active_record_index_;
    if (!reader.Ok() || !reader.OptUInt64("active_pro_record_index", active)) {
        reader.LogProblem();
        return false;
    }
    project_records_.insert(project_records_.end(), records.begin(), records.end());
    active_record_index_ = active;
    return true;
}

void SaveCurrentJobCmd::UpdateUI() {
    // Only a save the sensor confirmed marks the project saved.
    if (!IsFailed() && reply_read_) {
        if (const auto project = CommandModels::Project()) {
            project->SetSaved(true);
        }
    }
    if (auto* hub = Hub()) {
        emit hub->SensorParamChanged();
        emit hub->UpdateProjectListAndCurrentProject(project_records_, active_record_index_);
    }
    FinishUI();
}

PlayStateParameterRealTimeCmd::PlayStateParameterRealTimeCmd(const std::string& guid)
    : ResultReadingCommand(guid, 5, "PlayStateParameterRealTimeCmd", "PlayStateParameterRealTimeCmd") {
    SetNetType(NET_READ);
}

void PlayStateParameterRealTimeCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

void PlayStateParameterRealTimeCmd::RunLogic() {
    if (GetLastStep() == CREATED) {
        ResultReadingCommand::RunLogic();
        return;
    }
    if (!HasStep(NET_SUB)) {
        AppendStep(LOGIC_FINISH);
        return;
    }
    RunPublicationLogic([this](const std::string& publication) {
        Json::Value parsed;
        if (!ParseReply(&publication, parsed)) {
            return;
        }
        ReplyReader reader(parsed, GetName());
        if (!reader.OptString("output_play_state_batch_info", batch_text_)) {
            reader.LogProblem();
        }
    });
}

void PlayStateParameterRealTimeCmd::UpdateUI() {
    Json::Value batch;
    const auto project = CommandModels::Project();
    const auto globalModels = CommandModels::GlobalModels();
    if (ParseReply(&batch_text_, batch) && project && project->HasCurrentJob() && globalModels) {
        const Json::Value* guid = FindMember(batch, "guid");
        if (guid != nullptr && guid->isString()) {
            const auto model = globalModels->GetParameterModelByGuid(guid->asString());
            if (model && model->ConvertFromJsonValue(batch)) {
                model->UpdateParameterToModel();
                if (auto* hub = Hub()) {
                    emit hub->UpdateScanSetting(QString::fromStdString(guid->asString()));
                }
            }
        }
    }
    FinishUI();
}

LogMsgCmd::LogMsgCmd(std::uint8_t kind)
    : QObject(nullptr), VekCommand(kGuid, 0, "LogMsgCmd", "LogMsgCmd"), kind_(kind) {
    // No logic step: the logic module hands it straight to the GUI thread.
    SetNeedUpdateUI(true);
}

void LogMsgCmd::UpdateUI() {
    auto* hub = Hub();
    if (!text_ || hub == nullptr) {
        return;
    }
    if (kind_ == kLogText) {
        emit hub->LogMsg(*text_);
    } else if (kind_ == kSubscriptionRecord) {
        emit hub->FlushSubRecMsg(*text_);
    }
}

void RegisterJobCommands(CommandFactory& factory) {
    factory.RegisterCmd(CurrentJobGetCmd::kGuid,
                        CommandFactory::MakeCreator<CurrentJobGetCmd>(CurrentJobGetCmd::kGuid));
    factory.RegisterCmd(DeleteJobCmd::kGuid, CommandFactory::MakeCreator<DeleteJobCmd>(DeleteJobCmd::kGuid));
    factory.RegisterCmd(SwitchJobCmd::kGuid, CommandFactory::MakeCreator<SwitchJobCmd>(SwitchJobCmd::kGuid));
    factory.RegisterCmd(ImportJobCmd::kGuid, CommandFactory::MakeCreator<ImportJobCmd>(ImportJobCmd::kGuid));
    factory.RegisterCmd(ExportJobCmd::kGuid, CommandFactory::MakeCreator<ExportJobCmd>(ExportJobCmd::kGuid));
    factory.RegisterCmd(JobManageCmd::kGuid, CommandFactory::MakeCreator<JobManageCmd>(JobManageCmd::kGuid));
    factory.RegisterCmd(SaveCurrentJobCmd::kGuid,
                        CommandFactory::MakeCreator<SaveCurrentJobCmd>(SaveCurrentJobCmd::kGuid));
    factory.RegisterCmd(
        PlayStateParameterRealTimeCmd::kGuid,
        CommandFactory::MakeCreator<PlayStateParameterRealTimeCmd>(PlayStateParameterRealTimeCmd::kGuid));
}

}  // namespace Quorvane::command
