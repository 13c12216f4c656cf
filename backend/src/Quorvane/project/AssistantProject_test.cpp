#include "Quorvane/project/AssistantProject.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane {
namespace {

class AssistantProjectTest : public ::testing::Test {
protected:
    void SetUp() override { AssistantProject::StartUp(); }
    void TearDown() override { AssistantProject::ShutDown(); }
    static setting::CoreSettingManager& Core() { return setting::CoreSettingManager::Instance(); }
    // Every sensor with exposure settings also has the entries the master
    // group computation looks up.
    static void CompleteSensorTables() {
        scan::ScanParameterManager::Instance().UpdateSettingToParameter(
            job::JobManager::Instance().GetDefaultJob()->GetGuid());
        auto& camera = setting::CoreSettingManager::Instance();
        const auto lock = Core().Lock();
        const auto cameraLock = camera.Lock();
        for (const auto& entry : Core().ExposureSettingTable) {
            Core().CurrentImageSizeTable.emplace(entry.first, std::make_pair(1024, 256));
            Core().SubSamplingTable[entry.first];
            camera.MasterGroupIds.emplace(entry.first, 1);
        }
    }
    static Json::Value Devices() {
        EXPECT_TRUE(AssistantProject::Instance().FlushProject());
        CompleteSensorTables();
        Json::Value value(Json::objectValue);
        EXPECT_TRUE(AssistantProject::Instance().ConvertToJsonValue(value));
        return value["devices"];
    }

    job::testing::ProjectScope scope_;
};

TEST_F(AssistantProjectTest, WithoutEnabledAssistSensorsOnlyTheMasterIsDescribed) {
    const Json::Value devices = Devices();
    EXPECT_TRUE(devices["master"]["group_info"].isObject());
    EXPECT_TRUE(devices["master"]["trigger_info"].isObject());
    EXPECT_TRUE(devices.isMember("assist_sensor"));
    EXPECT_TRUE(devices["assist_sensor"].isArray());
    EXPECT_TRUE(devices["assist_sensor"].empty());
}

TEST_F(AssistantProjectTest, TriggerDistancesAreCountedInQuarterEncoderSteps) {
    struct Case {
        float reverse;
        double resolution;
        std::int32_t unit;
        float delay;
        std::uint64_t reverseCounts;
        std::uint64_t delayValue;
    };
    const Case cases[] = {
        {2.5f, 0.01, 0, 7.9f, 1000, 7},
        {2.5f, 0.0, 1, 2.5f, 10000, 10000},
        {2.5f, -0.01, 1, 1.0f, 0, 0},
    };
    for (const auto& c : cases) {
        {
            const auto lock = Core().Lock();
            Core().UseGlobalMotionCalibration = true;
            Core().GlobalMotionCalibrationSetting.resolution.value = c.resolution;
            Core().TriggerSource.encoder.reverseDistance.value = c.reverse;
            Core().TriggerSource.external.delayUnit = c.unit;
            Core().TriggerSource.external.delay.value = c.delay;
        }
        const Json::Value trigger = Devices()["master"]["trigger_info"];
        EXPECT_EQ(trigger["encoder_trigger_reverse_dist"].asUInt64(), c.reverseCounts) << c.resolution;
        EXPECT_EQ(trigger["external_trigger_delay"].asUInt64(), c.delayValue) << c.resolution;
        EXPECT_EQ(trigger["external_trigger_unit_type"].asInt(), c.unit);
    }
}

TEST_F(AssistantProjectTest, AnAssistSensorCarriesItsGroupsUpToTheFirstMissingOne) {
    // A sensor the job keeps no scan settings for: nothing fills its
    // entries behind the test's back.
    job::JobManager::Instance().GetDefaultJob();
    const std::string id = "22222222";
    {
        const auto lock = Core().Lock();
        Core().DataSourceLayout[id] = {true, 0, 1, 0};
        Core().ExposureSettingTable[id].mode = 1;
        Core().ExposureSettingTable[id].exposure3 = {true, 300};
        Core().ActiveAreaTable[id].flags.first = true;
    }
    const Json::Value devices = Devices();
    ASSERT_EQ(devices["assist_sensor"].size(), 1U);
    const Json::Value& sensor = devices["assist_sensor"][0];
    EXPECT_EQ(sensor["device_id"].asString(), id);
    EXPECT_FALSE(sensor["is_main_sensor"].asBool());
    EXPECT_EQ(sensor["exposure_setting"]["exposure_mode"].asInt(), 1);
    EXPECT_EQ(sensor["exposure_setting"]["exposure_multi"]["exposure3"]["value"].asInt(), 300);
    EXPECT_TRUE(sensor["active_area"]["valid"].asBool());
    EXPECT_FALSE(sensor.isMember("advanced_setting"));
    EXPECT_FALSE(sensor.isMember("point_spacing")) << "after the first missing group";
    for (const char* general : {"scan_model", "trigger_source", "sample_method", "active_device_id"}) {
        EXPECT_TRUE(sensor.isMember(general)) << general;
    }
}

TEST_F(AssistantProjectTest, AJobRemovedSinceTheRefreshGivesNothing) {
    ASSERT_TRUE(AssistantProject::Instance().FlushProject());
    auto& jobs = job::JobManager::Instance();
    ASSERT_TRUE(jobs.RemoveJob(jobs.GetDefaultJob()->GetGuid()));
    Json::Value value(Json::objectValue);
    EXPECT_FALSE(AssistantProject::Instance().ConvertToJsonValue(value));
}

}  // namespace
}  // namespace Quorvane
