#include "Quorvane/route/control/ControlAnswerCollector.h"

#include "Quorvane/route/control/AssistControlBase.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::FakePeers;

TEST(ControlAnswerCollector, CountsOnlyTheFirstAnswerOfEachAwaitedPeerOfItsRound) {
    // "C" is disabled: it never runs, so it is not awaited.
    const auto layout = testing::SensorLayout(true, "MAIN", {"A", "B"}, {"C"});
    testing::SyncModules modules(layout, true);
    testing::RouteTestHub hub;
    ControlAnswerCollector answers;
    answers.Begin("ROUND-1", layout, true, true);
    answers.Send(R"({"guid":"SETTING-CMD","run_time_guid":"ROUND-1"})");
    EXPECT_EQ(answers.Silent(), "the master, assist sensor A, assist sensor B");

    struct Case {
        const char* what;
        std::string text;
        bool counts;
    };
    const Case cases[] = {
        {"not JSON", "{\"guid\":", false},
        {"an array", "[1,2]", false},
        {"another round", FakePeers::AnswerText("A", "ROUND-0", ""), false},
        {"a sensor outside the layout", FakePeers::AnswerText("Z", "ROUND-1", ""), false},
        {"a disabled sensor", FakePeers::AnswerText("C", "ROUND-1", ""), false},
        {"a correlation GUID that is no text",
         R"({"guid":"400C46D4-3876-4A1F-B532-A485BD47C60C",)"
         R"("feed_back_cmd_run_time_guid":5})",
         false},
        {"assist A", FakePeers::AnswerText("A", "ROUND-1", R"({"y_offset":1.5})"), true},
        {"assist A again", FakePeers::AnswerText("A", "ROUND-1", ""), false},
        {"the master naming a command the round did not send: the command is not looked at",
         FakePeers::AnswerText("", "ROUND-1", R"({"master_time_stamp":-4})", "OTHER-CMD"), true},
        {"the master again",
         FakePeers::AnswerText("", "ROUND-1", R"({"master_time_stamp":9})", "SETTING-CMD"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = answers.TakeText(c.text);
        EXPECT_EQ(answer.has_value(), c.counts);
        if (answer && answer->from == ControlAnswer::From::Assist) {
            EXPECT_EQ(answer->extension["y_offset"].asDouble(), 1.5);
        }
        if (answer && answer->from == ControlAnswer::From::Master) {
            EXPECT_FALSE(answer->master_time_stamp.has_value());
        }
    }
    EXPECT_FALSE(answers.Complete());
    EXPECT_EQ(answers.Silent(), "assist sensor B");
    ASSERT_TRUE(answers.TakeText(FakePeers::AnswerText("B", "ROUND-1", "not json")));
    EXPECT_TRUE(answers.Complete());

    // A new round: the earlier answers no longer count.
    answers.Begin("ROUND-2", layout, false, true);
    answers.Send(
        R"([{"guid":"FIRST-CMD","run_time_guid":"ROUND-2"},{"guid":"SECOND-CMD","run_time_guid":"ROUND-2"}])");
    EXPECT_FALSE(answers.TakeText(FakePeers::AnswerText("", "ROUND-1", "", "SETTING-CMD")));
    const auto master =
        answers.TakeText(FakePeers::AnswerText("", "ROUND-2", R"({"master_time_stamp":77})", "SECOND-CMD"));
    ASSERT_TRUE(master);
    EXPECT_EQ(master->master_time_stamp, 77u);
    EXPECT_TRUE(answers.Complete());
}

TEST(ControlAnswerCollector, WhereLaterAnswersReplaceEarlierOnesARepeatedAssistAnswerIsHandedOutAgain) {
    const auto layout = testing::SensorLayout(true, "MAIN", {"A", "B"});
    testing::SyncModules modules(layout, false);
    ControlAnswerCollector answers(ControlAnswerCollector::Repeats::ReplaceEarlier);
    answers.Begin("ROUND-1", layout, true, false);
    const auto first = answers.TakeText(FakePeers::AnswerText("A", "ROUND-1", R"({"y_offset":1.0})"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->repeated);
    const auto second = answers.TakeText(FakePeers::AnswerText("A", "ROUND-1", R"({"y_offset":2.0})"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->repeated);
    EXPECT_EQ(second->extension["y_offset"].asDouble(), 2.0);
    // The second answer of A does not stand in for B's.
    EXPECT_FALSE(answers.Complete());
    EXPECT_EQ(answers.Silent(), "assist sensor B");
    EXPECT_FALSE(answers.TakeText(FakePeers::AnswerText("A", "ROUND-0", "")));
    EXPECT_FALSE(answers.TakeText(FakePeers::AnswerText("Z", "ROUND-1", "")));
    ASSERT_TRUE(answers.TakeText(FakePeers::AnswerText("B", "ROUND-1", "")));
    EXPECT_TRUE(answers.Complete());
}

TEST(ControlAnswerCollector, ALayoutWithoutAMasterAwaitsOnlyItsAssistSensors) {
    const auto layout = testing::SensorLayout(true, "MAIN", {"A"});
    testing::SyncModules modules(layout, false);
    ControlAnswerCollector answers;
    answers.Begin("ROUND-1", layout, true, true);
    EXPECT_EQ(answers.Silent(), "assist sensor A");
    EXPECT_FALSE(answers.TakeText(FakePeers::AnswerText("", "ROUND-1", "")));
    EXPECT_TRUE(answers.TakeText(FakePeers::AnswerText("A", "ROUND-1", "")));
    EXPECT_TRUE(answers.Complete());
}

// An answer's error record is not looked at: an assist answering with one
// has answered like any other.
TEST(ControlAnswerCollector, AnAnswerWithAnErrorRecordCountsAsAnyAnswer) {
    const auto layout = testing::SensorLayout(true, "MAIN", {"A", "B"});
    testing::SyncModules modules(layout, false);
    ControlAnswerCollector answers;
    answers.Begin("ROUND-1", layout, true, false);
    Json::Value withError;
    ASSERT_TRUE(utility::ParseJsonText(FakePeers::AnswerText("A", "ROUND-1", ""), withError));
    withError["error"]["error_level"] = 2;
    withError["error"]["error_code"] = -1;
    withError["error"]["error_msg"] = "the forwarded frame rate -5 is out of range";
    const auto counted = answers.TakeText(utility::JsonToStdString(withError));
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->device_id, "A");
    EXPECT_EQ(answers.Silent(), "assist sensor B");
    EXPECT_TRUE(answers.TakeText(AssistControlBase::AnswerText("B", "CMD", "ROUND-1", "")));
    EXPECT_TRUE(answers.Complete());
}

}  // namespace
}  // namespace Quorvane::route
