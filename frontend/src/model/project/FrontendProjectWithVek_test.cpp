// The project image against the real backend on the simulated head, in a
// private network namespace: the answer to the project request fills it, a
// play-state send shows in the next project, and a tool edit returns as a job
// update.

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/parameter/Parameter.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/utility/JsonText.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "model/outpro/ProtocolTestSupport.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "model/tools/Tool.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QSignalSpy>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
using Guids = project::GlobalParameterModelCommonGuid;

// The mapping module's part the project reply needs: nothing to map here.
class NoMapping : public command::IMappingModule {
public:
    void RefreshFromCurrentJob() override {}
};

constexpr const char* kPositionToolKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

class FrontendProjectWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(nullptr);
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        command::CommandModels::SetMapping(mapping_);
        QObject::connect(
            &ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ShowLogMessage,
            [this](const error::ErrorObject& line) { log_ += line.GetText().toStdString() + "\n"; });
        ASSERT_TRUE(testing::ConnectLogicToVek(vek_));
    }
    void TearDown() override {
        testing::StopLogicWithVek();
        command::CommandModels::SetMapping(nullptr);
        FrontendProject::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }

    bool Run(const std::shared_ptr<command::VekCommand>& command) {
        if (!command ||
            !command::CommandManager::Instance().CheckChannelIdle(command->GetNetType(), true, "")) {
            ADD_FAILURE() << "no command, or the channel is busy";
            return false;
        }
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        const bool finished = testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == command::CommandObjectType::FINISHED;
            },
            90s);
        EXPECT_FALSE(command->IsFailed()) << command->GetName() << ": " << command->GetFailureText();
        return finished;
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    bool RequestProject() {
        const auto project = Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid);
        return Run(project);
    }
    FrontendProject& Image() { return FrontendProject::Instance(); }

    // The shipped project, its job with a Modbus and a digital-output set.
    testing::DesktopVek vek_{outpro::testing::WriteProjectWithProtocols};
    // The image's and the commands' log lines, shown when a check fails.
    std::string log_;
    std::shared_ptr<NoMapping> mapping_ = std::make_shared<NoMapping>();
};

TEST_F(FrontendProjectWithVek, TheProjectJobUpdatesAndPlayStateReachTheImage) {
    std::vector<project::DeviceListObject> shown;
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::UpdateDeviceList,
                     [&shown](const project::DeviceListObject& list) { shown.push_back(list); });
    ASSERT_TRUE(RequestProject()) << vek_.Log();
    FrontendProject& image = Image();
    ASSERT_NE(image.GetCurrentJob(), nullptr) << log_;
    ASSERT_NE(image.GetJobList(), nullptr);
    EXPECT_EQ(image.GetJobList()->jobs.count(image.CurrentJob().GetGuid()), 1u);
    ASSERT_NE(image.GetDeviceList(), nullptr);
    EXPECT_EQ(image.GetActiveDeviceId(), "00000000");
    ASSERT_EQ(image.GetDeviceList()->devices.count("00000000"), 1u);
    EXPECT_TRUE(image.GetDeviceList()->devices.at("00000000")->is_main_sensor);
    // The layout views are handed the image's own list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].GetDeviceList(), image.GetDeviceList());
    EXPECT_EQ(image.sdk_server_ctrl_port, 10061u);
    EXPECT_EQ(image.sdk_server_data_port, 10062u);
    EXPECT_EQ(image.sdk_server_notify_port, 10063u);
    // The job's protocol sets reach the protocol manager's objects.
    const auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
        outpro::ProtocolManager::Instance().GetProtocol(0, outpro::EThernetSubType_Modbus));
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->server_port, 10502u) << log_;
    ASSERT_EQ(modbus->map_groups.count(outpro::EMapGroupType_Control), 1u) << log_;
    EXPECT_EQ(modbus->map_groups.at(outpro::EMapGroupType_Control).second.size(), 2u);
    const auto digital = std::dynamic_pointer_cast<outpro::DigitalProtocol>(
        outpro::ProtocolManager::Instance().GetProtocol(2, outpro::EThernetSubType_Digital3));
    ASSERT_NE(digital, nullptr);
    EXPECT_EQ(digital->protocol_name, "reject gate");
    for (const auto& [guid, position] : image.tools_vek_order) {
        EXPECT_NE(image.CurrentJob().GetToolByRunTimeGuid(guid), nullptr) << guid;
    }
    auto& global = GlobalParameterManager::Instance();
    ASSERT_NE(global.GetParameterModelByGuid(Guids::GlobalMotionCalibrationGuid_), nullptr);
    ASSERT_NE(global.GetParameterModelByGuid(Guids::PlayStateModelGuid_), nullptr);

    // A tool added: its job update holds the new job with the tool in the order.
    auto add = Make<command::AddToolCmd>(command::AddToolCmd::kGuid);
    add->SetToolKindGuid(kPositionToolKind);
    ASSERT_TRUE(Run(add)) << vek_.Log();
    ASSERT_EQ(image.CurrentJob().GetTools().size(), 1u) << vek_.Log();
    const auto tool = image.CurrentJob().GetTools().begin()->second.second;
    EXPECT_EQ(image.tools_vek_order.count(tool->GetRunTimeGuid()), 1u);

    // A parameter of it sent back changed: one job update, one signal, unsaved.
    ASSERT_FALSE(tool->GetInputParameters().empty());
    const auto parameter = tool->GetInputParameters().begin()->second;
    Json::Value text;
    ASSERT_TRUE(parameter->ConvertToJsonValue(text));
    image.is_save_job = true;
    const auto before = image.GetCurrentJob();
    QSignalSpy changed(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::SensorParamChanged);
    auto edit = Make<command::UpdateToolParameter>(command::UpdateToolParameter::kGuid);
    edit->SetToolRunTimeGuid(tool->GetRunTimeGuid());
    edit->SetParameterText(utility::JsonToStdString(text));
    ASSERT_TRUE(Run(edit)) << vek_.Log();
    EXPECT_NE(image.GetCurrentJob(), before);
    EXPECT_NE(image.CurrentJob().GetToolByRunTimeGuid(tool->GetRunTimeGuid()), nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(image.is_save_job);

    // Play request 4 stops the run the sensor starts with and starts it again:
    // the answer's state reaches the model, the sensor's own play-state
    // publication follows it, and the next project shows it.
    const auto playState = [&global] {
        const auto model = std::dynamic_pointer_cast<PlayStateParameterModel>(
            global.GetParameterModelByGuid(Guids::PlayStateModelGuid_));
        return model ? int(model->play_state) : -1;
    };
    // The state each answer and each publication left in the model (an
    // answer announces itself as a project setting, a publication as a scan
    // setting).
    std::vector<int> answered;
    std::vector<int> published;
    const auto noteInto = [&playState](std::vector<int>& states) {
        return [&states, &playState](const QString& guid) {
            if (guid.toStdString() == Guids::PlayStateModelGuid_) {
                states.push_back(playState());
            }
        };
    };
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::UpdateProjectSetting,
                     noteInto(answered));
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::UpdateScanSetting,
                     noteInto(published));
    const int initial = playState();
    ASSERT_EQ(initial, 1);
    for (const int expected : {0, 1}) {
        const auto play = std::dynamic_pointer_cast<PlayStateParameterModel>(
            global.GetParameterModelByGuid(Guids::PlayStateModelGuid_));
        play->play_request = 4;
        answered.clear();
        published.clear();
        std::vector<bool> sent;
        ASSERT_TRUE(play->SendModelToBackend([&sent](bool ok) { sent.push_back(ok); }));
        ASSERT_TRUE(testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return !sent.empty() && command::CommandManager::Instance().CheckChannelIdle(
                                            command::CommandObjectType::NET_WRITE, false, "");
            },
            90s));
        EXPECT_EQ(sent, std::vector<bool>{true});
        EXPECT_EQ(answered, std::vector<int>{expected}) << log_;
        // A publication made before the change may still come after the
        // answer; the last one shows the new state.
        EXPECT_TRUE(testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return !published.empty() && published.back() == expected;
            },
            60s))
            << "publications seen: " << published.size() << "\n"
            << log_;
        ASSERT_TRUE(RequestProject()) << vek_.Log();
        EXPECT_EQ(playState(), expected) << log_;
    }
}

}  // namespace
}  // namespace Quorvane
