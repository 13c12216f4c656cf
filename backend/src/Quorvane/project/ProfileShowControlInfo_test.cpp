/*
 * Exercises the snapshot of profile display switches and sensors against live core settings. Test
 * data goes into the settings through Display(), FlushProfileShowControlInfo copies it into the
 * snapshot, and the JSON written from the snapshot is then inspected. The last test runs without
 * the fixture, so that no core settings exist when it flushes.
 */
#include "Quorvane/project/ProfileShowControlInfo.h"

#include "Quorvane/parameter/CoreSettingManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane;

class ProfileShowControlInfoTest : public ::testing::Test {
protected:
    void SetUp() override { setting::CoreSettingManager::StartUp(); }
    void TearDown() override { setting::CoreSettingManager::ShutDown(); }
    // A reference into the running settings, so an assignment here is what the next flush reads.
    setting::ProfileDisplaySetting& Display() {
        return setting::CoreSettingManager::Instance().ProfileDisplay;
    }
};

TEST_F(ProfileShowControlInfoTest, FreshInfoHasSixFalseSwitchesAndNoSensors) {
    ProfileShowControlInfo info;
    Json::Value value;
    ASSERT_TRUE(info.ConvertToJsonValue(value));
    const Json::Value& combined = value["com_profile_show_control"];
    EXPECT_EQ(combined.size(), 6u);
    for (const auto& key : combined.getMemberNames())
        EXPECT_FALSE(combined[key].asBool()) << key;
    // isMember has to come first: operator[] on a non-const Json::Value adds a missing key as
    // null, which would make the null check below pass by itself.
    EXPECT_TRUE(value.isMember("all_sensor_profile_show_control"));
    EXPECT_TRUE(value["all_sensor_profile_show_control"].isNull());
}

TEST_F(ProfileShowControlInfoTest, FlushCopiesTheDisplaySettingsAndTheLastEntryOfAnIdWins) {
    Display().top_and_bottom_show = true;
    Display().bottom_enable = true;
    // A appears twice: its first entry (row 0, column 1, hidden) must give way to the later one
    // (row 2, column 3, shown), leaving two sensors.
    Display().sensors = {{"A", 0, 1, false}, {"B", 1, 0, true}, {"A", 2, 3, true}};
    ProfileShowControlInfo info;
    ASSERT_TRUE(info.FlushProfileShowControlInfo());
    Json::Value value;
    ASSERT_TRUE(info.ConvertToJsonValue(value));
    EXPECT_TRUE(value["com_profile_show_control"]["top_and_bottom_show"].asBool());
    EXPECT_TRUE(value["com_profile_show_control"]["bottom_enable"].asBool());
    EXPECT_FALSE(value["com_profile_show_control"]["top_show"].asBool());
    const Json::Value& sensors = value["all_sensor_profile_show_control"];
    ASSERT_EQ(sensors.size(), 2u);
    for (const auto& entry : sensors) {
        const Json::Value& sensor = entry["info"];
        EXPECT_EQ(entry["device_id"], sensor["device_id"]);
        if (sensor["device_id"].asString() == "A") {
            EXPECT_EQ(sensor["row_index"].asUInt(), 2u);
            EXPECT_EQ(sensor["col_index"].asUInt(), 3u);
            EXPECT_TRUE(sensor["show_"].asBool());
        }
    }

    Display().sensors = {{"B", 1, 0, true}};  // A left the layout
    info.FlushProfileShowControlInfo();
    EXPECT_EQ(info.Sensors().count("A"), 0u);
    // The value still holds A and B from the first flush; with A no longer kept, reading it back
    // is refused.
    EXPECT_FALSE(info.ConvertFromJsonValue(value));
}

TEST(ProfileShowControlInfo, FlushWithoutCoreSettingsThrowsAndKeepsTheSnapshot) {
    ProfileShowControlInfo info;
    EXPECT_THROW(info.FlushProfileShowControlInfo(), std::logic_error);
    EXPECT_FALSE(info.Combined()->top_show_);
}

}  // namespace
