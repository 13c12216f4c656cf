/*
 * Drives the manager without the logic or GUI thread: commands are sent on a route that queues
 * nowhere, and each test appends the steps itself and calls the finish callback. What the manager
 * does is then read from the sync states and log lines recorded from the hub, and from its lookups
 * and idle checks. Time-outs are tested by passing later time points to ExpireOverdueCommands, so
 * no test sleeps.
 */
#include "command/CommandManager.h"
#include "command/CommandTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using namespace std::chrono_literals;
using testing::TestRequestCommand;

// Stands for an ordinary exclusive command, and in the idle checks for a GUID that is not on the
// allowed list.
const std::string kDeleteJobGuid = "FB943FFE-484E-44D3-9300-0B94B06072C6";
// The one GUID the busy handler tests allow.
const std::string kScanRoiGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";

// Each test gets a hub, a manager and a recorder of its own. recorder_ is declared after scope_
// and so is destroyed before it.
class CommandManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope_.Start<ui::UISignalsAndSlots>();
        scope_.Start<CommandManager>();
        recorder_ = std::make_unique<testing::HubRecorder>();
    }
    CommandManager& Manager() { return CommandManager::Instance(); }
    // Sent on a route that queues nowhere: the test plays both threads.
    std::shared_ptr<TestRequestCommand> Send(const std::string& guid, CmdNetType type,
                                             std::int32_t group = 2) {
        auto command = std::make_shared<TestRequestCommand>(guid, type, group);
        // A fresh GUID per command, because two commands with the same one would replace each
        // other in the manager's maps.
        command->SetRunTimeGuid(utility::CreateGuidString());
        Manager().SendCommand(command, 9);
        return command;
    }
    // One step as a thread makes it: appended, then the callback.
    static void Step(const std::shared_ptr<TestRequestCommand>& command, CommandState state) {
        // The order matters: the manager reads the last step inside the callback, so a FINISHED
        // appended afterwards would leave the command pending.
        command->AppendStep(state);
        command->CallFinishCallback();
    }
    // The sync states alone, in the order they were emitted, for tests that do not care about the
    // texts.
    std::vector<int> SyncTypes() const {
        std::vector<int> types;
        for (const auto& sync : recorder_->Syncs()) {
            types.push_back(sync.type);
        }
        return types;
    }

    testing::ModuleScope scope_;
    std::unique_ptr<testing::HubRecorder> recorder_;
};

// Uses a fixed run-time GUID so that whole log lines can be compared.
TEST_F(CommandManagerTest, TrafficLogLineOfAnExclusiveCommandThatFinishedNormally) {
    auto command = std::make_shared<TestRequestCommand>(kDeleteJobGuid);
    command->SetRunTimeGuid("4bd2a6f1-6d2b-4f0a-9b8e-0c1d2e3f4a5b");
    Manager().SendCommand(command, 9);
    // LOGIC_FINISH appears three times: the log repeats the step list as it is and does not merge
    // equal steps.
    for (const CommandState state : {LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, LOGIC_FINISH,
                                     NET_RESULT_REPLY, LOGIC_FINISH, FINISHED}) {
        Step(command, state);
    }
    const auto lines = recorder_->LogLines();
    // SendCommand calls the callback once and the seven steps follow, which makes 8 lines. It is
    // an assertion because front() and back() below need a line to exist.
    ASSERT_EQ(lines.size(), 8u) << "one line when sent, one per step";
    EXPECT_EQ(lines.front().second.toStdString(),
              "Msg Type:\tNET_WRITE\nname:TestRequestCmd\nguid:FB943FFE-484E-44D3-9300-0B94B06072C6\n"
              "run_time_guid:4bd2a6f1-6d2b-4f0a-9b8e-0c1d2e3f4a5b\nCREATED");
    // Level 1 on the last line shows that no failure entry followed it.
    EXPECT_EQ(lines.back().first, 1);
    EXPECT_EQ(
        lines.back().second.toStdString(),
        "Msg Type:\tNET_WRITE\nname:TestRequestCmd\nguid:FB943FFE-484E-44D3-9300-0B94B06072C6\n"
        "run_time_guid:4bd2a6f1-6d2b-4f0a-9b8e-0c1d2e3f4a5b\n"
        "CREATED===>LOGIC_FINISH===>NET_REQUEST===>NET_STATUS_REPLY===>LOGIC_FINISH===>NET_RESULT_REPLY===>"
        "LOGIC_FINISH===>FINISHED");
    const auto syncs = recorder_->Syncs();
    // One state at sending and one at the end; the steps between them change nothing.
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0].text, "Synchronizing...");
    EXPECT_EQ(syncs[1].type, SYNC_SUCCESS);
    EXPECT_EQ(syncs[1].text, "Synchronous...Success");
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, true, ""));
}

// Runs the two channels that may hold several commands, where a finished command must leave its
// map without any sync state.
TEST_F(CommandManagerTest, PublicationStepWithoutTextAndChannelLabels) {
    struct Case {
        CmdNetType type;
        const char* label;
    };
    for (const Case& c : {Case{INTERNAL, "INTERNAL"}, Case{NET_READ, "NET_READ"}}) {
        auto command = Send("G", c.type);
        Step(command, NET_SUB_PACK);
        const QString last = recorder_->LogLines().back().second;
        EXPECT_TRUE(last.startsWith(QString("Msg Type:\t") + c.label + "\n")) << last.toStdString();
        // NET_SUB_PACK adds an empty text and a separator to "CREATED===>". Only the last
        // separator is cut, so the first stays at the end.
        EXPECT_TRUE(last.endsWith("CREATED===>")) << "step 5 prints no text: " << last.toStdString();
        Step(command, FINISHED);
        EXPECT_EQ(Manager().FindCommandByRunTimeGuid(command->GetRunTimeGuid()), nullptr);
    }
    EXPECT_TRUE(recorder_->Syncs().empty()) << "only the exclusive channel shows its sync state";
}

// The channel has one slot, so the second send takes it over while the first command is still
// running elsewhere.
TEST_F(CommandManagerTest, ASecondExclusiveCommandReplacesTheFirst) {
    auto first = Send(kDeleteJobGuid, NET_WRITE);
    auto second = Send(kDeleteJobGuid, NET_WRITE);
    const std::size_t linesBefore = recorder_->LogLines().size();
    // The late finish of the replaced command must neither free the slot nor report success for
    // the command that now holds it.
    Step(first, FINISHED);
    EXPECT_EQ(recorder_->LogLines().size(), linesBefore) << "the replaced command writes no more lines";
    // Each send is announced, also the one that replaces, but no end has been shown yet.
    EXPECT_EQ(SyncTypes(), (std::vector<int>{SYNCHRONIZING, SYNCHRONIZING}));
    EXPECT_FALSE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
    Step(second, FINISHED);
    EXPECT_EQ(SyncTypes(), (std::vector<int>{SYNCHRONIZING, SYNCHRONIZING, SYNC_SUCCESS}));
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
}

// Looks up one command per channel, then checks what happens to commands the manager does not
// hold.
TEST_F(CommandManagerTest, FindsTheExclusiveThenTheParallelThenTheInternalCommands) {
    auto exclusive = Send("A", NET_WRITE);
    auto parallel = Send("B", NET_READ);
    auto internal = Send("C", INTERNAL);
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid(exclusive->GetRunTimeGuid()), exclusive);
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid(parallel->GetRunTimeGuid()), parallel);
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid(internal->GetRunTimeGuid()), internal);
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid("unknown"), nullptr);
    // 9 is none of the three channels: the send succeeds, yet nothing is recorded.
    auto other = Send("D", static_cast<CmdNetType>(9));
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid(other->GetRunTimeGuid()), nullptr)
        << "an unknown channel is not kept";
    Manager().OnShutDown();
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    const std::size_t lines = recorder_->LogLines().size();
    // The command still has its callback after the shut-down call. The manager is running but
    // finds the slot empty and returns before it logs.
    Step(exclusive, FINISHED);
    EXPECT_EQ(recorder_->LogLines().size(), lines) << "a forgotten command writes no line";
}

// Only the exclusive slot is looked at: the GUID "B" is pending on the parallel channel, and
// asking to drop it changes nothing.
TEST_F(CommandManagerTest, DroppingTheExclusiveCommandOfOneClassLeavesTheOthers) {
    auto exclusive = Send("A", NET_WRITE);
    auto parallel = Send("B", NET_READ);
    EXPECT_FALSE(Manager().DropExclusiveCommand("B")) << "not the exclusive one";
    EXPECT_FALSE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
    EXPECT_TRUE(Manager().DropExclusiveCommand("A"));
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
    EXPECT_EQ(Manager().FindCommandByRunTimeGuid(parallel->GetRunTimeGuid()), parallel);
    // The slot is already empty, so a second drop reports false.
    EXPECT_FALSE(Manager().DropExclusiveCommand("A"));
}

TEST_F(CommandManagerTest, ChannelIdleChecksAndTheOneShotBusyHandler) {
    int handlerRuns = 0;
    const auto handler = [&handlerRuns] { ++handlerRuns; };
    struct Case {
        const char* name;
        bool exclusivePending;
        bool handlerInstalled;
        std::uint8_t netType;
        bool consume;
        std::string guid;
        bool idle;
        int handlerRunsAfter;
    };
    // Columns: exclusive command pending, handler installed, channel, consume, GUID, then the
    // expected answer and the number of handler runs.
    const std::vector<Case> cases{
        {"parallel beside a pending exclusive", true, false, NET_READ, true, "", true, 0},
        {"internal beside a pending exclusive", true, false, INTERNAL, true, "", true, 0},
        {"exclusive while one is pending", true, true, NET_WRITE, true, "", false, 0},
        {"unknown channel", false, false, 7, false, "", false, 0},
        {"idle without handler", false, false, NET_WRITE, true, "", true, 0},
        {"handler kept when not consuming", false, true, NET_WRITE, false, "", true, 0},
        {"allowed GUID passes without the handler", false, true, NET_WRITE, true, kScanRoiGuid, true, 0},
        {"other GUID runs the handler", false, true, NET_WRITE, true, kDeleteJobGuid, false, 1},
        {"empty GUID runs the handler", false, true, NET_WRITE, true, "", false, 1},
    };
    for (const Case& c : cases) {
        // Clears the commands, the handler and the allowed list left by the case before, so the
        // cases do not depend on their order.
        Manager().OnShutDown();
        handlerRuns = 0;
        // Sent before the handler is installed, because SendCommand overwrites the stored handler
        // with its own empty one.
        if (c.exclusivePending) {
            Send(kDeleteJobGuid, NET_WRITE);
        }
        if (c.handlerInstalled) {
            Manager().SetBusyHandler(handler, {kScanRoiGuid});
        }
        // Only the two cases with a free channel, a handler, consume set and a GUID that is not
        // allowed expect a handler run, and both expect false from that same call.
        EXPECT_EQ(Manager().CheckChannelIdle(c.netType, c.consume, c.guid), c.idle) << c.name;
        EXPECT_EQ(handlerRuns, c.handlerRunsAfter) << c.name;
    }
    // The allowed GUID drops the handler without running it: the next check is plain.
    Manager().OnShutDown();
    handlerRuns = 0;
    Manager().SetBusyHandler(handler, {kScanRoiGuid});
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, true, kScanRoiGuid));
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, true, kScanRoiGuid));
    // With the empty GUID this would run a handler that was still stored; true shows that the
    // first call used it up.
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, true, ""));
    EXPECT_EQ(handlerRuns, 0);
    // Not consuming keeps it; sending with an empty handler removes it.
    Manager().SetBusyHandler(handler, {});
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
    // The channel of the command does not matter here: a parallel send also replaces the stored
    // handler with the empty default.
    auto parallel = Send("B", NET_READ);
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, true, ""));
    EXPECT_EQ(handlerRuns, 0);
}

TEST_F(CommandManagerTest, ResetCommandStateIsNotAnnouncedButItsSuccessIs) {
    auto reset = Send(CommandManager::kResetCommandStateGuid, NET_WRITE);
    // Checked before the end, as the success below is recorded in the same list.
    EXPECT_TRUE(recorder_->Syncs().empty());
    Step(reset, FINISHED);
    EXPECT_EQ(SyncTypes(), (std::vector<int>{SYNC_SUCCESS}));
}

TEST_F(CommandManagerTest, AToolCommandOfGroupSevenAnnouncesAParameterChange) {
    int changes = 0;
    // The hub is also the context object, so the lambda is called directly within the emit when
    // both are on the same thread, and the count is current as soon as Send returns.
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::MeasureToolParamChanged,
                     &ui::UISignalsAndSlots::Instance(), [&changes] { ++changes; });
    Send("T", NET_WRITE, 7);
    Send("U", NET_READ, 7);
    Send("V", NET_WRITE, 6);
    // Only T counts: U has the group but is a reading command, V is exclusive but has group 6.
    EXPECT_EQ(changes, 1);
}

// Three commands wait at different points: one without a status, one with a status but no result,
// and one with both answers.
TEST_F(CommandManagerTest, SilentCommandsEndAsFailedAndFreeTheExclusiveChannel) {
    Manager().SetReplyTimeouts(200ms, 1000ms);
    auto waitingForStatus = Send(kDeleteJobGuid, NET_WRITE);
    auto waitingForResult = Send("R", NET_READ);
    Step(waitingForResult, NET_REQUEST);
    Step(waitingForResult, NET_STATUS_REPLY);
    auto complete = Send("C", NET_READ);
    Step(complete, NET_STATUS_REPLY);
    Step(complete, NET_RESULT_REPLY);

    // Taken after the steps above, so the real silence at any later point is at least the offset
    // added to it.
    const auto start = VekCommand::Clock::now();
    // Only the few moments since sending have passed, less than either limit.
    EXPECT_EQ(Manager().ExpireOverdueCommands(start), 0u);
    // 700 ms is over the 200 ms limit for the status but under the 1000 ms for the result, so only
    // the exclusive command ends.
    EXPECT_EQ(Manager().ExpireOverdueCommands(start + 700ms), 1u);
    EXPECT_EQ(waitingForStatus->GetLastStep(), FINISHED);
    EXPECT_TRUE(waitingForStatus->IsFailed());
    EXPECT_TRUE(Manager().CheckChannelIdle(NET_WRITE, false, ""));
    EXPECT_EQ(SyncTypes(), (std::vector<int>{SYNCHRONIZING, SYNC_FAILED}));
    EXPECT_EQ(recorder_->Syncs().back().text, "Synchronous...Failed");
    const auto lines = recorder_->LogLines();
    // The failure entry at level 2 is written after the traffic line, so it is the last one.
    EXPECT_EQ(lines.back().first, 2);
    EXPECT_TRUE(lines.back().second.contains("failed:no status answer within 200 ms"))
        << lines.back().second.toStdString();

    // Progress restarts the result's time-out.
    Step(waitingForResult, NET_STATUS_REPLY);
    // Measured from the step just made: 700 ms is within the limit of 1000 again, while 1500 ms in
    // the next call is past it.
    EXPECT_EQ(Manager().ExpireOverdueCommands(VekCommand::Clock::now() + 700ms), 0u);
    EXPECT_EQ(Manager().ExpireOverdueCommands(VekCommand::Clock::now() + 1500ms), 1u);
    EXPECT_TRUE(waitingForResult->IsFailed());
    EXPECT_FALSE(complete->IsFailed()) << "a command with its answers waits for its own logic step";
    // Only the command with both answers is left, since no limit applies to it and it never
    // reached FINISHED.
    EXPECT_EQ(Manager().GetPendingCount(), 1u);
}

// Covers both cases the callback has to survive: no manager at all, and a newer one started later.
TEST_F(CommandManagerTest, ACommandThatOutlivesTheManagerFindsNone) {
    auto command = Send(kDeleteJobGuid, NET_WRITE);
    CommandManager::ShutDown();
    // The callback checks that the manager is running before it asks for the instance, so this
    // step is dropped.
    Step(command, FINISHED);
    CommandManager::StartUp();
    const std::size_t lines = recorder_->LogLines().size();
    // The new manager has an empty exclusive slot, so it returns before it writes a line.
    Step(command, FINISHED);
    EXPECT_EQ(recorder_->LogLines().size(), lines) << "a newer manager does not know it";
}

}  // namespace
}  // namespace Quorvane::command
