/*
 * Checks the sender stamp in both directions: StampMainSensorId on objects, arrays and text that
 * is neither, and MainSensorIdOf on well-formed and malformed ids. Most cases stamp a text, parse
 * the result again and read the id back, so the two functions are tested against each other.
 */
#include "Quorvane/command/MainSensorStamp.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

Json::Value ParsedStamp(const std::string& text, const std::string& id) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(StampMainSensorId(text, id), value)) << text;
    return value;
}

TEST(MainSensorStamp, ACommandCarriesTheSendersIdAndKeepsItsKeys) {
    const Json::Value stamped = ParsedStamp(
        R"({"guid":"CF59481C-CC9B-4799-B36C-31C27346CF1E","run_time_guid":"R-1","group":1})", "MAIN");
    EXPECT_EQ(MainSensorIdOf(stamped), "MAIN");
    EXPECT_EQ(stamped["guid"].asString(), "CF59481C-CC9B-4799-B36C-31C27346CF1E");
    EXPECT_EQ(stamped["run_time_guid"].asString(), "R-1");
    EXPECT_EQ(stamped["group"].asInt(), 1);
}

// Whoever sends the text is named, whatever the text said before.
TEST(MainSensorStamp, AnIdAlreadyThereIsReplacedBySendersOwn) {
    EXPECT_EQ(MainSensorIdOf(ParsedStamp(R"({"guid":"G","main_sensor_id":"OTHER"})", "MAIN")), "MAIN");
    // The old value is a number here, so replacement must not depend on its type.
    EXPECT_EQ(MainSensorIdOf(ParsedStamp(R"({"guid":"G","main_sensor_id":7})", "MAIN")), "MAIN");
}

TEST(MainSensorStamp, EveryCommandOfAnArrayIsStampedAndOtherElementsStayAsTheyAre) {
    const Json::Value stamped = ParsedStamp(R"([{"guid":"A"},3,{"guid":"B"},[{"guid":"C"}]])", "MAIN");
    ASSERT_TRUE(stamped.isArray());
    // ASSERT rather than EXPECT, because the lines below index into the array.
    ASSERT_EQ(stamped.size(), 4u);
    EXPECT_EQ(MainSensorIdOf(stamped[0]), "MAIN");
    EXPECT_EQ(stamped[1].asInt(), 3);
    EXPECT_EQ(MainSensorIdOf(stamped[2]), "MAIN");
    EXPECT_EQ(MainSensorIdOf(stamped[3][0]), "") << "only the array's own commands are published ones";
}

TEST(MainSensorStamp, TextThatIsNoCommandGoesOutAsItIs) {
    // Compared with the exact input, so the text must not even be reformatted on its way through.
    for (const std::string text : {"[1, 2", "", "\"guid\"", "42", "null"}) {
        EXPECT_EQ(StampMainSensorId(text, "MAIN"), text) << text;
    }
}

TEST(MainSensorStamp, OnlyAStringNamesTheSender) {
    const struct {
        const char* text;
        const char* sender;
    } cases[] = {
        {R"({"guid":"G","main_sensor_id":"MAIN"})", "MAIN"}, {R"({"guid":"G"})", ""},
        {R"({"guid":"G","main_sensor_id":null})", ""},       {R"({"guid":"G","main_sensor_id":12})", ""},
        {R"({"guid":"G","main_sensor_id":["MAIN"]})", ""},   {R"(["MAIN"])", ""},
    };
    for (const auto& c : cases) {
        Json::Value value;
        // Has to stop the test: a value left null by a failed parse would also yield an empty
        // sender and so pass most of the cases below.
        ASSERT_TRUE(utility::ParseJsonText(c.text, value)) << c.text;
        EXPECT_EQ(MainSensorIdOf(value), c.sender) << c.text;
    }
}

}  // namespace
}  // namespace Quorvane::command
