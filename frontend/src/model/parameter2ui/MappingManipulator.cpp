#include "model/parameter2ui/MappingManipulator.h"

#include "Quorvane/parameter/Parameter.h"
#include "Visual/PrimitiveManipulator.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/ProjectCommands.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/CommandSending.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "model/parameter2ui/MappingUtilities.h"
#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"
#include "model/parameter2ui/UIModelAndCompoentFactory.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTabWidget>

#include <exception>
#include <vector>

namespace Quorvane::parameter2ui {

namespace {

ui::UISignalsAndSlots* Hub() {
    return IsAlive<ui::UISignalsAndSlots>() ? &ui::UISignalsAndSlots::Instance() : nullptr;
}

void RebuildPrimitives() {
    if (IsAlive<visual::PrimitiveManipulator>()) {
        visual::PrimitiveManipulator::Instance().RebuildInteractivePrimitives();
    }
}

std::shared_ptr<job::Job> CurrentJob() {
    return IsAlive<FrontendProject>() ? FrontendProject::Instance().GetCurrentJob() : nullptr;
}

// What the command replies reach of the binding.
class CommandMapping : public command::IMappingModule {
public:
    void RefreshFromCurrentJob() override {
        if (IsAlive<MappingManipulator>()) {
            MappingManipulator::Instance().MappingJob(CurrentJob());
        }
    }
    void RefreshToolOutputFromCurrentJob() override {
        if (IsAlive<MappingManipulator>()) {
            MappingManipulator::Instance().MappingJobToolOutput(CurrentJob());
        }
    }
};

class CommandFeatureMapping : public command::IFeatureMapping {
public:
    void UpdateRealFeatureValues(const std::string& batch) override {
        if (IsAlive<FeatureMappingManager>()) {
            FeatureMappingManager::Instance().UpdateRealFeatureValues(batch);
        }
    }
};

class CommandParameterEditors : public command::IRealTimeParameterEditors {
    // The parameter readers throw on a member of the wrong kind; a refused
    // reply puts the parameter back as it was.
    static bool Read(parameter::Parameter& target, const Json::Value& reply) {
        Json::Value before;
        const bool saved = target.ConvertToJsonValue(before);
        try {
            if (target.ConvertFromJsonValue(reply)) {
                return true;
            }
        } catch (const std::exception& error) {
            spdlog::warn("Real output of {}: refused ({})", target.GetRunTimeGuid(), error.what());
        }
        if (saved) {
            try {
                target.ConvertFromJsonValue(before);
            } catch (const std::exception&) {
                spdlog::error("Real output of {}: its earlier value does not read back",
                              target.GetRunTimeGuid());
            }
        }
        return false;
    }

public:
    bool ApplyRealTimeParameter(const std::string& runTimeGuid, const Json::Value& parameter) override {
        if (!IsAlive<UIModelAndCompoentManager>()) {
            return false;
        }
        const RealOutputPair pair =
            UIModelAndCompoentManager::Instance().UpdateRealOutputParameters(runTimeGuid, 0);
        if (!pair.found || !pair.model || !pair.model->parameter ||
            !Read(*pair.model->parameter, parameter)) {
            return false;
        }
        pair.model->UpdateParameterToUI();
        if (pair.component) {
            pair.component->RefreshOutputItem();
        }
        return true;
    }
};

QString Caption(const char* text) {
    return QCoreApplication::translate("Quorvane::parameter2ui::MappingManipulator", text);
}

QTabWidget* TabsAt(std::uint32_t index) {
    return qobject_cast<QTabWidget*>(ContainerAt<QObject>(index));
}

QWidget* PageAt(std::uint32_t index) {
    return qobject_cast<QWidget*>(ContainerAt<QObject>(index));
}

void MapAll(const tools::Tool::ParameterMap& parameters, bool* refresh, std::uint8_t role) {
    for (const auto& entry : parameters) {
        std::uint8_t held = role;
        RecursionParameterUtility{refresh, entry.second, &held, std::string()}.MapParameter();
    }
}

void LogMissing(const tools::Tool& tool, const char* what) {
    spdlog::error("Tool {}: {} is not registered; its page is left out", tool.GetRunTimeGuid(), what);
}

}  // namespace

void MappingManipulator::OnStartUp() {
    FeatureMappingManager::StartUp();
    BlockDataMappingManager::StartUp();
    UIModelAndCompoentFactory::StartUp();
    UIModelAndCompoentManager::StartUp();
    if (auto* hub = Hub()) {
        connect(hub, &ui::UISignalsAndSlots::NotifyActiveToolRuntimeGuid, this,
                &MappingManipulator::NotifyActiveToolRuntimeGuid);
        connect(hub, &ui::UISignalsAndSlots::DestoryAllCmdInCmdManager, this,
                &MappingManipulator::DestoryAllCmdInCmdManager);
    }
    command::CommandModels::SetMapping(std::make_shared<CommandMapping>());
    command::CommandModels::SetFeatureMapping(std::make_shared<CommandFeatureMapping>());
    command::CommandModels::SetParameterEditors(std::make_shared<CommandParameterEditors>());
    // The shell cannot link the binding: its main window's end reaches it through this step.
    ui::QuorvaMeterApp::SetOuterShutDown(ui::QuorvaMeterApp::OuterModule::kMapping, [] {
        if (IsAlive<MappingManipulator>()) {
            MappingManipulator::ShutDown();
        }
    });
}

void MappingManipulator::OnShutDown() {
    ui::QuorvaMeterApp::SetOuterShutDown(ui::QuorvaMeterApp::OuterModule::kMapping, nullptr);
    command::CommandModels::SetParameterEditors(nullptr);
    command::CommandModels::SetFeatureMapping(nullptr);
    command::CommandModels::SetMapping(nullptr);
    UIModelAndCompoentManager::ShutDown();
    UIModelAndCompoentFactory::ShutDown();
    FeatureMappingManager::ShutDown();
    BlockDataMappingManager::ShutDown();
}

void MappingManipulator::NotifyActiveToolRuntimeGuid(const QString& active_run_time_guid, bool send_cmd) {
    if (!send_cmd || !command::IsExclusiveChannelIdle() || !IsAlive<command::CommandFactory>()) {
        return;
    }
    auto notify = std::dynamic_pointer_cast<command::NotifyJobActiveToolRunTimeGuidCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(
            command::NotifyJobActiveToolRunTimeGuidCmd::kGuid));
    if (!notify) {
        return;
    }
    notify->SetActiveToolRunTimeGuid(active_run_time_guid.toStdString());
    command::CommandManager::Instance().SendCommand(notify, command::CommandManager::kLogicRoute);
    if (!active_run_time_guid.isEmpty()) {
        RebuildPrimitives();
    }
}

void MappingManipulator::DestoryAllCmdInCmdManager() {
    if (IsAlive<command::CommandManager>()) {
        command::CommandManager::Instance().OnShutDown();
    }
}

void MappingManipulator::MappingJob(const std::shared_ptr<job::Job>& job) {
    if (auto* hub = Hub()) {
        emit hub->UpdateJobInfoToUI();
    }
    RebuildCurrentToolList(job);
}

void MappingManipulator::MappingJobToolOutput(const std::shared_ptr<job::Job>& job) {
    if (auto* hub = Hub()) {
        emit hub->UpdateToolOutputInfo();
    }
    RebuildCurrentToolList(job);
}

void MappingManipulator::RebuildCurrentToolList(const std::shared_ptr<job::Job>& job) {
    RebuildPrimitives();
    current_tool_list_.clear();
    std::vector<std::pair<std::size_t, command::CommandObjectType::ToolInfo>> later;
    if (job) {
        for (const auto& entry : job->GetTools()) {
            const auto& tool = entry.second.second;
            if (!tool) {
                continue;
            }
            command::CommandObjectType::ToolInfo info;
            info.name = tool->GetShowName();
            info.guid = tool->GetGuid();
            info.text = tool->GetRunTimeGuid();
            info.show_index = 0;
            info.state = tool->GetState();
            const auto index = static_cast<std::size_t>(entry.second.first);
            if (!current_tool_list_.emplace(index, info).second) {
                later.emplace_back(index, info);
            }
        }
    } else {
        spdlog::warn("The tool list is empty: there is no current job");
    }
    for (auto& shared : later) {
        const std::size_t after = current_tool_list_.rbegin()->first + 1;
        spdlog::warn("Tool {} shares index {} with another; listed under {}", shared.second.text,
                     shared.first, after);
        current_tool_list_.emplace(after, std::move(shared.second));
    }
    if (auto* hub = Hub()) {
        emit hub->FlushCurrentToolList(current_tool_list_);
    }
}

void MappingManipulator::MappingTool(const std::shared_ptr<tools::Tool>& tool) {
    Map(tool, false);
}

void MappingManipulator::RemappingTool(const std::shared_ptr<tools::Tool>& tool) {
    Map(tool, true);
}

void MappingManipulator::Map(const std::shared_ptr<tools::Tool>& tool, bool refresh) {
    if (!tool) {
        return;
    }
    UIModelAndCompoentManager::Instance().ClearCompanionParameters();
    ActiveToolRuntimeGuid() = tool->GetRunTimeGuid();
    FeatureMappingManager::Instance().tool_run_time_guid = tool->GetRunTimeGuid();
    BuildToolParameterUI(tool, refresh);
}

void MappingManipulator::BuildToolParameterUI(const std::shared_ptr<tools::Tool>& tool, bool refresh) {
    bool flag = refresh;
    int index = -1;
    auto* hub = Hub();
    if (!tool->GetInputParameters().empty()) {
        QTabWidget* tabs = TabsAt(0);
        QWidget* inputs = PageAt(1);
        QWidget* references = PageAt(2);
        if (tabs == nullptr || inputs == nullptr || references == nullptr) {
            LogMissing(*tool, "the parameter tab widget or its pages");
        } else {
            tabs->show();
            index = tabs->currentIndex();
            tabs->clear();
            tabs->addTab(inputs, Caption("Parameters"));
            tabs->addTab(references, Caption("Reference"));
            tabs->setTabEnabled(0, true);
            tabs->setCurrentIndex(index);
            MapAll(tool->GetInputParameters(), &flag, kRoleInput);
        }
    }
    if (!tool->GetScriptParameters().empty()) {
        QTabWidget* tabs = TabsAt(0);
        QWidget* script = PageAt(3);
        if (tabs == nullptr || script == nullptr) {
            LogMissing(*tool, "the parameter tab widget or the script page");
        } else {
            tabs->clear();
            tabs->addTab(script, Caption("Script"));
            tabs->show();
            tabs->setTabEnabled(0, true);
            MapAll(tool->GetScriptParameters(), &flag, kRoleScript);
        }
    }
    QTabWidget* outputs = TabsAt(5);
    const bool hasOutputPages = !tool->GetOutputParameters().empty() || !tool->GetOutputFeatures().empty() ||
                                !tool->GetOutputBlockDatas().empty();
    if (outputs == nullptr && hasOutputPages) {
        LogMissing(*tool, "the output tab widget");
    }
    if (outputs != nullptr && !tool->GetOutputParameters().empty()) {
        outputs->show();
        outputs->setTabEnabled(0, true);
        if (index == -1 && outputs->currentIndex() == 0) {
            outputs->setCurrentIndex(0);
            index = 0;
        }
        MapAll(tool->GetOutputParameters(), &flag, kRoleOutput);
    }
    if (outputs != nullptr && !tool->GetOutputFeatures().empty()) {
        outputs->show();
        {
            const QSignalBlocker blocker(outputs);
            outputs->setTabEnabled(1, true);
        }
        FeatureMappingManager::Instance().MappingToolFeatures(tool);
        if (hub != nullptr) {
            emit hub->UpdateFeatureList();
        }
        if (index == -1 && outputs->currentIndex() == 0) {
            outputs->setCurrentIndex(1);
            index = 1;
        }
    }
    if (outputs != nullptr && !tool->GetOutputBlockDatas().empty()) {
        outputs->show();
        outputs->setTabEnabled(2, true);
        BlockDataMappingManager::Instance().MappingToolBlockDatas(tool);
        if (hub != nullptr) {
            emit hub->UpdateBlockDataList();
        }
        if (index == -1 && outputs->currentIndex() == 0) {
            outputs->setCurrentIndex(2);
        }
    }
    if (!tool->GetReferenceParameters().empty()) {
        QTabWidget* tabs = TabsAt(0);
        if (tabs == nullptr) {
            LogMissing(*tool, "the parameter tab widget");
        } else {
            tabs->show();
            tabs->setTabEnabled(1, true);
            MapAll(tool->GetReferenceParameters(), &flag, kRoleReference);
        }
    }
}

}  // namespace Quorvane::parameter2ui
