#include "command/ToolEditCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QVector>

#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

ToolEditCmd::ToolEditCmd(const std::string& guid, std::int32_t group, const char* name)
    : ResultReadingCommand(guid, group, name, name) {}

void ToolEditCmd::WriteRequestKeys(Json::Value& value) const {
    value["tool_run_time_guid"] = tool_run_time_guid_;
}

bool ToolEditCmd::ReadResult(const Json::Value& result) {
    document_.reset();
    job_.reset();
    const Json::Value* text = FindMember(result, "job_serialize_string");
    document_text_ = text != nullptr && text->isString();
    if (!document_text_) {
        return true;
    }
    auto [ok, document] = utility::StdStringToJson(text->asString());
    if (ok) {
        document_ = std::move(document);
        if (const auto project = CommandModels::Project()) {
            job_ = project->PrepareJobUpdate(*document_);
        }
    }
    return true;
}

void ToolEditCmd::UpdateUI() {
    AppendStep(FINISHED);
    const auto project = CommandModels::Project();
    if (document_text_ && project) {
        // A job document that did not apply whole leaves the views as they were.
        const bool applied = document_ && project->UpdateJobWithPreparedJob(*document_, job_);
        NoteCurrentJob();
        if (applied) {
            if (const auto mapping = CommandModels::Mapping()) {
                mapping->RefreshToolOutputFromCurrentJob();
            }
            AfterRefresh();
        }
    }
    document_.reset();
    job_.reset();
    FinishUpdateUI();
}

AddToolCmd::AddToolCmd(const std::string& guid) : ToolEditCmd(guid, 7, "AddToolCmd") {}

void AddToolCmd::WriteRequestKeys(Json::Value& value) const {
    value["add_tool_guid"] = tool_kind_guid_;
}

DuplicationToolCmd::DuplicationToolCmd(const std::string& guid)
    : ToolEditCmd(guid, 7, "DuplicationToolCmd") {}

RemoveToolCmd::RemoveToolCmd(const std::string& guid) : ToolEditCmd(guid, 39, "RemoveToolCmd") {}

void RemoveToolCmd::AfterRefresh() {
    if (auto* hub = Hub()) {
        emit hub->ReRenderScene();
        emit hub->RemoveToolFinished();
    }
}

RenameToolCmd::RenameToolCmd(const std::string& guid) : ToolEditCmd(guid, 7, "RenameToolCmd") {}

void RenameToolCmd::WriteRequestKeys(Json::Value& value) const {
    ToolEditCmd::WriteRequestKeys(value);
    value["tool_new_name"] = new_name_;
}

UpOrDownToolOrderCmd::UpOrDownToolOrderCmd(const std::string& guid)
    : ToolEditCmd(guid, 7, "UpOrDownToolOrderCmd") {}

void UpOrDownToolOrderCmd::WriteRequestKeys(Json::Value& value) const {
    ToolEditCmd::WriteRequestKeys(value);
    value["tool_up_move"] = up_;
}

UpdateToolParameter::UpdateToolParameter(const std::string& guid)
    : ToolEditCmd(guid, 7, "UpdateToolParameter") {}

void UpdateToolParameter::WriteRequestKeys(Json::Value& value) const {
    value["parameter_serialize_string"] = parameter_text_;
    ToolEditCmd::WriteRequestKeys(value);
}

void UpdateToolParameter::AfterRefresh() {
    if (auto* hub = Hub()) {
        emit hub->ClearToolPrimitives();
    }
}

UpdateToolOutputFeature::UpdateToolOutputFeature(const std::string& guid)
    : ToolEditCmd(guid, 7, "UpdateToolOutputFeature") {}

void UpdateToolOutputFeature::WriteRequestKeys(Json::Value& value) const {
    value["feature_run_time_guid"] = feature_run_time_guid_;
    value["feature_active"] = active_;
    ToolEditCmd::WriteRequestKeys(value);
}

UpdateToolOutputBlockData::UpdateToolOutputBlockData(const std::string& guid)
    : ToolEditCmd(guid, 7, "UpdateToolOutputBlockData") {}

void UpdateToolOutputBlockData::WriteRequestKeys(Json::Value& value) const {
    value["block_data_run_time_guid"] = block_data_run_time_guid_;
    value["block_data_active"] = active_;
    value["block_data_name"] = block_data_name_;
    ToolEditCmd::WriteRequestKeys(value);
}

ToolListCmd::ToolListCmd(const std::string& guid)
    : ResultReadingCommand(guid, 7, "ToolListCmd", "ToolListCmd") {
    SetNetType(NET_READ);
}

void ToolListCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

bool ToolListCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    if (!reader.OptString("tool_list_info", tool_list_text_)) {
        reader.LogProblem();
        return false;
    }
    return true;
}

void ToolListCmd::UpdateUI() {
    std::pair<bool, std::shared_ptr<Json::Value>> parsed{false, nullptr};
    if (!tool_list_text_.empty()) {
        parsed = utility::StdStringToJson(tool_list_text_);
    }
    const auto& [ok, list] = parsed;
    auto* hub = Hub();
    if (ok && hub) {
        // Any parsed text gives a list: its elements in order, none for a scalar.
        QVector<ToolInfo> tools;
        for (const Json::Value& element : *list) {
            const Json::Value* guid = FindMember(element, "tool_guid");
            const Json::Value* name = FindMember(element, "tool_name");
            // The catalogue ends at the first entry without a kind or a name.
            if (guid == nullptr || name == nullptr || !guid->isString() || !name->isString()) {
                break;
            }
            ToolInfo tool;
            tool.guid = guid->asString();
            tool.name = name->asString();
            const Json::Value* description = FindMember(element, "tool_description");
            const Json::Value* state = FindMember(element, "state");
            if ((description != nullptr && !description->isString()) ||
                (state != nullptr && !state->isInt())) {
                LogCommandProblem(GetName(),
                                  "tool entry \"" + tool.name + "\" has members of another type; list cut");
                break;
            }
            tool.description = description != nullptr ? description->asString() : std::string();
            tool.state = state != nullptr ? state->asInt() : 0;
            tools.push_back(std::move(tool));
        }
        emit hub->UpdateAllToolList(tools);
    }
    FinishUI();
}

void RegisterToolEditCommands(CommandFactory& factory) {
    factory.RegisterCmd(AddToolCmd::kGuid, CommandFactory::MakeCreator<AddToolCmd>(AddToolCmd::kGuid));
    factory.RegisterCmd(DuplicationToolCmd::kGuid,
                        CommandFactory::MakeCreator<DuplicationToolCmd>(DuplicationToolCmd::kGuid));
    factory.RegisterCmd(RemoveToolCmd::kGuid,
                        CommandFactory::MakeCreator<RemoveToolCmd>(RemoveToolCmd::kGuid));
    factory.RegisterCmd(RenameToolCmd::kGuid,
                        CommandFactory::MakeCreator<RenameToolCmd>(RenameToolCmd::kGuid));
    factory.RegisterCmd(UpOrDownToolOrderCmd::kGuid,
                        CommandFactory::MakeCreator<UpOrDownToolOrderCmd>(UpOrDownToolOrderCmd::kGuid));
    factory.RegisterCmd(UpdateToolParameter::kGuid,
                        CommandFactory::MakeCreator<UpdateToolParameter>(UpdateToolParameter::kGuid));
    factory.RegisterCmd(UpdateToolOutputFeature::kGuid,
                        CommandFactory::MakeCreator<UpdateToolOutputFeature>(UpdateToolOutputFeature::kGuid));
    factory.RegisterCmd(
        UpdateToolOutputBlockData::kGuid,
        CommandFactory::MakeCreator<UpdateToolOutputBlockData>(UpdateToolOutputBlockData::kGuid));
    factory.RegisterCmd(ToolListCmd::kGuid, CommandFactory::MakeCreator<ToolListCmd>(ToolListCmd::kGuid));
}

}  // namespace Quorvane::command
