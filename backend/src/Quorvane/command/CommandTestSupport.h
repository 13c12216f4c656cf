#pragma once

// Test support: a started command factory with every command registered and
// the application settings the synchronisation command reads.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Quorvane::command::test {

inline const std::string kHeartbeat = "8BD8CAA5-195A-4E68-8C62-F24E706E080A";

inline Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text, value)) << text;
    return value;
}

// The envelope a sender writes, with the class's keys of body added.
inline Json::Value Request(const std::string& guid, const std::string& body,
                           const std::string& runTimeGuid = "RT-1") {
    Json::Value value = body.empty() ? Json::Value(Json::objectValue) : Parse(body);
    value["guid"] = guid;
    value["name"] = "n";
    value["description"] = "d";
    value["run_time_guid"] = runTimeGuid;
    return value;
}

class RegisteredCommands : public ::testing::Test {
protected:
    void SetUp() override {
        APPSettingManager::StartUp();
        {
            auto& settings = utility::Module<APPSettingManager>::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "A2";
        }
        utility::Module<CommandFactory>::StartUp();
        CmdUtility::RegisterAllCmd();
    }
    void TearDown() override {
        utility::Module<CommandFactory>::ShutDown();
        APPSettingManager::ShutDown();
        HandShakeIdentity::Set({});
    }
    CommandFactory& Factory() { return utility::Module<CommandFactory>::Instance(); }
};

// Reads each desktop request of the contract folder (frontend/src/command/
// contract/) with the factory and expects it read whole; a GUID the factory
// does not make is left out when skipUnknown. The number of requests read.
inline std::size_t ExpectContractRequestsReadWhole(const CommandFactory& factory, const std::string& folder,
                                                   bool skipUnknown) {
    std::size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        Json::Value contract;
        EXPECT_TRUE(utility::ParseJsonFileText(text.str(), contract));
        if (skipUnknown && !factory.CreateCommandByGuid(entry.path().stem().string())) {
            continue;
        }
        const CommandReading reading = factory.ReadCommandFromJson(contract["request"]);
        EXPECT_EQ(reading.refusal, ECommandRefusal::None) << reading.reason;
        EXPECT_NE(reading.command, nullptr);
        if (reading.command) {
            EXPECT_EQ(reading.command->guid, entry.path().stem().string());
        }
        ++read;
    }
    return read;
}

}  // namespace Quorvane::command::test
