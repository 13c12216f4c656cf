#pragma once

// Test support of the scan model tests: the modules a model needs, the
// stand-in commands with a record of every command made, and a recorder of
// the hub's scan-setting and log signals.

#include "Quorvane/parameter/SettingsFile.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandTestSupport.h"
#include "command/ScanSettingCmd.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanParameterModel.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::testing {

inline const std::string kScanTestJobGuid = "5D1E7E0A-0000-4000-8000-00000000CAFE";

// The "scan_setting" of the shipped project's job with the GUID (the first
// job for an empty one); null when the file or the job is not there.
inline Json::Value ShippedScanSetting(const std::string& jobGuid = {}) {
    Json::Value project;
    std::string error;
    setting::ReadSettingsFile(std::string(QUORVANE_DEFAULT_DATA_DIR) + "/Data/Vek/Project.json", project, error);
    if (!project.isObject() || !project["job"].isObject()) {
        return {};
    }
    for (const Json::Value& job : project["job"]["jobs"]) {
        if (jobGuid.empty() || job["guid"].asString() == jobGuid) {
            return job["scan_setting"];
        }
    }
    return {};
}

// The commands a model send builds, in order of creation.
class MadeCommands {
public:
    void Add(const std::shared_ptr<command::ScanSettingCmd>& command) { commands_.push_back(command); }
    const std::vector<std::shared_ptr<command::ScanSettingCmd>>& All() const { return commands_; }
    std::shared_ptr<command::ScanSettingCmd> Last() const {
        return commands_.empty() ? nullptr : commands_.back();
    }

    // The model text of the last command under key, parsed.
    Json::Value LastModelText(const char* key) const {
        Json::Value parsed;
        const auto last = Last();
        if (last && last->members[key].isString()) {
            utility::ParseJsonText(last->members[key].asString(), parsed);
        }
        return parsed;
    }

private:
    std::vector<std::shared_ptr<command::ScanSettingCmd>> commands_;
};

// Hub, factory (with the stand-in scan commands),
// command manager and scan parameter manager for one test; the current job
// is kScanTestJobGuid. The hub's scan-setting reports and log lines are kept.
class ScanModelFixture : public ::testing::Test {
protected:
    void StartModules() {
        auto made = made_;
        command::CommandFactory::SetTestFamilies([made](command::CommandFactory& factory) {
            command::ScanSettingCmd::RegisterStandIns(
                factory, [made](const std::shared_ptr<command::ScanSettingCmd>& c) { made->Add(c); });
        });
        modules_->Start<ui::UISignalsAndSlots>();
        modules_->Start<command::CommandFactory>();
        modules_->Start<command::CommandManager>();
        modules_->Start<scan::ScanParameterManager>();
        scan::ScanParameterManager::Instance().SetCurrentJobGuidSource([] { return kScanTestJobGuid; });
        auto& hub = ui::UISignalsAndSlots::Instance();
        QObject::connect(&hub, &ui::UISignalsAndSlots::UpdateScanSetting, &hub,
                         [this](const QString& guid) { updates_.push_back(guid.toStdString()); });
        QObject::connect(
            &hub, &ui::UISignalsAndSlots::ShowLogMessage, &hub,
            [this](const error::ErrorObject& line) { log_.push_back(line.GetText().toStdString()); });
    }
    void SetUp() override { StartModules(); }
    // The factory again, knowing no command.
    void RestartFactoryWithoutCommands() {
        command::CommandFactory::ShutDown();
        command::CommandFactory::SetTestFamilies({});
        command::CommandFactory::StartUp();
    }
    void TearDown() override {
        modules_.reset();
        command::CommandFactory::SetTestFamilies({});
    }

    // True when a log line holds text.
    bool Logged(const std::string& text) const {
        for (const auto& line : log_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static scan::ScanParameterManager& Manager() { return scan::ScanParameterManager::Instance(); }

    template <class T>
    static std::shared_ptr<T> Make(const std::string& guid) {
        return std::dynamic_pointer_cast<T>(scan::ScanParameterManager::CreateModelByGuid(guid));
    }

    // The JSON form of a model.
    static Json::Value JsonOf(const scan::ScanParameterModel& model) {
        Json::Value json;
        model.ConvertParameterToJson(json);
        return json;
    }

    std::shared_ptr<MadeCommands> made_ = std::make_shared<MadeCommands>();
    std::vector<std::string> updates_;
    std::vector<std::string> log_;

    std::unique_ptr<ModuleScope> modules_ = std::make_unique<ModuleScope>();
};

}  // namespace Quorvane::testing
