#pragma once

// Test support of the end-to-end command tests: the logic module and the
// GUI command router bound to the backend that announced itself.

#include "command/CommandManager.h"
#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::testing {

// The start-up description the announcement asks for: the backend's own
// group as the partition, its address (the sender's, loopback, when none is
// announced), its device, and whether it is a main sensor. Null when the
// announcement names no device.
inline std::shared_ptr<logic::LogicSatrtUpDesc> StartUpDescOfAnnouncement(const Json::Value& announcement) {
    const auto text = [&](const char* key) {
        const Json::Value& value = announcement[key];
        return value.isString() ? value.asString() : std::string();
    };
    auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
    desc->device_id = text("device_id");
    if (!announcement.isObject() || desc->device_id.empty()) {
        return nullptr;
    }
    const std::string group = text("group_id");
    desc->partition_id = group.empty() ? desc->device_id : group;
    desc->sensor_address = text("host_ip_address").empty() ? "127.0.0.1" : text("host_ip_address");
    desc->is_master = text("identify") == "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C";
    return desc;
}

// The start-up description of the announced backend (its device id in
// deviceId); empty when none announced itself in time.
inline std::shared_ptr<logic::LogicSatrtUpDesc> DescribeAnnouncedVek(DesktopVek& vek, std::string& deviceId) {
    const auto announcement = vek.WaitForAnnouncement(std::chrono::seconds(120), true);
    if (!announcement) {
        return nullptr;
    }
    auto desc = StartUpDescOfAnnouncement(*announcement);
    if (desc) {
        deviceId = desc->device_id;
    }
    return desc;
}

// The program's command families and recording models for an end-to-end
// test against the announced backend: unknown models are made on demand and
// the backend's device is the active one. The start-up description, or
// none when no backend announced itself.
inline std::shared_ptr<logic::LogicSatrtUpDesc> PrepareFamiliesForVek(
    DesktopVek& vek, std::string& deviceId, std::unique_ptr<CommandFamilyScope>& scope) {
    ui::RegisterHubMetaTypes();
    command::CommandFactory::SetTestFamilies(nullptr);
    auto desc = DescribeAnnouncedVek(vek, deviceId);
    if (desc) {
        scope = std::make_unique<CommandFamilyScope>();
        scope->models.create_unknown = true;
        scope->models.scan_active_device_id = deviceId;
    }
    return desc;
}

// Two plates along the whole belt: 10 mm over X -30..-10 and 20 mm over
// X 5..25, the belt (0 mm) elsewhere.
inline constexpr const char* kPlates10And20Scene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10},
    {"type": "plate", "x": 5, "width": 20, "y": 0, "length": 600, "height": 20}]})";

// The data-folder step of a simulated head calibrated by stripcam_write_exparam
// (writeExparam, the program) that sees the scene written to sceneFile.
inline std::function<void(const std::string&)> CalibratedHeadSeeing(const std::string& sceneFile,
                                                                    const std::string& scene,
                                                                    const std::string& writeExparam) {
    return [=](const std::string& root) {
        std::ofstream(sceneFile) << scene;
        const std::string exparam = root + "/Data/Vek/exparam.txt";
        ASSERT_EQ(std::system((writeExparam + " " + exparam + " > /dev/null").c_str()), 0);
    };
}

// Starts the logic module and the router; true once the backend is connected.
inline bool StartLogicWithVek(const std::shared_ptr<logic::LogicSatrtUpDesc>& desc) {
    ui::UICmdRouter::StartUp();
    logic::LogicModule::StartUp(std::shared_ptr<logic::StartUpDesc>(desc));
    return WaitFor([] { return logic::LogicModule::Instance().GetConnectState() == 1; },
                   std::chrono::seconds(60));
}

// The logic module and the router connected to the backend the head
// announced, taken for an emulator where the start page would say so; a
// failure carries the backend's log.
inline ::testing::AssertionResult ConnectLogicToVek(DesktopVek& vek, bool asEmulator = false) {
    std::string deviceId;
    const auto desc = DescribeAnnouncedVek(vek, deviceId);
    if (!desc) {
        return ::testing::AssertionFailure() << "no backend announced itself\n" << vek.Log();
    }
    desc->is_emulator = asEmulator;
    if (!StartLogicWithVek(desc)) {
        return ::testing::AssertionFailure() << "the logic module did not connect\n" << vek.Log();
    }
    return ::testing::AssertionSuccess();
}

// The first object with this "guid" and a "value" anywhere below the value
// (a parameter model as the sensor writes it); null when there is none.
inline const Json::Value* FindModel(const Json::Value& value, const std::string& guid) {
    if (value.isObject()) {
        if (value["guid"].isString() && value["guid"].asString() == guid && value.isMember("value")) {
            return &value;
        }
        for (const std::string& key : value.getMemberNames()) {
            if (const Json::Value* found = FindModel(value[key], guid)) {
                return found;
            }
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            if (const Json::Value* found = FindModel(element, guid)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The GUIDs of the tool kinds a project's tool catalogue names (every
// object with a "guid" text), in the catalogue's order.
inline std::vector<std::string> ToolKindGuids(const Json::Value& catalogue) {
    std::vector<std::string> guids;
    if (catalogue.isObject() && catalogue["guid"].isString()) {
        guids.push_back(catalogue["guid"].asString());
    } else if (catalogue.isObject() || catalogue.isArray()) {
        for (const Json::Value& element : catalogue) {
            const std::vector<std::string> below = ToolKindGuids(element);
            guids.insert(guids.end(), below.begin(), below.end());
        }
    }
    return guids;
}

// No exclusive command is pending (a stored busy handler is left alone).
inline bool ExclusiveChannelFree() {
    return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, false,
                                                                "");
}

// The condition, checked while the exclusive channel is free, within 90 s.
inline bool UntilChannelFreeAnd(const std::function<bool()>& condition) {
    return WaitFor([&] { return ExclusiveChannelFree() && condition(); }, std::chrono::seconds(90));
}

// Sends the command on the logic route once the channel is free and waits until it has finished.
inline bool RunToFinish(const std::shared_ptr<command::VekCommand>& made) {
    if (!made || !ExclusiveChannelFree()) {
        return false;
    }
    command::CommandManager::Instance().SendCommand(made, command::CommandManager::kLogicRoute);
    return UntilChannelFreeAnd([&] { return made->GetLastStep() == command::CommandObjectType::FINISHED; });
}

// The condition, checked while this thread runs the GUI router's commands
// (a test without an event loop), within 120 s.
inline bool UntilRouted(const std::function<bool()>& condition) {
    return WaitFor(
        [&] {
            ui::UICmdRouter::Instance().ProcessCommands();
            return condition();
        },
        std::chrono::seconds(120));
}

// Sends the command on the logic route and runs the router until it has
// finished; a busy channel or a failed command is a test failure.
inline bool RunRouted(const std::shared_ptr<command::VekCommand>& command) {
    if (!command::CommandManager::Instance().CheckChannelIdle(command->GetNetType(), true, "")) {
        ADD_FAILURE() << "the channel is busy before " << command->GetName();
        return false;
    }
    command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    const bool finished =
        UntilRouted([&] { return command->GetLastStep() == command::CommandObjectType::FINISHED; });
    EXPECT_FALSE(command->IsFailed()) << command->GetName() << ": " << command->GetFailureText();
    return finished;
}

// The sensor's own model of the project, with another value, as request text.
inline std::string ModelWithValue(const Json::Value& project, const std::string& guid, int value) {
    const Json::Value* model = FindModel(project, guid);
    if (model == nullptr || !(*model)["value"].isObject()) {
        ADD_FAILURE() << "no model " << guid << " in the project";
        return {};
    }
    Json::Value changed = *model;
    changed["value"]["value"] = value;
    return utility::JsonToStdString(changed);
}

// Shuts the logic module and then the router down where they run: the
// logic thread hands its commands to the router until it has stopped.
inline void StopLogicWithVek() {
    if (logic::LogicModule::IsStartedUp() && !logic::LogicModule::IsDestroyed()) {
        logic::LogicModule::ShutDown();
    }
    if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
        ui::UICmdRouter::ShutDown();
    }
}

}  // namespace Quorvane::testing
