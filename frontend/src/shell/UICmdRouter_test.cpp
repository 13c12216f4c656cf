/*
 * Checks the router's batch limit, the GUI and logic paths of a command, and its handling of a
 * throwing step. The tests call ProcessCommands themselves in place of an event loop, so what ran
 * after a call can be checked at once. Only the logic path involves a second thread and has to
 * wait for its result.
 */
#include "shell/UICmdRouter.h"

#include "command/CommandTestSupport.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using testing::TestRequestCommand;

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override { scope_.Start<UICmdRouter>(); }
    // The two flags choose the path: ui asks for the GUI step, logic for the hand-over to the
    // logic module.
    static std::shared_ptr<TestRequestCommand> Command(bool ui, bool logic) {
        auto command = std::make_shared<TestRequestCommand>("G", command::CommandObjectType::NET_READ);
        command->SetFlags(ui, logic);
        return command;
    }

    testing::ModuleScope scope_;
};

TEST_F(RouterTest, AtMostTwentyCommandsPerCall) {
    // The test keeps its own shares, so the run counters can still be read after the router has
    // dropped the commands.
    std::vector<std::shared_ptr<TestRequestCommand>> commands;
    for (int i = 0; i < 25; ++i) {
        commands.push_back(Command(true, false));
        UICmdRouter::Instance().PushCommand(commands.back());
    }
    // The length is exact here because no other thread pushes or takes while it is read.
    EXPECT_EQ(UICmdRouter::Instance().GetQueueSize(), 25u);
    EXPECT_EQ(UICmdRouter::Instance().ProcessCommands(), 20u);
    // Index 19 is the twentieth command and the last of the first batch; index 20 has to wait for
    // the second call, which handles the remaining 5.
    EXPECT_EQ(commands[19]->ui_runs.load(), 1);
    EXPECT_EQ(commands[20]->ui_runs.load(), 0);
    EXPECT_EQ(UICmdRouter::Instance().ProcessCommands(), 5u);
    EXPECT_EQ(commands[24]->ui_runs.load(), 1);
    EXPECT_EQ(UICmdRouter::Instance().ProcessCommands(), 0u) << "an empty queue returns at once";
}

TEST_F(RouterTest, AGuiOnlyCommandRunsItsStepAndCallbackAndIsDropped) {
    auto command = Command(true, false);
    int callbacks = 0;
    command->SetFinishCallback([&callbacks](command::VekCommand::ResultInfo) { ++callbacks; });
    UICmdRouter::Instance().PushCommand(command);
    UICmdRouter::Instance().ProcessCommands();
    EXPECT_EQ(command->ui_runs.load(), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(command->GetLastStep(), command::CommandObjectType::FINISHED);
    // One share is the test's own; the queue's copy and the local one in ProcessCommands must both
    // be gone.
    EXPECT_EQ(command.use_count(), 1) << "the router kept no share";
}

TEST_F(RouterTest, ALogicOnlyCommandGoesBackToTheLogicThreadWithoutItsGuiStep) {
    testing::ModuleScope logic;
    // The router hands a command over only while LogicModule is started, so this test needs the
    // real module besides the router.
    logic.Start<UISignalsAndSlots>();
    auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
    // The process id keeps the partition names of test programs running at the same time apart.
    desc->partition_id = "router" + std::to_string(::getpid());
    logic.Start<logic::LogicModule>(std::shared_ptr<logic::StartUpDesc>(desc));
    auto command = Command(false, true);
    // Called on the logic thread.
    std::atomic<int> callbacks{0};
    command->SetFinishCallback([&callbacks](command::VekCommand::ResultInfo) { ++callbacks; });
    UICmdRouter::Instance().PushCommand(command);
    UICmdRouter::Instance().ProcessCommands();
    EXPECT_EQ(command->ui_runs.load(), 0);
    // The logic thread runs its logic step: the request goes out.
    EXPECT_TRUE(
        testing::WaitFor([&] { return command->HasStep(command::CommandObjectType::LOGIC_FINISH); }, 20s));
    // The callback follows the step on the logic thread: wait for it too.
    EXPECT_TRUE(testing::WaitFor([&] { return callbacks.load() >= 1; }, 20s))
        << "the logic thread calls the callback, the router did not";
}

TEST_F(RouterTest, AThrowingGuiStepEndsOnlyItsOwnCommand) {
    auto bad = Command(true, false);
    bad->throw_in_ui = true;
    auto good = Command(true, false);
    UICmdRouter::Instance().PushCommand(bad);
    UICmdRouter::Instance().PushCommand(good);
    // The count is 2 because the failed command is counted as well, and the loop went on to the
    // good one behind it.
    EXPECT_EQ(UICmdRouter::Instance().ProcessCommands(), 2u);
    EXPECT_TRUE(bad->IsFailed());
    EXPECT_EQ(good->ui_runs.load(), 1);
}

}  // namespace
}  // namespace Quorvane::ui
