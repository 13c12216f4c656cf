#include "command/PlayJobCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// ConvertFromJsonValue, then UpdateParameterToModel; false when the model is
// missing or rejects the value.
bool ApplyToModel(const std::shared_ptr<ICommandParameterModel>& model, const Json::Value& value) {
    if (!model) {
        return false;
    }
    model->ConvertFromJsonValue(value);
    model->UpdateParameterToModel();
    return true;
}

// The text parsed as JSON; false when it is empty or does not parse.
bool ParseText(const std::string& text, Json::Value& parsed) {
    if (text.empty()) {
        return false;
    }
    const auto [ok, value] = utility::StdStringToJson(text);
    if (!ok) {
        return false;
    }
    parsed = std::move(*value);
    return true;
}

}  // namespace

PlayStateCmd::PlayStateCmd(const std::string& guid) : PlayStateCmd(guid, 3, "PlayStateCmd") {}

PlayStateCmd::PlayStateCmd(const std::string& guid, std::int32_t group, const char* name)
    : ResultReadingCommand(guid, group, name, name) {}

void PlayStateCmd::WriteRequestKeys(Json::Value& value) const {
    value["play_state_str"] = play_state_;
}

bool PlayStateCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string text;
    if (!reader.String("play_state_str", text)) {
        reader.LogProblem();
        return false;
    }
    play_state_ = std::move(text);
    return true;
}

void PlayStateCmd::RunLogic() {
    if (HasStep(NET_SUB)) {
        RunPublicationLogic([this](const std::string& publication) {
            Json::Value parsed;
            if (ParseReply(&publication, parsed)) {
                ReadChecked(parsed);
            }
        });
        return;
    }
    ResultReadingCommand::RunLogic();
}

void PlayStateCmd::UpdateUI() {
    const auto globalModels = CommandModels::GlobalModels();
    Json::Value parsed;
    // Only what the sensor answered is applied, never the text that was sent.
    if (reply_read_ && globalModels && ParseText(play_state_, parsed)) {
        const std::string& guid = project::GlobalParameterModelCommonGuid::PlayStateModelGuid_;
        if (ApplyToModel(globalModels->GetParameterModelByGuid(guid), parsed)) {
            if (auto* hub = Hub()) {
                emit hub->UpdateProjectSetting(QString::fromStdString(guid));
            }
        }
    }
    FinishUI();
}

RemovePlayRecordDataCmd::RemovePlayRecordDataCmd(const std::string& guid)
    : PlayStateCmd(guid, 18, "RemovePlayRecordDataCmd") {}

void RemovePlayRecordDataCmd::RunLogic() {
    ResultReadingCommand::RunLogic();
}

JobStateCmd::JobStateCmd(const std::string& guid)
    : ResultReadingCommand(guid, 11, "JobStateCmd", "JobStateCmd") {}

void JobStateCmd::WriteRequestKeys(Json::Value& value) const {
    value["job_state_str"] = job_state_;
}

bool JobStateCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string text;
    if (!reader.String("job_state_str", text)) {
        reader.LogProblem();
        return false;
    }
    job_state_ = std::move(text);
    return true;
}

void JobStateCmd::UpdateUI() {
    const auto scanModels = CommandModels::ScanModels();
    // Without a readable answer nothing is reported: the sent state is no result.
    if (reply_read_ && !job_state_.empty() && scanModels) {
        const std::string& guid = scan::ScanCommonGuid::JobStateModeGuid_;
        auto* hub = Hub();
        Json::Value parsed;
        if (ParseText(job_state_, parsed) &&
            ApplyToModel(scanModels->GetParameterModelByGuid(guid, std::string()), parsed) && hub) {
            emit hub->UpdateProjectSetting(QString::fromStdString(guid));
        }
        const std::int32_t state = scanModels->GetJobState();
        if ((state == 0 || state == 2 || state == 4) && hub) {
            emit hub->NotifyActiveToolRuntimeGuid(QString(), true);
        }
        EmitShowToolPrimitives();
        if (hub) {
            emit hub->UpdateScanSetting(QString::fromStdString(guid));
            // The job state is the page the user looks at, not a change of the
            // job: the saved flag stays as it is.
            emit hub->SensorParamChanged();
        }
    }
    FinishUI();
}

ScanModelCmd::ScanModelCmd(const std::string& guid)
    : ResultReadingCommand(guid, 12, "ScanModelCmd", "ScanModelCmd") {}

void ScanModelCmd::WriteRequestKeys(Json::Value& value) const {
    value["scan_model_str"] = scan_model_;
}

bool ScanModelCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string scanModel;
    std::string parameters;
    std::string showSetting;
    if (!reader.OptString("scan_model_str", scanModel) ||
        !reader.OptString("parameter_serialize_string", parameters) ||
        !reader.OptString("show_setting_serialize_string", showSetting)) {
        reader.LogProblem();
        return false;
    }
    scan_model_ = std::move(scanModel);
    parameter_text_ = std::move(parameters);
    show_setting_ = std::move(showSetting);
    return true;
}

void ScanModelCmd::UpdateUI() {
    Json::Value parsed;
    if (CommandModels::ScanModels() && ParseText(parameter_text_, parsed)) {
        const Json::Value* models = FindMember(parsed, "models");
        if (models != nullptr && models->isArray()) {
            ModelWalkOptions options;
            options.primitive_rule_each = true;
            WalkScanModels(GetName(), *models, options);
            MarkSensorParamChanged();
        }
    }
    Json::Value showSetting;
    if (ParseText(show_setting_, showSetting)) {
        ApplyProfileShowControl(showSetting);
    }
    FinishUI();
}

MotionCalibrationCmd::MotionCalibrationCmd(const std::string& guid)
    : ResultReadingCommand(guid, 2, "MotionCalibrationCmd", "MotionCalibrationCmd") {}

void MotionCalibrationCmd::WriteRequestKeys(Json::Value& value) const {
    Json::Value& info = value["cmd_info"] = Json::Value(Json::objectValue);
    info["modify_type"] = modify_type_;
    info["global_setting"] = global_setting_;
    info["resolution"] = resolution_;
    info["speed"] = speed_;
    info["reset_pulse_count"] = reset_pulse_count_;
    info["cal_pulse_count"] = cal_pulse_count_;
}

bool MotionCalibrationCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string parameters;
    std::int64_t pulses = 0;
    if (!reader.OptString("param_ser_str", parameters) ||
        (reader.Has("pulse_count") && !reader.Int64("pulse_count", pulses))) {
        reader.LogProblem();
        return false;
    }
    parameter_text_ = std::move(parameters);
    if (reader.Has("pulse_count")) {
        pulse_count_ = static_cast<std::uint64_t>(pulses);
    }
    return true;
}

void MotionCalibrationCmd::UpdateUI() {
    Json::Value parsed;
    const Json::Value* models = nullptr;
    if (CommandModels::ScanModels() && ParseText(parameter_text_, parsed)) {
        models = FindMember(parsed, "models");
    }
    if (models != nullptr && models->isArray()) {
        const Json::Value* global = FindMember(parsed, "global_model");
        if (const auto globalModels = CommandModels::GlobalModels()) {
            ApplyToModel(globalModels->GetParameterModelByGuid(
                             project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_),
                         global != nullptr ? *global : Json::Value());
        }
        WalkScanModels(GetName(), *models);
        if (global != nullptr) {
            MarkSensorParamChanged();
            if (auto* hub = Hub()) {
                emit hub->MotionPulseCount(pulse_count_);
            }
        }
    }
    FinishUI();
}

MatrixEditCmd::MatrixEditCmd(const std::string& guid)
    : ResultReadingCommand(guid, 2, "MatrixEditCmd", "MatrixEditCmd!") {}

void MatrixEditCmd::WriteRequestKeys(Json::Value& value) const {
    value["parameter_serialize_string"] = parameter_text_;
}

bool MatrixEditCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string job;
    std::string parameters = parameter_text_;
    bool removed = false;
    if (!reader.OptString("job_serialize_string", job) ||
        !reader.OptString("parameter_serialize_string", parameters) ||
        !reader.OptBool("is_remove_job", removed)) {
        reader.LogProblem();
        return false;
    }
    job_text_ = std::move(job);
    parameter_text_ = std::move(parameters);
    removed_job_ = removed;
    return true;
}

void MatrixEditCmd::UpdateUI() {
    const auto mapping = CommandModels::Mapping();
    if (mapping) {
        auto* hub = Hub();
        const auto project = CommandModels::Project();
        Json::Value parsed;
        if (project && ParseText(job_text_, parsed)) {
            project->ConvertFromJsonValue(parsed);
            if (project->HasCurrentJob()) {
                mapping->RefreshFromCurrentJob();
            }
            std::vector<ToolInfo> tools = project->GetToolList();
            std::stable_sort(tools.begin(), tools.end(), [](const ToolInfo& a, const ToolInfo& b) {
                return a.show_index < b.show_index;
            });
            if (hub) {
                emit hub->ClearProfileData();
                emit hub->ClearImageData();
                emit hub->ClearToolPrimitives();
                emit hub->NotifyActiveToolRuntimeGuid(QString(), true);
                emit hub->UpdateAllToolList(QVector<ToolInfo>(tools.begin(), tools.end()));
                emit hub->UpdateToolOutputInfo();
            }
            project->NotifyDeviceList();
            if (hub) {
                emit hub->SwitchDeviceByID(QString::fromStdString(project->GetActiveDeviceId()));
                emit hub->UpdateProfileShowControlInfo();
            }
            EmitShowToolPrimitives();
            MarkSensorParamChanged();
            if (!removed_job_ && hub) {
                emit hub->JobNotRemoved();
            }
        }
        if (hub) {
            emit hub->UpdateScanSetting(QString::fromStdString(scan::ScanCommonGuid::MatrixEditGuid_));
        }
    }
    FinishUI();
}

void RegisterPlayJobCommands(CommandFactory& factory) {
    factory.RegisterCmd(PlayStateCmd::kGuid, CommandFactory::MakeCreator<PlayStateCmd>(PlayStateCmd::kGuid));
    factory.RegisterCmd(RemovePlayRecordDataCmd::kGuid,
                        CommandFactory::MakeCreator<RemovePlayRecordDataCmd>(RemovePlayRecordDataCmd::kGuid));
    factory.RegisterCmd(JobStateCmd::kGuid, CommandFactory::MakeCreator<JobStateCmd>(JobStateCmd::kGuid));
    factory.RegisterCmd(ScanModelCmd::kGuid, CommandFactory::MakeCreator<ScanModelCmd>(ScanModelCmd::kGuid));
    factory.RegisterCmd(MotionCalibrationCmd::kGuid,
                        CommandFactory::MakeCreator<MotionCalibrationCmd>(MotionCalibrationCmd::kGuid));
    factory.RegisterCmd(MatrixEditCmd::kGuid,
                        CommandFactory::MakeCreator<MatrixEditCmd>(MatrixEditCmd::kGuid));
}

}  // namespace Quorvane::command
