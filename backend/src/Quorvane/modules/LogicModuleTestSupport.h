/*
 * Prepares a fresh logic module for each test and undoes the process-wide changes afterwards.
 * Start writes the settings and the device file into the temporary folder, moves the working
 * directory there and then starts the modules that read them. A test has to call Start before it
 * uses Logic(), whose instance TearDown shuts down again. The tests pass messages such as those
 * from Heartbeat straight to the module's functions and find the commands it gave to the platform
 * in commands.
 */
#pragma once

// A logic module on a data folder whose layout the test chooses; no network,
// system commands recorded instead of carried out.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/LogicModule.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Quorvane::testing {

class LogicModuleFixture : public ::testing::Test {
protected:
    // layoutJson is the "sensor_layout" object of the settings file.
    void Start(const std::string& layoutJson, const std::string& deviceType = "sensor") {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        std::ofstream(folder / "Data/Vek/Settings.json")
            << R"({"global_setting":{"list":[{"guid":"0B523227-910C-4B98-A736-BBC1E5E12EA4","sensor_layout":)"
            << layoutJson << "}]}}";
        std::ofstream(folder / "Data/Vek/DeviceInfo.json")
            << R"({"device_id":"D1","device_ser_num":"Q2205-tx48-arm_rebuild-SIM0001","device_type":")" << deviceType
            << R"(","point_space":{"max":0.17,"min":0.05,"value":0.05}})";
        utility::filesystem::SetWorkingDirectory(folder.Path());
        // Set before the module starts, so that no command of its own slips past. The handler
        // writes into this fixture and is therefore taken out again in TearDown.
        platform::DevicePlatform::SetSystemCommandHandler([this](const std::string& command, const std::string&) {
            commands.push_back(command);
            return 0;
        });
        utility::Module<LogicModule>::StartUp();
        utility::Module<command::CommandFactory>::StartUp();
        command::CmdUtility::RegisterAllCmd();
        ASSERT_TRUE(Logic().InitSetting());
        const auto layout = Logic().MakeSensorLayout();
        // Role and group come from the loaded layout: main_sensor true with main_sensor_id "D1"
        // gives a main sensor in group "D1".
        Logic().is_main_sensor_ = std::get<0>(layout);
        Logic().group_id_ = std::get<1>(layout);
    }
    void TearDown() override {
        if (utility::Module<command::CommandFactory>::IsStartedUp()) {
            utility::Module<command::CommandFactory>::ShutDown();
        }
        if (utility::Module<LogicModule>::IsStartedUp()) {
            utility::Module<LogicModule>::ShutDown();
        }
        platform::DevicePlatform::ResetSystemCommandHandler();
        utility::filesystem::SetWorkingDirectory("");
    }
    static LogicModule& Logic() { return utility::Module<LogicModule>::Instance(); }

    // A heartbeat command as a peer of deviceType (0 main, 1 assist) sends it.
    static std::string Heartbeat(int deviceType, const std::string& id) {
        // device_type is written as a number and id goes in unescaped, so id must not contain
        // quotes or backslashes.
        return R"({"guid":"8BD8CAA5-195A-4E68-8C62-F24E706E080A","name":"HeartbeatCmd","description":"",)"
               R"("run_time_guid":"","group":53,"device_type":)" +
               std::to_string(deviceType) + R"(,"device_id":")" + id + R"("})";
    }

    TestFolder folder;
    std::vector<std::string> commands;
};

}  // namespace Quorvane::testing
