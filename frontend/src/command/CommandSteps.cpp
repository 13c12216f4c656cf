#include "command/CommandSteps.h"

#include "command/CommandModels.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "common/utility/LongJsonText.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <algorithm>

namespace Quorvane::command {

const Json::Value* FindMember(const Json::Value& value, const char* key) {
    if (!value.isObject()) {
        return nullptr;
    }
    return value.find(key, key + std::char_traits<char>::length(key));
}

ui::UISignalsAndSlots* Hub() {
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        return &ui::UISignalsAndSlots::Instance();
    }
    return nullptr;
}

std::size_t WalkScanModels(const std::string& commandName, const Json::Value& models,
                           const ModelWalkOptions& options) {
    const auto scanModels = CommandModels::ScanModels();
    if (!models.isArray() || !scanModels) {
        return 0;
    }
    if (models.size() > kMaxWalkedModels) {
        LogCommandProblem(commandName, "reply holds " + std::to_string(models.size()) + " models; the " +
                                           std::to_string(models.size() - kMaxWalkedModels) + " beyond " +
                                           std::to_string(kMaxWalkedModels) + " are dropped");
    }
    std::size_t applied = 0;
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(models.size(), kMaxWalkedModels);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& element = models[i];
        if (!element.isObject()) {
            continue;
        }
        const Json::Value* guid = FindMember(element, "guid");
        if (guid == nullptr || !guid->isString()) {
            continue;
        }
        if (options.needs_current_job) {
            const auto project = CommandModels::Project();
            if (!project || !project->HasCurrentJob()) {
                continue;
            }
        }
        const auto model = scanModels->GetParameterModelByGuid(guid->asString(), std::string());
        if (!model || !model->ConvertFromJsonValue(element)) {
            continue;
        }
        model->UpdateParameterToModel();
        ++applied;
        if (auto* hub = Hub()) {
            const QString name = QString::fromStdString(guid->asString());
            if (options.filter_signal) {
                emit hub->UpdataFilterDataSetting(name);
            } else {
                emit hub->UpdateScanSetting(name);
            }
        }
        if (options.primitive_rule_each) {
            EmitShowToolPrimitives();
        }
    }
    return applied;
}

void MarkSensorParamChanged() {
    if (const auto project = CommandModels::Project()) {
        project->SetSaved(false);
    }
    if (auto* hub = Hub()) {
        emit hub->SensorParamChanged();
    }
}

bool ToolPrimitivesShown() {
    const auto scanModels = CommandModels::ScanModels();
    if (!scanModels) {
        return false;
    }
    const std::int32_t mode = scanModels->GetScanMode();
    return scanModels->GetJobState() != 3 && (mode == 1 || mode == 2);
}

void EmitShowToolPrimitives() {
    const bool shown = ToolPrimitivesShown();
    if (auto* hub = Hub()) {
        emit hub->ShowToolPrimitives(shown);
    }
}

bool ApplyProfileShowControl(const Json::Value& value) {
    const auto project = CommandModels::Project();
    if (!project || !project->ApplyProfileShowControl(value)) {
        return false;
    }
    if (auto* hub = Hub()) {
        emit hub->UpdateProfileShowControlInfo();
    }
    return true;
}

bool ParseTextMember(const std::string& commandName, const Json::Value& reply, const char* key,
                     Json::Value& parsed, bool objectOnly, std::size_t maxBytes) {
    ReplyReader reader(reply, commandName);
    std::string text;
    if (!reader.String(key, text)) {
        reader.LogProblem();
        return false;
    }
    const auto [ok, value] = utility::LongStdStringToJson(text, maxBytes);
    if (!ok || (objectOnly && !value->isObject())) {
        LogCommandProblem(commandName, std::string("reply member \"") + key +
                                           "\" holds no readable JSON; nothing of the reply applied");
        return false;
    }
    parsed = std::move(*value);
    return true;
}

bool ParseReply(const std::string* text, Json::Value& parsed, std::size_t maxBytes) {
    if (text == nullptr) {
        return false;
    }
    const auto [ok, value] = utility::LongStdStringToJson(*text, maxBytes);
    if (!ok || !value->isObject()) {
        return false;
    }
    parsed = std::move(*value);
    return true;
}

std::vector<CommandObjectType::ToolInfo> SortedToolList(IProjectImage& project, bool keepState) {
    std::vector<CommandObjectType::ToolInfo> tools = project.GetToolList();
    for (CommandObjectType::ToolInfo& tool : tools) {
        tool.text.clear();
        if (!keepState) {
            tool.state = 0;
        }
    }
    std::stable_sort(tools.begin(), tools.end(),
                     [](const CommandObjectType::ToolInfo& a, const CommandObjectType::ToolInfo& b) {
                         return a.show_index < b.show_index;
                     });
    return tools;
}

void NoteCurrentJob() {
    const auto project = CommandModels::Project();
    CommandModels::SetCurrentJobLoaded(project && project->HasCurrentJob());
}

}  // namespace Quorvane::command
