/*
 * Walks the visitor through its modules with a command that logs its hooks and a hub that records
 * messages, then compares the route, the hook order, the command's error and the finish
 * notification. The cases cover the combinations of pending flags, a command that needs two core
 * rounds, a visitor with no command or in a foreign module, a dropped visitor, a throwing hook and
 * the finish tag.
 */
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"

#include "Quorvane/modules/BatchTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

using testing::LoggingVekCommand;
using testing::RecordedHubMessage;
using HookLog = LoggingVekCommand::Log;

bool IsFinishNotify(const RecordedHubMessage& message) {
    // The pointer is tested first, since a recorded message without a notify has no name to read.
    return message.notify &&
           message.notify->GetNotifyName() == CommonNotifyName::vek_cmd_logic_and_core_visitor_finish_notify_;
}

// Exactly one finish notification reached the hub.
void ExpectOneFinish(testing::RecordingHub& hub) {
    // The lookups below use a zero timeout and do not wait, so the messages have to be in by the
    // time Settle returns.
    hub.Settle();
    auto first = hub.Next(RecordedHubMessage::Notify, std::chrono::seconds(0));
    ASSERT_TRUE(first && IsFinishNotify(*first));
    EXPECT_FALSE(hub.Next(RecordedHubMessage::Notify, std::chrono::seconds(0))) << "a second notification";
}

// One combination of pending flags, with the modules the visitor should enter in order and the
// hooks the command should log.
struct RoundTripCase {
    const char* what;
    bool logic_pending;
    bool core_pending;
    std::vector<EModuleTyp> route;
    HookLog hooks;
};

// gtest finds this overload through the argument's namespace and prints the label instead of the
// raw bytes of the case.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.what;
}

class LogicAndCoreRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LogicAndCoreRoundTrip, RunsEachPendingStepOnceAndFinishesInTheLogicModule) {
    const auto& c = GetParam();
    testing::RecordingHub hub;
    auto log = std::make_shared<HookLog>();
    // The constructor takes the core flag before the logic flag, the reverse of the struct's
    // order. Both are bool, so a swap would still compile.
    auto command = std::make_shared<LoggingVekCommand>("G", "cmd", log, c.core_pending, c.logic_pending);
    VekCmdLogicAndCoreVisitor visitor(command);

    EXPECT_EQ(testing::WalkVisitor(visitor), c.route);
    EXPECT_EQ(*log, c.hooks);
    EXPECT_FALSE(command->core_work_pending);
    EXPECT_FALSE(command->logic_work_pending);
    EXPECT_EQ(command->error.error_code, 0);
    ExpectOneFinish(hub);
}

// Without core work the trip ends in the first logic pass, hence a route of one module. With core
// work it has three, because core hands back to logic and the trip finishes there.
INSTANTIATE_TEST_SUITE_P(
    Steps, LogicAndCoreRoundTrip,
    ::testing::Values(RoundTripCase{"neither", false, false, {EModuleTyp_Logic}, {}},
                      RoundTripCase{"core only",
                                    false,
                                    true,
                                    {EModuleTyp_Logic, EModuleTyp_Core, EModuleTyp_Logic},
                                    {"cmd:core-pre", "cmd:core-post"}},
                      RoundTripCase{"logic only", true, false, {EModuleTyp_Logic}, {"cmd:logic"}},
                      RoundTripCase{"both",
                                    true,
                                    true,
                                    {EModuleTyp_Logic, EModuleTyp_Core, EModuleTyp_Logic},
                                    {"cmd:logic", "cmd:core-pre", "cmd:core-post"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // gtest allows only letters, digits and underscores in a parameter name, so "core only"
        // becomes "core_only".
        for (auto& ch : name)
            ch = ch == ' ' ? '_' : ch;
        return name;
    });

// Keeps its core step pending through the first round.
class TwoRoundCommand : public LoggingVekCommand {
public:
    using LoggingVekCommand::LoggingVekCommand;
    // The first call leaves core_work_pending set, which sends the visitor from logic to core
    // again; the second call clears it and lets the trip end.
    void FinishCoreVek() override {
        if (++core_rounds_ >= 2) {
            core_work_pending = false;
        }
    }

private:
    int core_rounds_ = 0;
};

TEST(VekCmdLogicAndCoreVisitor, ACommandThatKeepsItsCoreStepGoesRoundAgain) {
    testing::RecordingHub hub;
    auto log = std::make_shared<HookLog>();
    VekCmdLogicAndCoreVisitor visitor(std::make_shared<TwoRoundCommand>("G", "cmd", log, true, false));

    EXPECT_EQ(testing::WalkVisitor(visitor),
              (std::vector<EModuleTyp>{EModuleTyp_Logic, EModuleTyp_Core, EModuleTyp_Logic, EModuleTyp_Core,
                                       EModuleTyp_Logic}));
    // Two core passes with a pre and a post hook each make four entries; the logic flag is false,
    // so no logic hook is logged.
    EXPECT_EQ(log->size(), 4u);
    ExpectOneFinish(hub);
}

TEST(VekCmdLogicAndCoreVisitor, WithoutACommandOrInAnotherModuleItFinishesAtOnce) {
    testing::RecordingHub hub;
    VekCmdLogicAndCoreVisitor empty(nullptr);
    EXPECT_EQ(testing::WalkVisitor(empty), std::vector<EModuleTyp>{EModuleTyp_Logic});
    ExpectOneFinish(hub);

    auto log = std::make_shared<HookLog>();
    // Both flags are set, yet the reconstruction module matches no branch of the visitor, so no
    // hook runs and GetNexVekModule goes straight to Finish.
    VekCmdLogicAndCoreVisitor elsewhere(std::make_shared<LoggingVekCommand>("G", "cmd", log, true, true));
    elsewhere.EntranceModule(EModuleTyp_ReConstruction);
    elsewhere.PreUpdate();
    elsewhere.PostUpdate();
    EXPECT_EQ(elsewhere.GetNexVekModule(), EModuleTyp_None);
    EXPECT_TRUE(log->empty());
    ExpectOneFinish(hub);
}

// The request handler waits for the finish notification: a visitor lost on
// its way, or a command step that throws, still answers it, with the error
// in the command.
TEST(VekCmdLogicAndCoreVisitor, ADroppedVisitorOrAFailingStepStillFinishesWithAnError) {
    testing::RecordingHub hub;
    auto log = std::make_shared<HookLog>();

    auto dropped = std::make_shared<LoggingVekCommand>("G", "dropped", log, true, false);
    VekCmdLogicAndCoreVisitor droppedVisitor(dropped);
    droppedVisitor.OnDropped();
    // The second drop returns at finished_, so the hub must still hold a single notification.
    droppedVisitor.OnDropped();
    EXPECT_NE(dropped->error.error_code, 0);
    ExpectOneFinish(hub);

    auto failing = std::make_shared<LoggingVekCommand>("G", "failing", log, true, true);
    failing->throwing_hooks = {"core-pre"};
    VekCmdLogicAndCoreVisitor failingVisitor(failing);
    std::vector<EModuleTyp> route;
    ASSERT_NO_THROW(route = testing::WalkVisitor(failingVisitor));
    // The failure sets failed_, so the trip ends in core and does not return to logic.
    EXPECT_EQ(route, (std::vector<EModuleTyp>{EModuleTyp_Logic, EModuleTyp_Core}));
    EXPECT_EQ(*log, HookLog{"failing:logic"}) << "no core post step after a failed core pre step";
    EXPECT_NE(failing->error.error_code, 0);
    EXPECT_NE(failing->error.error_msg.find("core-pre broke"), std::string::npos);
    ExpectOneFinish(hub);
}

// A waiter tells its own command's finish from another's by the tag, also
// when the visitor was lost on its way.
TEST(VekCmdLogicAndCoreVisitor, TheFinishNoticeCarriesTheTagItWasGiven) {
    // Covers both ways into Finish: through OnDropped and through GetNexVekModule.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "walked");
        testing::RecordingHub hub;
        auto log = std::make_shared<HookLog>();
        VekCmdLogicAndCoreVisitor visitor(std::make_shared<LoggingVekCommand>("G", "cmd", log, true, true));
        visitor.SetFinishTag("WAITER-1");
        if (dropped) {
            visitor.OnDropped();
        } else {
            testing::WalkVisitor(visitor);
        }
        hub.Settle();
        auto message = hub.Next(RecordedHubMessage::Notify, std::chrono::seconds(0));
        ASSERT_TRUE(message && IsFinishNotify(*message));
        // The tag belongs to the derived type, so the base pointer is cast; a notification that
        // merely shared the name would give null here.
        const auto* finished = dynamic_cast<const VekCmdFinishedNotify*>(message->notify.get());
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(finished->finish_tag, "WAITER-1");
    }
}

}  // namespace
}  // namespace Quorvane
