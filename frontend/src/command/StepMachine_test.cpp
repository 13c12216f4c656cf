// The two-thread step machine of a request command against a scripted
// backend: the test writes the backend's answers straight into the logic
// module's arrival queue, in the order each case needs.

#include "command/CommandTestSupport.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>

#include <unistd.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using namespace std::chrono_literals;
using logic::LogicModule;
using testing::TestRequestCommand;

// Starts the modules a command passes through and plays the backend by hand. The logic step runs
// apart from the test thread, while the GUI step runs on it, inside WaitFor. That is why the tests
// wait for a number of steps before they compare the list.
class StepMachineTest : public ::testing::Test {
protected:
    // The signals module is started before the recorder that listens to the hub, and the logic
    // module before the router. The process id in the partition name keeps test processes running
    // at the same time apart.
    void SetUp() override {
        scope_.Start<ui::UISignalsAndSlots>();
        recorder_ = std::make_unique<testing::HubRecorder>();
        auto desc = std::make_shared<logic::LogicSatrtUpDesc>();
        desc->partition_id = "steps" + std::to_string(::getpid());
        desc->device_id = desc->partition_id;
        scope_.Start<LogicModule>(std::shared_ptr<logic::StartUpDesc>(desc));
        scope_.Start<ui::UICmdRouter>();
    }

    // A fresh run-time guid per command tells apart commands that share the same guid; the
    // scripted answers repeat it so that they find their command.
    std::shared_ptr<TestRequestCommand> Send(CmdNetType type = NET_WRITE) {
        auto command = std::make_shared<TestRequestCommand>(testing::kProjectGetGuid, type);
        command->SetRunTimeGuid(utility::CreateGuidString());
        CommandManager::Instance().SendCommand(command, CommandManager::kLogicRoute);
        return command;
    }
    // The request's trace may be logged after a command's error line: look
    // among all lines.
    bool HasLogLine(const char* text) const {
        const auto lines = recorder_->LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [text](const auto& line) { return line.second.contains(QString::fromUtf8(text)); });
    }
    // Runs the GUI thread's router while waiting.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
        // The router has to be driven here because no other loop in the fixture does it: a bare
        // sleep would leave the GUI step undone and FINISHED would not be reached after a result.
        return testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return condition();
            },
            limit);
    }
    // Waits for at least count steps. The tests that care about the exact road compare the whole
    // list afterwards.
    bool WaitForSteps(const std::shared_ptr<TestRequestCommand>& command, std::size_t count) {
        return WaitFor([&] { return command->GetSteps().size() >= count; });
    }
    // Builds a status answer. Code 0 lets the command go on to wait for its result; the tests use
    // another code to make it fail.
    static std::string Status(const std::shared_ptr<VekCommand>& command, int code, const char* message) {
        Json::Value value;
        value["guid"] = command->GetGuid();
        value["run_time_guid"] = command->GetRunTimeGuid();
        value["err_code"] = code;
        value["err_msg"] = message;
        return utility::JsonToStdString(value);
    }
    // Builds a result whose project_info is a text holding JSON. Level 0 gives code 0 and no
    // message; any other level gives code 17 and "job store refused", so Result(command, 2)
    // carries level 2 with code 17.
    static std::string Result(const std::shared_ptr<VekCommand>& command, int errorLevel = 0) {
        Json::Value value;
        value["guid"] = command->GetGuid();
        value["run_time_guid"] = command->GetRunTimeGuid();
        value["project_info"] = "{\"version\":\"2.6.0.1\"}";
        value["error"]["error_level"] = errorLevel;
        value["error"]["error_code"] = errorLevel == 0 ? 0 : 17;
        value["error"]["error_msg"] = errorLevel == 0 ? "" : "job store refused";
        return utility::JsonToStdString(value);
    }
    void Answer(logic::MsgFromSocketType kind, const std::string& text) {
        LogicModule::Instance().EnqueueAnswer(kind, text);
    }

    // Members are destroyed in reverse order, so the recorder goes before the scope that started
    // the modules. Keep this order.
    testing::ModuleScope scope_;
    std::unique_ptr<testing::HubRecorder> recorder_;
};

using Steps = std::vector<CommandState>;

// The normal road. Three steps are there once the request is out; the status answer adds its reply
// and a LOGIC_FINISH, which makes five, and only the result leads on to the GUI step and FINISHED.
TEST_F(StepMachineTest, StatusThenResultRunsTheWholeRoad) {
    auto command = Send();
    ASSERT_TRUE(WaitForSteps(command, 3)) << "request sent";
    EXPECT_EQ(command->GetSteps(), (Steps{CREATED, LOGIC_FINISH, NET_REQUEST}));
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    ASSERT_TRUE(WaitForSteps(command, 5));
    EXPECT_TRUE(command->IsNeedRunLogic()) << "the result is still missing";
    Answer(logic::kResultRequest, Result(command));
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }));
    EXPECT_EQ(command->GetSteps(), (Steps{CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, LOGIC_FINISH,
                                          NET_RESULT_REPLY, LOGIC_FINISH, FINISHED}));
    EXPECT_EQ(command->project_info, "{\"version\":\"2.6.0.1\"}");
    EXPECT_EQ(command->ui_runs.load(), 1);
    EXPECT_FALSE(command->IsFailed());
    // The pending entry may go slightly after FINISHED is visible, hence a wait instead of a
    // direct check.
    EXPECT_TRUE(WaitFor([] { return CommandManager::Instance().GetPendingCount() == 0; }));
}

// The two answers may come in either order: the first one, here the result, leaves the command
// still needing its logic step, and the second completes it.
TEST_F(StepMachineTest, AResultBeforeItsStatusAnswerCompletesWithTheSecond) {
    auto command = Send();
    ASSERT_TRUE(WaitForSteps(command, 3));
    Answer(logic::kResultRequest, Result(command));
    ASSERT_TRUE(WaitForSteps(command, 5));
    EXPECT_TRUE(command->IsNeedRunLogic());
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }));
    EXPECT_EQ(command->GetSteps(), (Steps{CREATED, LOGIC_FINISH, NET_REQUEST, NET_RESULT_REPLY, LOGIC_FINISH,
                                          NET_STATUS_REPLY, LOGIC_FINISH, FINISHED}));
}

// Three steps plus two for each of the two status answers make seven. The four LOGIC_FINISH
// entries come from the request, both status answers and the result. A repeated status does not
// replace the missing result, and the GUI step runs once.
TEST_F(StepMachineTest, DuplicateAnswersEachRunTheLogicStepAgain) {
    auto command = Send(NET_READ);
    ASSERT_TRUE(WaitForSteps(command, 3));
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    ASSERT_TRUE(WaitForSteps(command, 7));
    EXPECT_TRUE(command->IsNeedRunLogic());
    Answer(logic::kResultRequest, Result(command));
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }));
    const Steps steps = command->GetSteps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), NET_STATUS_REPLY), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), LOGIC_FINISH), 4);
    EXPECT_EQ(command->ui_runs.load(), 1);
}

// A non-zero code ends the command at once: no LOGIC_FINISH follows the status reply, the GUI step
// is skipped and the write channel is free again.
TEST_F(StepMachineTest, AnErrorCodeInTheStatusAnswerEndsTheCommandAsFailed) {
    auto command = Send();
    ASSERT_TRUE(WaitForSteps(command, 3));
    Answer(logic::kStatusAnswer, Status(command, 2, "request has no \"guid\""));
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }));
    EXPECT_EQ(command->GetSteps(), (Steps{CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, FINISHED}));
    EXPECT_TRUE(command->IsFailed());
    EXPECT_EQ(command->ui_runs.load(), 0);
    EXPECT_TRUE(CommandManager::Instance().CheckChannelIdle(NET_WRITE, false, ""));
    EXPECT_TRUE(WaitFor([&] { return HasLogLine("err_code 2: request has no \"guid\""); }));
    EXPECT_EQ(recorder_->Syncs().back().type, SYNC_FAILED);
    // A late result finds no command.
    Answer(logic::kResultRequest, Result(command));
    // Here the wait is expected to run out: for 300 ms the list must not grow beyond its five
    // steps.
    EXPECT_FALSE(WaitFor([&] { return command->GetSteps().size() > 5; }, 300ms));
}

// Differs from a refused status: the result has arrived, so the GUI step runs once, but the error
// in it still marks the command as failed.
TEST_F(StepMachineTest, AResultWithAnErrorIsNoSuccess) {
    auto command = Send();
    ASSERT_TRUE(WaitForSteps(command, 3));
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    Answer(logic::kResultRequest, Result(command, 2));
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }));
    EXPECT_EQ(command->ui_runs.load(), 1) << "the GUI step still runs and may show the error";
    EXPECT_TRUE(command->IsFailed());
    EXPECT_EQ(command->GetError().error_code, 17);
    // The emptiness test must come first, since back() on an empty list is undefined.
    // SYNCHRONIZING is passed over to reach the final state.
    ASSERT_TRUE(WaitFor(
        [&] { return !recorder_->Syncs().empty() && recorder_->Syncs().back().type != SYNCHRONIZING; }));
    EXPECT_EQ(recorder_->Syncs().back().type, SYNC_FAILED);
    EXPECT_TRUE(WaitFor([&] { return HasLogLine("failed:job store refused"); }));
}

// Covers both limits: 300 ms for the status answer and 600 ms for the result. They are shortened
// before the first Send; the 30 s are only an upper bound for the test's own waiting.
TEST_F(StepMachineTest, SilenceEndsTheCommandAtTheTimeOut) {
    CommandManager::Instance().SetReplyTimeouts(300ms, 600ms);
    auto command = Send();
    ASSERT_TRUE(WaitFor([&] { return command->GetLastStep() == FINISHED; }, 30s));
    EXPECT_TRUE(command->IsFailed());
    EXPECT_EQ(command->GetFailureText(), "no status answer within 300 ms");
    EXPECT_TRUE(CommandManager::Instance().CheckChannelIdle(NET_WRITE, false, ""));

    // The second command does get its status, so the longer limit applies, counted from that
    // answer and not from the request.
    auto waiting = Send();
    ASSERT_TRUE(WaitForSteps(waiting, 3));
    Answer(logic::kStatusAnswer, Status(waiting, 0, "SUCCESS"));
    ASSERT_TRUE(WaitFor([&] { return waiting->GetLastStep() == FINISHED; }, 30s));
    EXPECT_EQ(waiting->GetFailureText(), "no result within 600 ms of the last answer");
}

// Sends a run-time guid nobody has, a text that is not JSON and a result without a run-time guid.
// The valid status queued behind them must still arrive, and the five steps show that none of the
// three touched the waiting command.
TEST_F(StepMachineTest, AnswersForUnknownCommandsAreDropped) {
    auto command = Send();
    ASSERT_TRUE(WaitForSteps(command, 3));
    Answer(logic::kStatusAnswer, R"({"guid":"G","run_time_guid":"nobody"})");
    Answer(logic::kStatusAnswer, "not json");
    Answer(logic::kResultRequest, R"({"guid":"G"})");
    Answer(logic::kStatusAnswer, Status(command, 0, "SUCCESS"));
    ASSERT_TRUE(WaitForSteps(command, 5));
    EXPECT_EQ(command->GetSteps(),
              (Steps{CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, LOGIC_FINISH}));
}

}  // namespace
}  // namespace Quorvane::command
