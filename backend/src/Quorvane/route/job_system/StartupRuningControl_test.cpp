/*
 * Sends start-up flag requests as JSON text through the control and checks the replies, the
 * project in memory and the saved project file. What happens to a visitor depends on the handlers
 * a test gives its driver: walked through the core module at once, kept for later, or dropped when
 * there is no handler. The fixture starts the managers, commands and controls that a request needs
 * and takes them down again, while each test builds its own driver.
 */
#include "Quorvane/route/job_system/StartupRuningControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

// A stand-alone main sensor with its project on a fresh data folder.
class StartupRuningControlTest : public ::testing::Test {
protected:
    StartupRuningControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        // The commands are registered once the factory has been started, and the destructor undoes
        // the set-up in reverse, with the controls going first.
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    ~StartupRuningControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    // A null pointer leaves runing_start_up out of the request, and a pointer to any JSON value
    // puts it in as it is, so a test can send a missing field or one of the wrong kind.
    static std::string Request(const Json::Value* runingStartUp, const std::string& runTimeGuid) {
        Json::Value request = testing::DesktopRequest("6CE5F38D-8A94-409E-8502-0AEF54FEDB9A", 2,
                                                      "StartupRuningCmd", runTimeGuid);
        if (runingStartUp != nullptr) {
            request["runing_start_up"] = *runingStartUp;
        }
        return utility::JsonToStdString(request);
    }
    static std::string Request(bool runingStartUp, const std::string& runTimeGuid) {
        const Json::Value value(runingStartUp);
        return Request(&value, runTimeGuid);
    }
    static project::AppProject& Project() { return project::AppProject::Instance(); }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::ProjectScope project_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

// Runs both visitors in the core module as soon as they are posted, which is the undisturbed
// course of a request.
void WalkStartupRuningInCore(ControlDriver& driver) {
    driver.Handle<StartupRuningControlVekVisitor>(
        [](StartupRuningControlVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Handle<StartupRuningResultToFrontend>(
        [](StartupRuningResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
}

TEST_F(StartupRuningControlTest, TheFlagIsSetAnsweredUnderTheRequestGuidAndSavedWithTheProject) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkStartupRuningInCore(driver);
    // Each request is answered with the flag the project now holds, and
    // each answer marks the project as not saved.
    const bool sequence[] = {true, true, false, true};
    int n = 0;
    for (const bool value : sequence) {
        // Set anew each time, so the false found after the reply comes from this answer and not
        // from an earlier one.
        Project().is_save_job = true;
        const std::string runTimeGuid = "REQ-" + std::to_string(++n);
        driver.Request(Request(value, runTimeGuid));
        ASSERT_TRUE(driver.RunUntilReplied()) << runTimeGuid;
        const Json::Value& reply = driver.Replies().back();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        EXPECT_EQ(reply["guid"].asString(), "6CE5F38D-8A94-409E-8502-0AEF54FEDB9A");
        EXPECT_EQ(reply["runing_start_up"].asBool(), value);
        EXPECT_EQ(Project().runing_when_start_up, value);
        EXPECT_FALSE(Project().is_save_job);
    }
    // Settling first lets a surplus reply arrive, so the count proves exactly one for each of the
    // four requests.
    driver.Settle();
    EXPECT_EQ(driver.Replies().size(), std::size(sequence));

    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    std::ifstream file(Project().default_project_path);
    Json::Value saved;
    ASSERT_TRUE(utility::ParseJsonText(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), saved));
    EXPECT_TRUE(saved["runing_when_start_up"].asBool());
}

TEST_F(StartupRuningControlTest, ARequestThatCannotBeReadIsRefusedAndChangesNothing) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkStartupRuningInCore(driver);
    // Both values start as true, so a bad request that was read as false, or that marked the
    // project as unsaved, would show up at the end.
    Project().runing_when_start_up = true;
    Project().is_save_job = true;
    const Json::Value wrongKind("yes");
    // Sends one request without the field and one with the string "yes". The cast gives both list
    // entries the same type, which the loop needs to deduce its list.
    for (const Json::Value* value : {static_cast<const Json::Value*>(nullptr), &wrongKind}) {
        driver.Request(Request(value, "REQ-BAD"));
        ASSERT_TRUE(driver.RunUntilReplied());
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies().back()));
        // Even a refused request is answered under its own GUID, so the sender can match the
        // error.
        EXPECT_EQ(driver.Replies().back()["run_time_guid"].asString(), "REQ-BAD");
    }
    driver.Settle();
    EXPECT_EQ(driver.Replies().size(), 2u);
    EXPECT_TRUE(Project().runing_when_start_up);
    EXPECT_TRUE(Project().is_save_job);
}

// Two controls overlap here: the first one's visitor is still held when the second request
// arrives.
TEST_F(StartupRuningControlTest, AReplacedControlAnswersWithAnErrorAndItsLateNoticeDoesNotEndTheNewOne) {
    ControlDriver driver(hub_, layout_, peers_);
    std::vector<std::shared_ptr<StartupRuningControlVekVisitor>> held;
    driver.Handle<StartupRuningControlVekVisitor>([&held](StartupRuningControlVekVisitor& visitor) {
        // Kept for later instead of running now.
        held.push_back(std::make_shared<StartupRuningControlVekVisitor>(visitor));
    });
    driver.Handle<StartupRuningResultToFrontend>(
        [](StartupRuningResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });

    driver.Request(Request(true, "REQ-OLD"));
    ASSERT_TRUE(driver.RunUntil([&] { return held.size() == 1; }));
    driver.Request(Request(false, "REQ-NEW"));
    ASSERT_TRUE(driver.RunUntil([&] { return held.size() == 2; }));
    // The single reply at this point is the error for "REQ-OLD"; the new request stays open
    // because its visitor is held too.
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-OLD");
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));

    // The old control's visitor still runs, but its notice is not the new
    // control's.
    testing::WalkVisitor(*held[0], EModuleTyp_Core);
    driver.Settle();
    // This walk set the project's flag to true, yet its notice carries the old control's GUID, so
    // the new control goes on waiting.
    EXPECT_EQ(driver.Replies().size(), 1u);

    testing::WalkVisitor(*held[1], EModuleTyp_Core);
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 2u);
    EXPECT_EQ(driver.Replies()[1]["run_time_guid"].asString(), "REQ-NEW");
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[1]));
    // The answer reads the project, so false shows that the second visitor's write replaced the
    // true left by the first.
    EXPECT_FALSE(driver.Replies()[1]["runing_start_up"].asBool());
}

// The drop itself has to produce the report; without it the control would go on waiting and the
// request would get no reply.
TEST_F(StartupRuningControlTest, AVisitorThatNeverReachesTheCoreModuleEndsInAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    // No handler: the visitor is dropped as on a sensor without a core worker.
    driver.Request(Request(true, "REQ-1"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-1");
    // The write happens only in PreUpdate, which a dropped visitor does not run, so the project
    // keeps its initial false.
    EXPECT_FALSE(Project().runing_when_start_up);
}

}  // namespace
}  // namespace Quorvane::route
