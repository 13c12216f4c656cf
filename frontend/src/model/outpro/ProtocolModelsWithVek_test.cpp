// The output-protocol models against the real backend on the simulated head,
// in a private network namespace: the project's stored protocols reach the
// manager through the project request's current job, and the output
// commands' answers update its objects in place.

#include "command/CommandTestSupport.h"
#include "command/OutputProtocolCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/outpro/ProtocolManager.h"
#include "model/outpro/ProtocolTestSupport.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>

namespace Quorvane::outpro {
namespace {

using namespace std::chrono_literals;
using testing::ContractProtocols;
using testing::Text;
using testing::WriteProjectWithProtocols;
using testing::Written;

template <class T>
std::shared_ptr<T> Get(std::uint8_t type, std::uint8_t subType) {
    return std::dynamic_pointer_cast<T>(ProtocolManager::Instance().GetProtocol(type, subType));
}

class ProtocolModelsWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(Quorvane::testing::RegisterTestFamilies);
        const auto announcement = vek_.WaitForAnnouncement(120s, true);
        ASSERT_TRUE(announcement) << vek_.Log();
        const auto desc = Quorvane::testing::StartUpDescOfAnnouncement(*announcement);
        ASSERT_TRUE(desc);
        // The router outlives the logic thread that hands it commands.
        modules_.Start<ui::UICmdRouter>();
        modules_.Start<logic::LogicModule>(std::shared_ptr<logic::StartUpDesc>(desc));
        modules_.Start<ProtocolManager>();
        ASSERT_TRUE(Quorvane::testing::WaitFor(
            [] { return logic::LogicModule::Instance().GetConnectState() == 1; }, 60s))
            << vek_.Log();
    }
    void TearDown() override { command::CommandFactory::SetTestFamilies(nullptr); }

    bool Run(const std::shared_ptr<command::VekCommand>& command) {
        using namespace command::CommandObjectType;
        if (!command::CommandManager::Instance().CheckChannelIdle(NET_WRITE, true, "")) {
            ADD_FAILURE() << "the exclusive channel is busy before " << command->GetName();
            return false;
        }
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        return Quorvane::testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == FINISHED;
            },
            60s);
    }
    // The sensor's answer to the desktop's project request.
    Json::Value Project() {
        auto request = std::dynamic_pointer_cast<Quorvane::testing::TestRequestCommand>(
            command::CommandFactory::Instance().CreateCommandByGuid(Quorvane::testing::kProjectGetGuid));
        request->extra_keys["language_info"] = 38;
        EXPECT_TRUE(Run(request)) << vek_.Log();
        Json::Value project;
        EXPECT_TRUE(utility::ParseJsonText(request->project_info, project)) << request->project_info;
        return project;
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }

    testing::HubLogScope log_;
    Quorvane::testing::DesktopVek vek_{WriteProjectWithProtocols};
    Quorvane::testing::ModuleScope modules_;
};

TEST_F(ProtocolModelsWithVek, TheJobsStoredProtocolsReachTheManager) {
    const auto modbus = Get<ModbusProtocol>(0, 0);
    const Json::Value project = Project();
    const Json::Value& list = project["cur_job"]["output_protocol"];
    ASSERT_TRUE(list.isArray()) << Text(project).substr(0, 3000);
    ASSERT_TRUE(ProtocolManager::Instance().UpdateFromJson(list));

    // The project's port and map groups, in the object a panel took before.
    EXPECT_EQ(modbus->server_port, 10502u);
    EXPECT_TRUE(modbus->little_endian);
    ASSERT_TRUE(modbus->map_groups.count(EMapGroupType_Control));
    const auto& control = modbus->map_groups.at(EMapGroupType_Control);
    EXPECT_EQ(control.first, "Control");
    ASSERT_EQ(control.second.size(), 2u);
    EXPECT_EQ(control.second[0].show_name, "Command");
    EXPECT_EQ(control.second[1].value_type_show, "var");
    const auto digital = Get<DigitalProtocol>(2, 3);
    EXPECT_EQ(digital->protocol_name, "reject gate");
    EXPECT_EQ(digital->pulsed_width, 500u);
    EXPECT_EQ(digital->scheduled_time_value, 5000000000u);
    EXPECT_FALSE(digital->enable);

    // Every object now writes what the sensor sent for it (a key the sensor
    // does not send keeps the object's default).
    for (const Json::Value& element : list) {
        for (const Json::Value& entry : element["list"]) {
            const auto object = ProtocolManager::Instance().GetProtocol(element["protocol_type"].asUInt(),
                                                                        entry["protocol_sub_type"].asUInt());
            ASSERT_NE(object, nullptr);
            const Json::Value written = Written(*object);
            for (const std::string& key : written.getMemberNames()) {
                if (!written[key].isArray() && !written[key].isNull() && entry["protocol"].isMember(key)) {
                    EXPECT_EQ(Text(written[key]), Text(entry["protocol"][key]))
                        << object->KindName() << " " << key;
                }
            }
        }
    }
}

TEST_F(ProtocolModelsWithVek, OutputAnswersUpdateTheObjectsInPlace) {
    const auto fourth = Get<DigitalProtocol>(2, 4);
    auto digital = Make<command::DigitalControlCmd>(command::DigitalControlCmd::kGuid);
    command::DigitalControlCmd::Output output;
    output.channel = 4;
    output.pulsed_width = 250;
    output.pulsed_width_max = 1000;
    output.scheduled_time_value = 123;
    digital->SetOutput(output);
    ASSERT_TRUE(Run(digital)) << vek_.Log();
    ASSERT_FALSE(digital->IsFailed()) << digital->GetFailureText();
    EXPECT_EQ(fourth->channel, 4);
    EXPECT_EQ(fourth->pulsed_width, 250u);
    EXPECT_EQ(fourth->scheduled_time_value, 123u);
    EXPECT_EQ(Get<DigitalProtocol>(2, 3)->pulsed_width, 0u) << "the other line is not touched";

    // The serial output answers with the whole list; its object takes its part.
    const auto serial = Get<AsciiProtocol>(1, 1);
    auto ascii = Make<command::SerialPortAsciiControlCmd>(command::SerialPortAsciiControlCmd::kGuid);
    command::AsciiOutputSettings settings;
    settings.format = 1;
    settings.format_items = {{0, "%v"}, {1, "%d"}};
    settings.delimiter = ";";
    ascii->SetSettings(settings, 38400);
    ASSERT_TRUE(Run(ascii)) << vek_.Log();
    ASSERT_FALSE(ascii->IsFailed()) << ascii->GetFailureText();
    EXPECT_EQ(serial->rate, 38400u);
    EXPECT_EQ(serial->delimiter_string, ";");
    // What the sensor holds: its later default texts stay beside the two sent.
    EXPECT_EQ(serial->format_string.at(0), "%v");
    EXPECT_EQ(serial->format_string.at(1), "%d");
    // The project's Modbus settings came along in the same list.
    EXPECT_EQ(Get<ModbusProtocol>(0, 0)->server_port, 10502u);
}

}  // namespace
}  // namespace Quorvane::outpro
