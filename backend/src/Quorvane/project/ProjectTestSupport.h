#pragma once

#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::job::testing {

// The modules a job reaches, started in the order the project starts them:
// the scan settings with the core settings, the tool registries and
// factory, the job factory, the job manager and the status statistics.
class JobModulesScope {
public:
    JobModulesScope() {
        tools::ToolFactory::AddToolKindConstructor(
            tools::testing::TestTool::kToolType, [](const std::string&, const std::string& runTimeGuid) {
                return std::make_shared<tools::testing::TestTool>(runTimeGuid);
            });
        tools::ToolFactory::StartUp();
        tools::ToolParameterShareManager::StartUp();
        tools::ToolFeatureShareManager::StartUp();
        tools::ToolRuntimeDataShareManager::StartUp();
        JobFactory::StartUp();
        JobManager::StartUp();
        staticstics::StatusStaticsManager::StartUp();
    }
    ~JobModulesScope() {
        staticstics::StatusStaticsManager::ShutDown();
        if (JobManager::IsStartedUp()) {
            JobManager::ShutDown();
        }
        JobFactory::ShutDown();
        tools::ToolRuntimeDataShareManager::ShutDown();
        tools::ToolFeatureShareManager::ShutDown();
        tools::ToolParameterShareManager::ShutDown();
        tools::ToolFactory::ShutDown();
    }
    JobModulesScope(const JobModulesScope&) = delete;
    JobModulesScope& operator=(const JobModulesScope&) = delete;

private:
    Quorvane::testing::ScanModules scan_;
};

// A fresh data folder (with "Data/Vek") as the working folder; the previous
// one is given back afterwards.
class DataFolderScope {
public:
    DataFolderScope() : previous_(utility::filesystem::GetWorkingDirectory()) {
        std::filesystem::create_directories(root_.Path() + "/Data/Vek");
        utility::filesystem::SetWorkingDirectory(root_.Path());
    }
    ~DataFolderScope() { utility::filesystem::SetWorkingDirectory(previous_); }
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;

    std::string Vek(const std::string& name) const { return root_.Path() + "/Data/Vek/" + name; }
    const std::string& Root() const { return root_.Path(); }

private:
    Quorvane::testing::TestFolder root_;
    std::string previous_;
};

inline std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The application project on a fresh data folder, with what it needs
// started before it (localised texts, the event manager's queries, the core
// and application settings) and the test tool kind in the factory.
class ProjectScope {
public:
    ProjectScope() {
        tools::ToolFactory::AddToolKindConstructor(
            tools::testing::TestTool::kToolType, [](const std::string&, const std::string& runTimeGuid) {
                return std::make_shared<tools::testing::TestTool>(runTimeGuid);
            });
        event::EventManager::StartUp();
        auto& events = event::EventManager::Instance();
        events.func_screen_query = [](const event::EventManager::FuncScreenIndex&) { return false; };
        events.potentiometer_query = [] { return std::make_pair(128u, 100u); };
        setting::CoreSettingManager::StartUp();
        APPSettingManager::StartUp();
        project::AppProject::StartUp();
    }
    ~ProjectScope() {
        if (project::AppProject::IsStartedUp()) {
            project::AppProject::ShutDown();
        }
        APPSettingManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
        event::EventManager::ShutDown();
    }
    ProjectScope(const ProjectScope&) = delete;
    ProjectScope& operator=(const ProjectScope&) = delete;

    // As the next start of the backend finds it: the same data folder.
    void Restart() {
        project::AppProject::ShutDown();
        project::AppProject::StartUp();
    }
    const DataFolderScope& Data() const { return data_; }

private:
    Quorvane::testing::LocalizationScope localization_;
    DataFolderScope data_;
};

// The project image as the core module runs it, on a fresh application
// project: what the project answers of the job commands are written from.
class FrontendProjectScope {
public:
    FrontendProjectScope() {
        ProjectRecord::StartUp();
        FrontendProject::StartUp();
    }
    ~FrontendProjectScope() {
        FrontendProject::ShutDown();
        ProjectRecord::ShutDown();
    }
    FrontendProjectScope(const FrontendProjectScope&) = delete;
    FrontendProjectScope& operator=(const FrontendProjectScope&) = delete;

private:
    ProjectScope project_;
};

// A test tool that notes in a shared log when it runs; it can be made a
// script or point-cloud tool for the job's sorting rules.
class LoggingTool : public tools::testing::TestTool {
public:
    explicit LoggingTool(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}

    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        log_->push_back(GetRunTimeGuid());
        return TestTool::Vek(top, bottom);
    }
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        log_->push_back(GetRunTimeGuid());
        return 0;
    }
    std::int32_t Vek(const RawCloudMap& clouds) override {
        log_->push_back(GetRunTimeGuid());
        return 0;
    }
    void SetClassify(EToolClassify classify) { SetToolClassify(classify); }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

inline std::shared_ptr<LoggingTool> MakeLoggingTool(const std::shared_ptr<std::vector<std::string>>& log) {
    auto tool = std::make_shared<LoggingTool>(log);
    tool->InitTool();
    tool->CacheParamers();
    return tool;
}

// This tool takes results of that one.
inline void Reference(tools::Tool& tool, const tools::Tool& referenced) {
    tool.GetReferenceToolList().push_back(
        {"item-" + referenced.GetRunTimeGuid(), referenced.GetRunTimeGuid(), 1, tools::Tool::kParameterReference});
}

}  // namespace Quorvane::job::testing
