#include "Quorvane/project/FrontendProject.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <set>

namespace Quorvane {
namespace {

using tools::testing::MakeTestTool;

std::set<std::string> VekOrderGuids(const Json::Value& value) {
    std::set<std::string> guids;
    for (const auto& entry : value["tools_vek_order"]) {
        guids.insert(entry["run_time_guid"].asString());
    }
    return guids;
}

class FrontendProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProjectRecord::StartUp();
        FrontendProject::StartUp();
    }
    void TearDown() override {
        FrontendProject::ShutDown();
        ProjectRecord::ShutDown();
    }
    static FrontendProject& Image() { return FrontendProject::Instance(); }
    static Json::Value FlushedImage() {
        EXPECT_TRUE(Image().FlushProject());
        Json::Value value(Json::objectValue);
        EXPECT_TRUE(Image().ConvertToJsonValue(value));
        return value;
    }
    // The default job with two tools, the second running after the first.
    static std::shared_ptr<job::Job> JobWithTools() {
        auto job = job::JobManager::Instance().GetDefaultJob();
        EXPECT_TRUE(job->AppendTool(MakeTestTool()));
        EXPECT_TRUE(job->AppendTool(MakeTestTool()));
        job->UpdateToolVekOrder();
        return job;
    }

    job::testing::ProjectScope scope_;
};

TEST_F(FrontendProjectTest, TheImageCarriesEveryPartOfTheProject) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.ProfileDisplay.top_show = true;
        settings.ProfileDisplay.sensors = {{"00000000", 0, 0, true}};
    }
    project::AppProject::Instance().sdk_server_data_port = 20062;
    const auto job = job::JobManager::Instance().GetDefaultJob();
    const Json::Value image = FlushedImage();

    EXPECT_EQ(image["version"].asString(), "");
    EXPECT_TRUE(image["is_save_job"].asBool());
    EXPECT_EQ(image["sdk_server_state"]["data_opt_setting"]["sdk_server_data_port"].asUInt(), 20062U);
    EXPECT_EQ(image["cur_job"]["job"]["guid"], Json::Value(job->GetGuid()));
    EXPECT_TRUE(image["cur_job"]["scan_setting"].isObject());
    EXPECT_EQ(image["jobs"]["job_list"].size(), 1U);
    EXPECT_EQ(image["tools"]["tool_list"].size(), 1U) << "the test tool kind";
    // The image's own display settings, refreshed from the core settings.
    const Json::Value& show = image["profile_show_control"];
    EXPECT_TRUE(show["com_profile_show_control"]["top_show"].asBool());
    ASSERT_EQ(show["all_sensor_profile_show_control"].size(), 1U);
    EXPECT_EQ(show["all_sensor_profile_show_control"][0]["device_id"].asString(), "00000000");
    EXPECT_TRUE(image["project_setting"]["list"].isArray());
    EXPECT_FALSE(image.isMember("tools_vek_order")) << "an empty run sequence";
    EXPECT_TRUE(image.isMember("active_pro_record_index"));
    ASSERT_EQ(image["devices"]["device_list"].size(), 1U);
    EXPECT_TRUE(image["devices"]["device_list"][0]["is_main_sensor"].asBool());

    // Later changes show only after the next refresh.
    project::AppProject::Instance().sdk_server_data_port = 30062;
    Json::Value stale(Json::objectValue);
    ASSERT_TRUE(Image().ConvertToJsonValue(stale));
    EXPECT_EQ(stale["sdk_server_state"]["data_opt_setting"]["sdk_server_data_port"].asUInt(), 20062U);
}

TEST_F(FrontendProjectTest, DevicesListThisSensorAndEveryAssistSensor) {
    SensorLayoutInfoType layout;
    std::get<1>(layout) = "11111111";
    std::get<3>(layout)["22222222"] = {true, 0, 1, 0};
    std::get<3>(layout)["33333333"] = {false, 0, 2, 0};
    Image().SetSensorLayout(layout);
    const Json::Value devices = FlushedImage()["devices"]["device_list"];
    ASSERT_EQ(devices.size(), 3U);
    for (const auto& device : devices) {
        EXPECT_EQ(device["is_main_sensor"].asBool(), device["device_id"].asString() == "11111111");
    }
}

TEST_F(FrontendProjectTest, TheJobUpdateFollowsTheRunSequence) {
    const auto job = JobWithTools();
    const auto removed = job->GetRunSequence().back()->GetRunTimeGuid();
    const auto kept = job->GetRunSequence().front()->GetRunTimeGuid();
    EXPECT_EQ(VekOrderGuids(FlushedImage()), (std::set<std::string>{kept, removed}));

    ASSERT_TRUE(job->RemoveTool(removed));
    job->UpdateToolVekOrder();
    const auto text = Image().MakeJobUpdateInfo();
    ASSERT_TRUE(text);
    Json::Value update;
    ASSERT_TRUE(utility::ParseJsonFileText(*text, update));
    EXPECT_EQ(update["job_info"]["guid"], Json::Value(job->GetGuid()));
    EXPECT_TRUE(update.isMember("interactinve_primitives"));
    EXPECT_TRUE(update.isMember("output_protocol"));
    EXPECT_EQ(VekOrderGuids(update), std::set<std::string>{kept});
}

TEST_F(FrontendProjectTest, AJobRemovedSinceTheRefreshGivesNoImage) {
    const auto job = job::JobManager::Instance().GetDefaultJob();
    ASSERT_TRUE(Image().FlushProject());
    ASSERT_TRUE(job::JobManager::Instance().RemoveJob(job->GetGuid()));
    Json::Value image(Json::objectValue);
    EXPECT_FALSE(Image().ConvertToJsonValue(image));
}

}  // namespace
}  // namespace Quorvane
