/*
 * Checks the JSON form of the command envelope and the life of a request command. The envelope
 * tests write one object and read several, among them input with wrong types and input that is no
 * object. The request command tests follow the step trace from CREATED to FINISHED, with the
 * finish callback called in between, and then compare the texts of the steps.
 */
#include "command/Command.h"
#include "command/CommandTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;

TEST(DesktopCommandEnvelope, WritesItsFiveKeysAndNoError) {
    cmd::Command envelope("GUID-A", 7, "Name", "Description");
    envelope.SetRunTimeGuid("rtg");
    Json::Value value;
    ASSERT_TRUE(envelope.ConvertToJsonValue(value));
    // jsoncpp returns member names in sorted order, so the expected list is alphabetical.
    // Comparing the whole list also proves that an envelope without an error writes no "error_msg"
    // key.
    EXPECT_EQ(value.getMemberNames(),
              (std::vector<std::string>{"description", "group", "guid", "name", "run_time_guid"}));
    EXPECT_EQ(value["group"].asInt(), 7);
    EXPECT_EQ(value["guid"].asString(), "GUID-A");
    EXPECT_EQ(value["run_time_guid"].asString(), "rtg");
}

TEST(DesktopCommandEnvelope, ReadsTheErrorRecordFromErrorMsg) {
    struct Case {
        const char* name;
        Json::Value input;
        bool result;
        int level;
        std::string text;
    };
    Json::Value full;
    full["group"] = 3;
    full["guid"] = "G";
    full["error_msg"]["error_level"] = 2;
    full["error_msg"]["error_code"] = -5;
    full["error_msg"]["error_msg"] = "broken";
    // Absent keys are no failure: the read still returns true, and the error record stays at level
    // 0 with an empty text.
    Json::Value none;
    none["guid"] = "G";
    Json::Value wrongTypes;
    wrongTypes["group"] = "three";
    wrongTypes["guid"] = 12;
    for (const Case& c : {Case{"full", full, true, 2, "broken"}, Case{"no record", none, true, 0, ""},
                          Case{"wrong types", wrongTypes, true, 0, ""},
                          Case{"not an object", Json::Value(5), false, 0, ""}}) {
        cmd::Command envelope("OLD", 1, "n", "d");
        EXPECT_EQ(envelope.ConvertFromJsonValue(c.input), c.result) << c.name;
        EXPECT_EQ(envelope.GetError().error_level, c.level) << c.name;
        EXPECT_EQ(envelope.GetError().error_msg, c.text) << c.name;
    }
    // The table above looks only at the error record. This second read shows that members of the
    // wrong type leave the envelope's earlier values in place.
    cmd::Command envelope("OLD", 1, "n", "d");
    envelope.ConvertFromJsonValue(wrongTypes);
    EXPECT_EQ(envelope.GetGuid(), "OLD") << "a number is no GUID";
    EXPECT_EQ(envelope.GetGroup(), 1);
}

TEST(DesktopVekCommand, StartsWithTraceZeroAndKeepsItsStepsInOrder) {
    testing::TestRequestCommand command("G");
    // The trace is never empty: CREATED is there before any step is appended.
    EXPECT_EQ(command.GetSteps(), std::vector<CommandState>{CREATED});
    EXPECT_TRUE(command.GetResultInfo().send_status);
    EXPECT_TRUE(command.IsNeedRunLogic());
    EXPECT_FALSE(command.IsNeedUpdateUI());
    EXPECT_FALSE(command.HasFinishCallback());
    command.AppendStep(LOGIC_FINISH);
    command.AppendStep(NET_REQUEST);
    EXPECT_EQ(command.GetLastStep(), NET_REQUEST);
    EXPECT_TRUE(command.HasStep(LOGIC_FINISH));
    EXPECT_FALSE(command.HasStep(FINISHED));

    std::vector<VekCommand::ResultInfo> seen;
    command.SetFinishCallback([&seen](VekCommand::ResultInfo info) { seen.push_back(info); });
    command.CallFinishCallback();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].steps, (std::vector<CommandState>{CREATED, LOGIC_FINISH, NET_REQUEST}));

    EXPECT_TRUE(command.EndAsFailed("why"));
    // The refused second call must also leave the first text in place, which the next check
    // confirms.
    EXPECT_FALSE(command.EndAsFailed("again")) << "a finished command ends once";
    EXPECT_EQ(command.GetFailureText(), "why");
    EXPECT_FALSE(command.IsNeedRunLogic());
    EXPECT_EQ(command.GetLastStep(), FINISHED);
}

TEST(DesktopVekCommand, StepTextsOfTheTrafficLog) {
    struct Case {
        CommandState state;
        const char* text;
    };
    for (const Case& c :
         {Case{CREATED, "CREATED"}, Case{NET_REQUEST, "NET_REQUEST"},
          Case{NET_STATUS_REPLY, "NET_STATUS_REPLY"}, Case{NET_RESULT_REPLY, "NET_RESULT_REPLY"},
          Case{NET_SUB, "NET_SUB"}, Case{NET_SUB_PACK, ""}, Case{LOGIC_FINISH, "LOGIC_FINISH"},
          Case{static_cast<CommandState>(7), ""}, Case{FINISHED, "FINISHED"}}) {
        // EXPECT_STREQ tells a null pointer from "", so states without a text must return an empty
        // string.
        EXPECT_STREQ(CommandStateText(c.state), c.text) << int(c.state);
    }
}

}  // namespace
}  // namespace Quorvane::command
