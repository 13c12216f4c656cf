/*
 * Drives the save and restore control from a desktop request to its reply and checks the order of
 * the system commands that follow. The fixture starts the singletons and records system commands
 * and the reboot delay in one list, while ControlDriver hands posted visitors to handlers that
 * walk them through the modules. Where a test needs a snapshot, it keeps one and empties the list
 * before sending the request. It then runs the driver until the awaited reply or command appears
 * and compares replies, snapshots and commands. The derived fixtures change only the sensor
 * layout.
 */
#include "Quorvane/route/job_system/SaveCurrentJobControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ProjectRecord.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/runtime/DevicePlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;

// A main sensor's project with its snapshots on a fresh data folder; system
// commands and the reboot delay are recorded instead of carried out.
class SaveCurrentJobControlTest : public ::testing::Test {
protected:
    explicit SaveCurrentJobControlTest(std::initializer_list<const char*> assists = {},
                                       bool mainSensor = true)
        : layout_(testing::SensorLayout(mainSensor, "MAIN", assists)) {
        ProjectRecord::StartUp();
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.sensor_layout_.master_existed = true;
        }
        RegisterRunTimeControls();
        // Returning 0 reports success to the caller, so the code under test goes on as if the
        // command had run, while the test machine neither syncs nor reboots.
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(command);
                return 0;
            });
        // The delay goes into the same list as the commands, which lets a test check that the wait
        // lies before the reboot.
        RebootVekVisitor::SetDelay([this](std::chrono::milliseconds delay) {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back("wait " + std::to_string(delay.count()) + " ms");
        });
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
    }
    // The two hooks hold a pointer to this fixture, so they are taken out before its mutex and
    // list are destroyed. The rest is shut down in the reverse order of its start.
    ~SaveCurrentJobControlTest() override {
        RebootVekVisitor::SetDelay({});
        platform::DevicePlatform::ResetSystemCommandHandler();
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
        ProjectRecord::ShutDown();
    }

    static std::string Request(bool save, std::uint64_t timestamp, const std::string& runTimeGuid = "REQ-1") {
        Json::Value request = testing::DesktopRequest("F91F58DA-563B-4F90-B44D-D00A5D941EE6", 31,
                                                      "SaveCurrentJobCmd", runTimeGuid);
        request["is_save_job_"] = save;
        request["timestamp"] = Json::UInt64(timestamp);
        return utility::JsonToStdString(request);
    }
    // The sensor as its modules run the visitors; the reboot's commands are
    // noted with the number of replies sent before them.
    void RunModules(ControlDriver& driver) {
        // The mask names the modules the visitor is walked through. It has to cover the ones that
        // GetNexVekModule leads to, here core and then logic.
        driver.Handle<SaveCurrentJobToGlobalVekVisitor>([](SaveCurrentJobToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_Logic);
        });
        driver.Handle<SendSaveCurrentJobStateVekResultToFrontend>(
            [](SendSaveCurrentJobStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        // The count is noted before the walk, so it shows how many answers had left when the
        // reboot visitor began its work.
        driver.Handle<ResetJobRebootVekVisitor>([this, &driver](ResetJobRebootVekVisitor& visitor) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back("replies " + std::to_string(driver.Replies().size()));
            }
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        });
    }
    // Reading empties the list, so a call returns just what was noted since the previous one. A
    // bare call drops what the set-up left behind, and a loop that polls has to collect the
    // results itself.
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(commands_, {});
    }
    // A snapshot kept of the project as it is now.
    static void Snapshot(std::uint64_t timestamp) {
        // A failed ASSERT returns from this helper only. The test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(project::AppProject::Instance().SaveProjectWithDefaultPath());
        ASSERT_TRUE(ProjectRecord::Instance().Record(timestamp));
    }
    // A reply without the list gives an empty result, because a missing member reads as null and
    // iterating over null visits nothing.
    static std::vector<std::uint64_t> Listed(const Json::Value& reply) {
        std::vector<std::uint64_t> listed;
        for (const auto& stamp : reply["project_record"]) {
            listed.push_back(stamp.asUInt64());
        }
        return listed;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::ProjectScope project_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
    // Guards commands_, which the hooks fill and Commands empties.
    std::mutex mutex_;
    std::vector<std::string> commands_;
};

// One answer has left, then the delay passes, then the machine restarts. A first entry of "replies
// 0" would mean that the reboot had started ahead of the answer.
const std::vector<std::string> kRebootAfterOneReply = {"replies 1", "wait 4000 ms", "reboot"};

// Snapshot 500 exists beforehand, so a reply with 500 and 1000 shows that a save adds to the list
// instead of replacing it. The single sync is the one from Save, and no reply count is noted
// because the reboot visitor is not posted after a save.
TEST_F(SaveCurrentJobControlTest, ASaveListsTheNewSnapshotAndRebootsNothing) {
    Snapshot(500);
    Commands();
    ControlDriver driver(hub_, layout_, peers_);
    RunModules(driver);
    driver.Request(Request(true, 1000));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_EQ(reply["guid"].asString(), "F91F58DA-563B-4F90-B44D-D00A5D941EE6");
    EXPECT_EQ(Listed(reply), (std::vector<std::uint64_t>{500, 1000}));
    EXPECT_TRUE(std::filesystem::exists(ProjectRecord::Instance().RecordPath(1000)));
    EXPECT_TRUE(project::AppProject::Instance().is_save_job);
    EXPECT_EQ(Commands(), std::vector<std::string>{"sync"});
}

TEST_F(SaveCurrentJobControlTest, ARestoreAnswersFirstAndThenRebootsThroughThePlatform) {
    Snapshot(700);
    Commands();
    ControlDriver driver(hub_, layout_, peers_);
    RunModules(driver);
    driver.Request(Request(false, 700));
    std::vector<std::string> seen;
    // Commands empties its list at each poll, so the pieces are joined in seen. The loop ends once
    // the last of them is the reboot, and the whole sequence can then be compared in order.
    ASSERT_TRUE(driver.RunUntil([&] {
        const auto noted = Commands();
        seen.insert(seen.end(), noted.begin(), noted.end());
        return !seen.empty() && seen.back() == "reboot";
    }));
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(driver.Replies()[0]["active_pro_record_index"].asUInt64(), 700u);
    // No "sync" after a restore: only the reboot.
    const std::vector<std::string> expected(kRebootAfterOneReply.begin(), kRebootAfterOneReply.end());
    EXPECT_EQ(seen, expected);
    // A layout without assist sensors skips ForwardReboot, so nothing is published to other
    // sensors.
    EXPECT_TRUE(peers_.Published().empty());
}

// Only 800 is kept, so the count for 801 is 0 and Restore returns success without loading
// anything. The reply and the reboot follow as after a real restore, and the set still holds just
// 800.
TEST_F(SaveCurrentJobControlTest, ARestoreOfATimeStampWithoutASnapshotChangesNothingAndStillReboots) {
    Snapshot(800);
    Commands();
    ControlDriver driver(hub_, layout_, peers_);
    RunModules(driver);
    driver.Request(Request(false, 801));
    std::vector<std::string> seen;
    ASSERT_TRUE(driver.RunUntil([&] {
        const auto noted = Commands();
        seen.insert(seen.end(), noted.begin(), noted.end());
        return !seen.empty() && seen.back() == "reboot";
    }));
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    const std::vector<std::string> expected(kRebootAfterOneReply.begin(), kRebootAfterOneReply.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ProjectRecord::Instance().GetRecords(), (std::set<std::uint64_t>{800}));
}

// Save stops at its first step here, so neither snapshot 900 nor the sync is reached. The error
// reply must still carry the run-time GUID of the request.
TEST_F(SaveCurrentJobControlTest, AProjectThatCannotBeSavedIsAnsweredWithAnErrorAndSyncsNothing) {
    Snapshot(800);
    Commands();
    struct Case {
        const char* what;
        bool save;
        std::uint64_t timestamp;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a save whose project file cannot be written", true, 900,
         [] {
             // A folder where the project file should be.
             auto& project = project::AppProject::Instance();
             // The file has to go first, as a folder cannot be created where a file of that name
             // exists. The inner folder keeps the outer one from being empty, so the path can
             // neither be written as a file nor cleared by a plain remove.
             std::filesystem::remove(project.default_project_path);
             std::filesystem::create_directories(project.default_project_path + "/blocked");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ControlDriver driver(hub_, layout_, peers_);
        RunModules(driver);
        driver.Request(Request(c.save, c.timestamp));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-1");
        EXPECT_TRUE(Commands().empty()) << "no sync, no reboot";
        EXPECT_EQ(ProjectRecord::Instance().GetRecords(), (std::set<std::uint64_t>{800}));
    }
}

class SaveCurrentJobOnAssistTest : public SaveCurrentJobControlTest {
protected:
    SaveCurrentJobOnAssistTest() : SaveCurrentJobControlTest({}, false) {}
};

// The control refuses the request before it posts the save visitor, so the project is not touched:
// the set of snapshots stays empty and not even a sync is noted.
TEST_F(SaveCurrentJobOnAssistTest, ASensorThatIsNotTheMainSensorAnswersWithAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    RunModules(driver);
    driver.Request(Request(true, 1000));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_TRUE(ProjectRecord::Instance().GetRecords().empty());
    EXPECT_TRUE(Commands().empty());
}

class SaveCurrentJobLayoutTest : public SaveCurrentJobControlTest {
protected:
    SaveCurrentJobLayoutTest() : SaveCurrentJobControlTest({"A", "B"}) {}
};

// A acknowledges in each case and B's behaviour decides the outcome. An answer for another run
// counts like silence, since it bears a different GUID, while an error record for the right run
// still counts as an acknowledgement.
TEST_F(SaveCurrentJobLayoutTest, ARestoreRebootsHereOnlyAfterEveryAssistAndTheMasterAcknowledged) {
    struct Case {
        const char* what;
        PeerBehaviour assist_b;
        // True when the reply is a success and the reboot follows; false when the wait has to
        // expire and the reply is an error.
        bool answered;
    };
    const Case cases[] = {
        {"all acknowledge", PeerBehaviour::Answer, true},
        {"B stays silent", PeerBehaviour::Silent, false},
        {"B acknowledges another run", PeerBehaviour::ForeignGuid, false},
        // What an acknowledgement says beyond its identity is not looked at.
        {"B answers with an error record", PeerBehaviour::Refuse, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot(600);
        Commands();
        // The case uses its own peers instead of the fixture's peers_, so neither B's script nor
        // the published messages carry over to the next case.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script("B", c.assist_b);
        ControlDriver driver(hub_, layout_, peers);
        RunModules(driver);
        driver.Request(Request(false, 600));
        ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
        driver.Settle();
        // Silence ends the request only with the time-out.
        if (!c.answered) {
            // With B's acknowledgement missing, the settled driver must not have replied yet. The
            // manual clock then lets the wait expire without real time passing.
            EXPECT_TRUE(driver.Replies().empty());
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.Replies().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.answered) << driver.Replies()[0];
        if (!c.answered) {
            // The sensor's name comes from DescribeOwnWait, which gives the silent sensors while
            // reboot answers are being collected.
            EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("assist sensor B"),
                      std::string::npos);
        }
        // The forwarded reboot carries the control's own GUID; nothing else
        // went to the other sensors but the master's pause and resume.
        bool forwarded = false;
        // Messages with another GUID are passed over. The flag turns true at the first match, so a
        // second reboot command fails the check inside the loop.
        for (const Json::Value& sent : peers.Published()) {
            if (sent.isObject() && sent["guid"].asString() == "CF59481C-CC9B-4799-B36C-31C27346CF1E") {
                EXPECT_FALSE(forwarded) << "forwarded once";
                forwarded = true;
                EXPECT_FALSE(sent["run_time_guid"].asString().empty());
            }
        }
        EXPECT_TRUE(forwarded);
        // The list stays empty when an acknowledgement is missing: this sensor does not reboot,
        // although the snapshot was put back before the reboot was forwarded.
        std::vector<std::string> expected;
        if (c.answered) {
            expected.insert(expected.end(), kRebootAfterOneReply.begin(), kRebootAfterOneReply.end());
        }
        EXPECT_EQ(Commands(), expected);
    }
}

}  // namespace
}  // namespace Quorvane::route
