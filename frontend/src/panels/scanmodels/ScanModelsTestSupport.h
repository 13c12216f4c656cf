#pragma once

// Test support of the scan model tests: the modules a model needs, the
// command classes the models send with a record of every command made, and
// a recorder of the hub's scan-setting and log signals.

#include "Quorvane/parameter/SettingsFile.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandTestSupport.h"
#include "command/PlayJobCommands.h"
#include "command/ScanSettingCommands.h"
#include "command/SystemLayoutCommands.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanParameterModel.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QString>

#include <memory>
#include <mutex>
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

// A command a model send built, as the sensor would see it.
struct SentCommand {
    std::shared_ptr<command::VekCommand> command;
    // The request's members beside the envelope, and "job_guid" when the
    // command names a job (kept beside the request, never written into it).
    Json::Value members{Json::objectValue};

    const std::string& GetGuid() const { return command->GetGuid(); }
    std::int32_t GetGroup() const { return command->GetGroup(); }
};

inline std::shared_ptr<SentCommand> Sent(const std::shared_ptr<command::VekCommand>& command) {
    auto sent = std::make_shared<SentCommand>();
    sent->command = command;
    Json::Value request;
    Json::Value envelope;
    EXPECT_TRUE(command->ConvertToJsonValue(request));
    EXPECT_TRUE(command->cmd::Command::ConvertToJsonValue(envelope));
    for (const std::string& key : request.getMemberNames()) {
        if (!envelope.isMember(key)) {
            sent->members[key] = request[key];
        }
    }
    const auto named = std::dynamic_pointer_cast<command::ScanSettingCommand>(command);
    if (named && !named->GetJobGuid().empty()) {
        sent->members["job_guid"] = named->GetJobGuid();
    }
    return sent;
}

// The commands the factory made of the classes the models send, in order of
// creation (the logic thread also makes them for publications).
class MadeCommands {
public:
    void Add(const std::shared_ptr<command::VekCommand>& command) {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(command);
    }
    std::vector<std::shared_ptr<command::VekCommand>> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    std::size_t Size() const { return All().size(); }
    // The last command made, read now.
    std::shared_ptr<SentCommand> Last() const {
        const auto all = All();
        return all.empty() ? nullptr : Sent(all.back());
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
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<command::VekCommand>> commands_;
};

// Registers, under the GUID of each command class the models send, a
// creator that makes that class and records it; with asOther a test command
// of another class instead, unrecorded.
template <class C>
void RegisterRecorded(command::CommandFactory& factory, const std::shared_ptr<MadeCommands>& made,
                      bool asOther) {
    factory.RegisterCmd(C::kGuid, [made, asOther]() -> std::shared_ptr<command::VekCommand> {
        if (asOther) {
            return std::make_shared<TestRequestCommand>(C::kGuid);
        }
        auto command = std::make_shared<C>();
        made->Add(command);
        return command;
    });
}

inline void RegisterScanModelCommands(command::CommandFactory& factory,
                                      const std::shared_ptr<MadeCommands>& made, bool asOther = false) {
    RegisterRecorded<command::ModifyScanSettingCmd>(factory, made, asOther);
    RegisterRecorded<command::FilterDataCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanTriggerSourceCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanSolutionCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanUniformCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanCollectIntensityCmd>(factory, made, asOther);
    RegisterRecorded<command::SubSamplingCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanModelCmd>(factory, made, asOther);
    RegisterRecorded<command::MotionCalibrationCmd>(factory, made, asOther);
    RegisterRecorded<command::MatrixEditCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanPointCloudGenCmd>(factory, made, asOther);
    RegisterRecorded<command::LaserSetupCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanExposureCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanAdvanceCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanTransformCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanAlignmentCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanROICmd>(factory, made, asOther);
    RegisterRecorded<command::ScanPartDetectionCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanPartMatchingCmd>(factory, made, asOther);
    RegisterRecorded<command::ScanHDRCmd>(factory, made, asOther);
    RegisterRecorded<command::JobStateCmd>(factory, made, asOther);
}

// Hub, factory (the models' command classes recorded),
// command manager and scan parameter manager for one test; the current job
// is kScanTestJobGuid. The hub's scan-setting reports and log lines are kept.
class ScanModelFixture : public ::testing::Test {
protected:
    void StartModules() {
        auto made = made_;
        command::CommandFactory::SetTestFamilies(
            [made](command::CommandFactory& factory) { RegisterScanModelCommands(factory, made); });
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
    // The factory again, making commands of another class under the models' GUIDs.
    void RestartFactoryWithoutCommands() {
        command::CommandFactory::ShutDown();
        auto made = made_;
        command::CommandFactory::SetTestFamilies(
            [made](command::CommandFactory& factory) { RegisterScanModelCommands(factory, made, true); });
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
    // Reads the sensor model's JSON into model and copies it into the fields.
    static void ReadFrom(scan::ScanParameterModel& model, const scan::ScanParameterModel& sensor) {
        ASSERT_TRUE(model.ConvertJsonToParameter(JsonOf(sensor)));
        model.UpdateParameterToSetting();
    }
    // The child at path of a model's JSON "value" (index paths through "group").
    static Json::Value JsonAt(const Json::Value& modelJson, const std::vector<int>& path) {
        Json::Value current = modelJson["value"];
        for (int index : path) {
            Json::Value next;
            for (const Json::Value& entry : current["group"]) {
                if (entry["index"].asInt() == index) {
                    next = entry["value"];
                }
            }
            current = next;
        }
        return current;
    }
    // Sends model and checks the command: its GUID, the job GUID only where
    // it belongs, done called once with true, the channel then busy.
    std::shared_ptr<SentCommand> SendAndCheck(scan::ScanParameterModel& model, const std::string& commandGuid,
                                              bool withJob) {
        std::vector<bool> results;
        EXPECT_TRUE(model.SendModelToBackend([&results](bool sent) { results.push_back(sent); }));
        EXPECT_EQ(results, (std::vector<bool>{true}));
        auto command = made_->Last();
        if (!command) {
            ADD_FAILURE() << "no command made";
            return nullptr;
        }
        EXPECT_EQ(command->GetGuid(), commandGuid);
        EXPECT_EQ(command->members.isMember("job_guid"), withJob);
        if (withJob) {
            EXPECT_EQ(command->members["job_guid"].asString(), kScanTestJobGuid);
        }
        EXPECT_FALSE(model.CanSendToBackend()) << "the command is pending on the exclusive channel";
        return command;
    }

    std::shared_ptr<MadeCommands> made_ = std::make_shared<MadeCommands>();
    std::vector<std::string> updates_;
    std::vector<std::string> log_;

    std::unique_ptr<ModuleScope> modules_ = std::make_unique<ModuleScope>();
};

}  // namespace Quorvane::testing
