#include "Quorvane/route/job_system/ExportJobControl.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/control/JobOperations.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

// A sensor system as the settings describe it: this device, the main sensor
// of its layout, its assist sensors.
struct SystemLayout {
    std::string device;
    std::string main;
    std::vector<std::string> assists;
};

// The project of a main sensor; the layout of the settings can be changed
// between export and import, as on another sensor system.
class ExportJobControlTest : public ::testing::Test {
protected:
    ExportJobControlTest() {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    ~ExportJobControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    // The settings of the layout, and a fresh current job made on it (its
    // scan settings hold a group per sensor of the layout).
    static std::string UseLayout(const SystemLayout& system) {
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = system.device;
            settings.sensor_layout_.main_sensor_id = system.main;
            settings.sensor_layout_.assist_sensors.clear();
            for (const std::string& id : system.assists) {
                settings.sensor_layout_.assist_sensors[id].enable = true;
            }
        }
        {
            auto& core = setting::CoreSettingManager::Instance();
            auto lock = core.Lock();
            core.MainEntry.device_id = system.device;
            core.MainEntry.enabled = true;
            core.DataSourceLayout.clear();
            for (const std::string& id : system.assists) {
                core.DataSourceLayout[id].enabled = true;
            }
        }
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job->SetShowNameIdentify("Line of " + system.device);
        const auto [added, index] = job::JobManager::Instance().AppendJob(job);
        EXPECT_TRUE(added);
        job::JobManager::Instance().SetDefaultJobIndex(index);
        return job->GetGuid();
    }
    static std::string Request(const std::string& runTimeGuid = "REQ-1") {
        return utility::JsonToStdString(
            testing::DesktopRequest("D7EAB4C6-5448-4F5B-991A-43A4362BE01A", 32, "ExportJobCmd", runTimeGuid));
    }
    // The reply to an export request on the running layout.
    Json::Value Export() {
        ControlDriver driver(hub_, testing::SensorLayout(true, "MAIN", {}), peers_);
        driver.Handle<ExportJobToGlobalVekVisitor>(
            [](ExportJobToGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        driver.Handle<SendExportJobVekResultToFrontend>([](SendExportJobVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
        });
        driver.Request(Request());
        EXPECT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        return driver.Replies().empty() ? Json::Value() : driver.Replies()[0];
    }
    static Json::Value JobFileOf(const Json::Value& reply) {
        Json::Value file;
        EXPECT_TRUE(utility::ParseJsonText(reply["job_string"].asString(), file)) << reply;
        return file;
    }
    static std::vector<std::string> GroupIds(const Json::Value& file) {
        std::vector<std::string> ids;
        for (const auto& entry : file["independent_scan_setting"]["sensor_group"]["sensors"]) {
            ids.push_back(entry["device_id"].asString());
        }
        return ids;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::ProjectScope project_;
    FakePeers peers_;
};

TEST_F(ExportJobControlTest, TheReplyCarriesTheCurrentJobAsAJobFileOfThisSensor) {
    struct Case {
        const char* what;
        SystemLayout layout;
        std::vector<std::string> listed_assists;
    };
    const Case cases[] = {
        {"a stand-alone sensor", {"M1", "M1", {}}, {}},
        {"a main sensor with assists", {"M1", "M1", {"A2", "A1"}}, {"A1", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string guid = UseLayout(c.layout);
        // The job's own set, told apart by a protocol's name.
        auto& protocols = outpro::ProtocolManager::Instance();
        protocols.SetCurrentKey(guid);
        protocols.InitProtocols();
        protocols.GetProtocol(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog)->protocol_name =
            "line";
        Json::Value set(Json::arrayValue);
        ASSERT_TRUE(protocols.ExportProtoclos(guid, set));
        const Json::Value reply = Export();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["group"].asInt(), 5);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        const Json::Value file = JobFileOf(reply);
        EXPECT_EQ(file["job_version"]["version"].asString(), GetVersion());
        EXPECT_EQ(file["job_version"]["ser_num"].asString(), APPSettingManager::Instance().device_ser_num_);
        EXPECT_EQ(file["job_version"]["main_sensor_id"].asString(), "M1");
        EXPECT_EQ(file["job_version"].isMember("assist_sensor"), !c.listed_assists.empty());
        std::vector<std::string> listed;
        for (const auto& entry : file["job_version"]["assist_sensor"]) {
            listed.push_back(entry["sensor_id"].asString());
        }
        EXPECT_EQ(listed, c.listed_assists);
        EXPECT_EQ(file["independent_job"]["guid"].asString(), guid);
        EXPECT_EQ(utility::JsonToStdString(file["out_protocol"]), utility::JsonToStdString(set));
        const auto groups = GroupIds(file);
        EXPECT_NE(std::find(groups.begin(), groups.end(), "M1"), groups.end());
    }
}

TEST_F(ExportJobControlTest, AJobExportedOnOneSystemImportsOnAnotherWithItsIdsRewritten) {
    struct Case {
        const char* what;
        SystemLayout target;
        std::vector<std::string> groups_after;  // the exported groups A1, A2, M1 after rewriting
        bool imported;
    };
    const Case cases[] = {
        {"the same system", {"M1", "M1", {"A1", "A2"}}, {"A1", "A2", "M1"}, true},
        {"another system", {"M9", "M9", {"B1", "B2"}}, {"B1", "B2", "M9"}, true},
        {"main and first assist swapped", {"A1", "A1", {"M1", "A2"}}, {"M1", "A2", "A1"}, true},
        {"a sensor without an id", {"", "", {"B1", "B2"}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout({"M1", "M1", {"A1", "A2"}});
        const std::string text = Export()["job_string"].asString();
        const Json::Value exported = JobFileOf(Export());
        ASSERT_EQ(GroupIds(exported), (std::vector<std::string>{"A1", "A2", "M1"}));

        const std::string current = UseLayout(c.target);
        const std::size_t jobsBefore = job::JobManager::Instance().GetJobs().size();
        ImportingSensor sensor = SendExportJobVekResultToFrontend::ReadSensor();
        const std::string failure = JobOperations(sensor).Import(text, "Imported");
        EXPECT_EQ(failure.empty(), c.imported) << failure;
        if (!c.imported) {
            EXPECT_EQ(job::JobManager::Instance().GetJobs().size(), jobsBefore);
            EXPECT_EQ(job::JobManager::Instance().GetDefaultJob()->GetGuid(), current);
            continue;
        }
        Json::Value rewritten = exported;
        ASSERT_TRUE(JobFileImport::CrossDeviceImportManager(rewritten, sensor));
        EXPECT_EQ(GroupIds(rewritten), c.groups_after);
        // The show name holds the exporting device's id inside a longer text.
        EXPECT_EQ(rewritten["independent_job"]["show_name_identify"].asString(), "Line of M1");
        const auto imported = job::JobManager::Instance().GetDefaultJob();
        EXPECT_EQ(imported->GetShowNameIdentify(), "Imported");
    }
}

}  // namespace
}  // namespace Quorvane::route
