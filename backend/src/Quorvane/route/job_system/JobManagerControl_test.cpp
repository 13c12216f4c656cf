#include "Quorvane/route/job_system/JobManagerControl.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectJobCommandStore.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;

// Three jobs on the real job store (the first current), the command factory
// and the application settings of a main sensor with a master.
class JobManagerControlTest : public ::testing::Test {
protected:
    explicit JobManagerControlTest(std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(true, "MAIN", assists)) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::JobCommandStoreAccess::Set(std::make_shared<command::ProjectJobCommandStore>());
        APPSettingManager::StartUp();
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "MAIN";
            settings.sensor_layout_.master_existed = true;
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        outpro::ProtocolManager::StartUp();
        for (int n = 0; n < 3; ++n) {
            auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
            job->SetName("Job " + std::to_string(n));
            Jobs().AppendJob(job);
            guids_.push_back(job->GetGuid());
        }
        Jobs().SetDefaultJobIndex(1);
        RegisterRunTimeControls();
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
    }
    ~JobManagerControlTest() override {
        UnregisterRunTimeControls();
        outpro::ProtocolManager::ShutDown();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
        command::JobCommandStoreAccess::Clear();
        RecordPlayBackStateManager::ShutDown();
    }

    static job::JobManager& Jobs() { return job::JobManager::Instance(); }
    static std::shared_ptr<job::Job> Current() { return Jobs().GetDefaultJob(); }

    static std::string Request(std::int32_t jobType, const std::string& jobInfo,
                               const std::string& importName = "", const std::string& runTimeGuid = "REQ-1") {
        Json::Value request =
            testing::DesktopRequest("3CF8395E-4AB1-4F94-9BE0-751A82AE61E1", 30, "JobManageCmd", runTimeGuid);
        request["job_type"] = jobType;
        request["job_info"] = jobInfo;
        request["import_name"] = importName;
        return utility::JsonToStdString(request);
    }
    // A move as the desktop program sends it: the new index beside empty texts.
    static std::string MoveRequest(const Json::Value& jobIndex) {
        Json::Value request;
        utility::ParseJsonText(Request(6, ""), request);
        request["job_index"] = jobIndex;
        return utility::JsonToStdString(request);
    }
    // A job file as this sensor exports it.
    std::string Export(const std::string& guid) {
        Json::Value exported;
        exported["job_version"]["version"] = GetVersion();
        exported["job_version"]["ser_num"] = APPSettingManager::Instance().device_ser_num_;
        exported["job_version"]["main_sensor_id"] = "MAIN";
        exported["out_protocol"] = Json::Value(Json::arrayValue);
        outpro::ProtocolManager::Instance().ExportProtoclos(guid, exported["out_protocol"]);
        Jobs().GetJobByGuid(guid)->ConvertToJsonValue(exported["independent_job"]);
        scan::ScanParameterManager::Instance().ConvertSettingParameterToJson(
            guid, exported["independent_scan_setting"]);
        return utility::JsonToStdString(exported);
    }

    // The module synchronisation reports as it does on a sensor with or
    // without assist sensors; the other sensors' data is kept as handed in.
    void FakeModules(ControlDriver& driver) {
        driver.Handle<JobManagerToGlobalVekVisitor>([](JobManagerToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
        });
        driver.Handle<SendJobCmdManagerStateVekResultToFrontend>(
            [](SendJobCmdManagerStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        driver.Handle<SyncJobInfoToAllModulesVekVisitor>(
            [&driver](SyncJobInfoToAllModulesVekVisitor& visitor) {
                if (visitor.has_assist_sensors) {
                    driver.Deliver(std::make_shared<MultiSensorNeedAdjustFpsNotify>(640, 12.2));
                } else {
                    driver.Deliver(std::make_shared<IStateNotify>(
                        CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
                }
            });
        driver.Handle<GenAssistAndMasterInfoVisitor>([this, &driver](GenAssistAndMasterInfoVisitor&) {
            if (generated_text_) {
                driver.Deliver(std::make_shared<GenAssistAndMasterInfoFinishedNotify>(*generated_text_));
            } else {
                driver.Deliver(std::make_shared<IStateNotify>(
                    CommonNotifyName::gen_assist_and_master_info_finished_notify_));
            }
        });
        driver.Handle<SyncAllAssistCurInfoVekVisitor>(
            [this, &driver](SyncAllAssistCurInfoVekVisitor& visitor) {
                stored_y_offsets_ = visitor.y_offsets;
                driver.Deliver(std::make_shared<IStateNotify>(
                    CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
            });
    }
    static int StopsOfScanning(const ControlDriver& driver) {
        return static_cast<int>(std::count_if(
            driver.Walk().begin(), driver.Walk().end(),
            [](const std::string& name) { return name.find("ControlStopScanVisitor") != std::string::npos; }));
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope jobs_;
    SensorLayoutInfoType layout_;
    std::vector<std::string> guids_;
    FakePeers peers_;
    std::unordered_map<std::string, double> stored_y_offsets_;
    // What the generator of the assists' settings reports; a bare notice when none.
    std::optional<std::string> generated_text_ = R"({"project":1})";
};

TEST_F(JobManagerControlTest, EachOperationRunsOnTheJobStoreAndEachRequestIsAnsweredOnce) {
    struct Case {
        const char* what;
        std::function<std::string()> request;
        std::function<void()> check;
        const char* error;  // the reply's message; null on success
        bool stopsScanning;
    };
    const std::string exported = Export(guids_[2]);
    const auto indexBefore = Jobs().GetJobIndex(guids_[1]).second;
    const Case cases[] = {
        {"create", [] { return Request(0, "Line A"); },
         [&] {
             EXPECT_EQ(Current()->GetShowNameIdentify(), "Line A");
             EXPECT_EQ(Jobs().GetJobs().size(), 4u);
         },
         nullptr, true},
        {"switch", [&] { return Request(1, guids_[1]); }, [&] { EXPECT_EQ(Current()->GetGuid(), guids_[1]); },
         nullptr, true},
        {"rename", [] { return Request(5, "Renamed"); },
         [&] { EXPECT_EQ(Current()->GetShowNameIdentify(), "Renamed"); }, nullptr, false},
        // Type 6 is no operation of the job control: it stops scanning and
        // fails like any other unknown type, the current job as it was.
        {"a move to a free index", [] { return MoveRequest(40); },
         [&] {
             EXPECT_EQ(Current()->GetGuid(), guids_[1]);
             EXPECT_EQ(Jobs().GetJobIndex(guids_[1]).second, indexBefore);
         },
         "Job operation failure!", true},
        {"a move to a taken index", [] { return MoveRequest(3); },
         [&] { EXPECT_EQ(Jobs().GetJobIndex(guids_[1]).second, indexBefore); }, "Job operation failure!",
         true},
        {"a move to no index", [] { return MoveRequest(-1); },
         [&] { EXPECT_EQ(Jobs().GetJobIndex(guids_[1]).second, indexBefore); }, "Job operation failure!",
         true},
        {"delete the current job", [&] { return Request(2, guids_[1]); },
         [&] {
             EXPECT_FALSE(Jobs().GetJobByGuid(guids_[1]));
             EXPECT_EQ(Current()->GetShowNameIdentify(), "Line A") << "the job with the highest index";
         },
         nullptr, true},
        {"import", [&] { return Request(4, exported, "Imported"); },
         [&] {
             EXPECT_EQ(Current()->GetShowNameIdentify(), "Imported");
             EXPECT_NE(Current()->GetGuid(), guids_[2]);
         },
         nullptr, true},
        {"an unknown operation", [] { return Request(3, "x"); }, [] {}, "Job operation failure!", true},
        {"an operation without its argument", [] { return Request(0, ""); }, [] {}, "Job operation failure!",
         true},
        {"a switch to an unknown job", [] { return Request(1, "NO-SUCH-JOB"); }, [] {},
         "Job operation failure!", true},
        {"an import that is no export", [] { return Request(4, "{}", "X"); }, [] {}, "Job operation failure!",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDriver driver(hub_, layout_, peers_);
        FakeModules(driver);
        driver.Request(c.request());
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        EXPECT_EQ(reply["error"]["error_msg"].asString(), c.error != nullptr ? c.error : "") << reply;
        EXPECT_EQ(reply["error"]["error_level"].asInt(), c.error != nullptr ? 3 : 0);
        EXPECT_TRUE(reply.isMember("project_info"));
        EXPECT_EQ(StopsOfScanning(driver), c.stopsScanning ? 1 : 0);
        EXPECT_EQ(driver.OpenBatches(), 0);
        EXPECT_TRUE(peers_.Published().empty()) << "a sensor without assist sensors sends nothing";
        c.check();
    }
}

TEST_F(JobManagerControlTest, ARequestWithoutItsOperationIsRefused) {
    Json::Value request;
    utility::ParseJsonText(Request(0, "Line B"), request);
    request.removeMember("job_type");
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    driver.Request(utility::JsonToStdString(request));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(Jobs().GetJobs().size(), 3u);
}

TEST_F(JobManagerControlTest, TheOperationAndTheModulesFollowingItAreWaitedForWithoutATimeOut) {
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    std::shared_ptr<JobManagerToGlobalVekVisitor> operation;
    driver.Handle<JobManagerToGlobalVekVisitor>([&](JobManagerToGlobalVekVisitor& visitor) {
        operation = std::make_shared<JobManagerToGlobalVekVisitor>(visitor);
    });
    bool syncing = false;
    driver.Handle<SyncJobInfoToAllModulesVekVisitor>(
        [&](SyncJobInfoToAllModulesVekVisitor&) { syncing = true; });
    driver.Request(Request(1, guids_[2]));

    ASSERT_TRUE(driver.RunUntil([&] { return operation != nullptr; }));
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty()) << "the held operation is still awaited";
    testing::WalkVisitor(*operation, EModuleTyp_Logic | EModuleTyp_Core);

    ASSERT_TRUE(driver.RunUntil([&] { return syncing; }));
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty()) << "the held module synchronisation is still awaited";
    driver.Deliver(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));

    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(Current()->GetGuid(), guids_[2]);
}

class JobManagerLayoutTest : public JobManagerControlTest {
protected:
    JobManagerLayoutTest() : JobManagerControlTest({"A", "B"}) {}
};

TEST_F(JobManagerLayoutTest, BothExchangesCompleteWithEveryAssistAndTheMaster) {
    peers_.SetAssistExtension([](const std::string& device) {
        return device == "A" ? R"({"y_offset":2.5})"
                             : R"({"cur_img_size":{"cur_img_width":640,"cur_img_height":480}})";
    });
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    driver.Request(Request(1, guids_[2]));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(Current()->GetGuid(), guids_[2]);
    const auto& sent = peers_.Published();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["guid"].asString(), "7F86D48C-EA48-4CF7-8994-62E08AB0AB12");
    EXPECT_EQ(sent[0]["ret_param_serialize_string"].asString(), R"({"project":1})");
    EXPECT_EQ(sent[1]["guid"].asString(), "FDB811C1-9C1A-493B-869E-703DEC61BE53");
    EXPECT_EQ(sent[1]["trigger_distance"].asUInt(), 640u);
    EXPECT_EQ(sent[2]["guid"].asString(), "3906FEF2-00E7-4E84-9719-2794652CACF8");
    EXPECT_EQ(sent[2]["fps"].asUInt64(), 13u);
    for (const Json::Value& command : sent) {
        EXPECT_EQ(command["run_time_guid"], sent[0]["run_time_guid"]);
    }
    EXPECT_EQ(stored_y_offsets_.count("A"), 1u);
    EXPECT_EQ(stored_y_offsets_["A"], 2.5);
    EXPECT_EQ(stored_y_offsets_.count("B"), 0u) << "a key an answer leaves out is not made up";
    EXPECT_EQ(driver.OpenBatches(), 0);
}

TEST_F(JobManagerLayoutTest, AJobWithoutSettingsForTheAssistsIsRefusedAndNothingIsSentToThem) {
    struct Case {
        const char* what;
        std::optional<std::string> generated;
    };
    const Case cases[] = {{"an empty settings text", std::string()},
                          {"a report without a text", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        generated_text_ = c.generated;
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.SetMaster(true);
        ControlDriver driver(hub_, layout_, peers);
        FakeModules(driver);
        driver.Request(Request(1, guids_[2]));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_TRUE(peers.Published().empty()) << "empty settings would wipe the assists' job";
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(JobManagerLayoutTest, ASilentAssistSensorEndsTheRequestWithATimeOutNamingIt) {
    peers_.Script("B", PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers_);
    FakeModules(driver);
    driver.Request(Request(1, guids_[2]));
    ASSERT_TRUE(driver.RunUntil([&] { return !peers_.Published().empty(); }));
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty());
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("assist sensor B"), std::string::npos)
        << driver.Replies()[0];
    EXPECT_EQ(peers_.Published().size(), 1u) << "the second exchange never starts";
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
