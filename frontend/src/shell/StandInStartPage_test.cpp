// The desktop program against the real backend on the simulated head, on a
// private X server and network: discovery, connecting, a request and its
// result, the backend's publications and the loss of the backend.

#include "shell/StandInStartPage.h"

#include "command/CommandTestSupport.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <signal.h>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using namespace command::CommandObjectType;
using Steps = std::vector<CommandState>;

class StandInWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHubMetaTypes();
        command::CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        testing::PublicationLog::Instance().Clear();
        // At run time the backend answers project requests and serves batches.
        ASSERT_TRUE(vek_.WaitForAnnouncement(120s, true)) << vek_.Log();
    }
    void TearDown() override {
        command::CommandFactory::SetTestFamilies(nullptr);
        testing::PublicationLog::Instance().Clear();
    }

    // Shows the page, waits for the sensor in its list and connects to it.
    void Connect(StandInStartPage& page, testing::HubRecorder& recorder) {
        page.resize(520, 520);
        page.show();
        auto* list = page.findChild<QListWidget*>("sensor_list");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(testing::WaitFor(
            [&] {
                return list->count() == 1 && list->item(0)->text().contains("00000000") &&
                       list->item(0)->text().contains("127.0.0.1");
            },
            10s))
            << "the backend announces itself every second";
        list->setCurrentRow(0);
        page.findChild<QPushButton*>("connect_button")->click();
        ASSERT_TRUE(testing::WaitFor([&] { return page.GetConnectState() == 1; }, 30s)) << vek_.Log();
        const auto changes = recorder.ConnectionChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].order, 1u);
        EXPECT_EQ(changes[0].text, "Net state:\tconnected");
        EXPECT_EQ(page.findChild<QLabel*>("connection_state")->text(), "Connected");
    }

    testing::DesktopVek vek_;
};

TEST_F(StandInWithVek, ConnectsRunsAProjectRequestReceivesBatchesAndSeesTheBackendStop) {
    StandInStartPage page("");
    testing::HubRecorder recorder;
    Connect(page, recorder);

    auto command = std::dynamic_pointer_cast<testing::TestRequestCommand>(
        command::CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid));
    ASSERT_NE(command, nullptr);
    command->extra_keys["language_info"] = 38;
    command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    // The page's router timer runs the GUI step.
    ASSERT_TRUE(testing::WaitFor([&] { return command->GetLastStep() == FINISHED; }, 60s)) << vek_.Log();
    // The two answers in either order; when both arrive in one frame the
    // logic step runs once for them (its second turn finds no logic work).
    const Steps steps = command->GetSteps();
    const std::vector<Steps> expected{
        {CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, LOGIC_FINISH, NET_RESULT_REPLY, LOGIC_FINISH,
         FINISHED},
        {CREATED, LOGIC_FINISH, NET_REQUEST, NET_RESULT_REPLY, LOGIC_FINISH, NET_STATUS_REPLY, LOGIC_FINISH,
         FINISHED},
        {CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, NET_RESULT_REPLY, LOGIC_FINISH, FINISHED},
        {CREATED, LOGIC_FINISH, NET_REQUEST, NET_RESULT_REPLY, NET_STATUS_REPLY, LOGIC_FINISH, FINISHED}};
    EXPECT_NE(std::find(expected.begin(), expected.end(), steps), expected.end())
        << "steps of " << steps.size();
    EXPECT_FALSE(command->IsFailed()) << command->GetFailureText();
    ASSERT_NE(command->GetReplyText(), nullptr);
    EXPECT_NE(command->GetReplyText()->find("\"project_info\""), std::string::npos);
    EXPECT_FALSE(command->project_info.empty());

    // After the project request the backend's batch module publishes to the desktop.
    ASSERT_TRUE(testing::WaitFor([] { return !testing::PublicationLog::Instance().Commands().empty(); }, 60s))
        << vek_.Log();
    const auto batch = testing::PublicationLog::Instance().Commands().front();
    EXPECT_EQ(batch->GetSteps().at(1), NET_SUB);
    EXPECT_EQ(batch->GetGuid(), testing::kTestPublicationGuid);

    EXPECT_FALSE(testing::SaveScreenshot(&page, "connected").isEmpty());

    const auto stopped = std::chrono::steady_clock::now();
    vek_.Stop(SIGINT);
    ASSERT_FALSE(vek_.Running());
    ASSERT_TRUE(testing::WaitFor([&] { return page.GetConnectState() == 0; }, 20s));
    const auto changes = recorder.ConnectionChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].order, 2u);
    EXPECT_EQ(changes[1].text, "Net state:\tDisconnected");
    std::cout << "disconnected "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       stopped)
                     .count()
              << " ms after the stop began" << std::endl;
}

TEST_F(StandInWithVek, AKilledBackendIsDisconnectedAfterTheTransportsSilence) {
    StandInStartPage page("");
    testing::HubRecorder recorder;
    Connect(page, recorder);
    vek_.Stop(SIGKILL);
    ASSERT_TRUE(testing::WaitFor([&] { return page.GetConnectState() == 0; }, 30s));
    const auto changes = recorder.ConnectionChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].order, 2u);
    EXPECT_EQ(changes[1].state, 0);
}

TEST_F(StandInWithVek, TheProgramConnectsToThePresetAddress) {
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QUORVANE_FRONTEND_EXECUTABLE, {"127.0.0.1"});
    ASSERT_TRUE(program.waitForStarted(30000));
    QByteArray output;
    const bool connected = testing::WaitFor(
        [&] {
            output += program.readAllStandardOutput();
            return output.contains("Net state:\tconnected");
        },
        60s);
    program.kill();
    program.waitForFinished(30000);
    EXPECT_TRUE(connected) << output.toStdString() << program.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace Quorvane::ui
