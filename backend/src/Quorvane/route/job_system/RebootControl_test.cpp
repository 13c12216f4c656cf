/*
 * Runs the reboot control against fake peers, a controlled clock and a fake device that records
 * its steps in order. A test scripts how the peers answer, sends a request and drives the messages
 * until the device has rebooted, then checks the reply and the recorded steps. Held visitors, late
 * answers and expired waits are released by hand, so the tests can look at the state in between.
 */
#include "Quorvane/route/job_system/RebootControl.h"

#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::FakePeers;
using testing::PeerBehaviour;

constexpr const char* kRebootGuid = "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE";
constexpr const char* kRebootForAssistGuid = "CF59481C-CC9B-4799-B36C-31C27346CF1E";

// Without arguments the system has a single sensor; a derived fixture names the assist sensors.
class RebootControlTest : public testing::SystemControlTest {
protected:
    explicit RebootControlTest(std::initializer_list<const char*> assists = {})
        : SystemControlTest(assists, false) {
        NoteReply<SendRebootResultToFrontend>();
        // Walks the reboot visitor through the logic module, where RebootControl.cpp posts it, so
        // that its steps reach the fake device.
        driver_.Handle<RebootVekVisitor>(
            [](RebootVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
    }

    void Request(const std::string& runTimeGuid) {
        driver_.Request(
            utility::JsonToStdString(testing::DesktopRequest(kRebootGuid, 1, "RebootCmd", runTimeGuid)));
    }
    bool Rebooted() { return device_.Rebooted(); }
};

TEST_F(RebootControlTest, ASingleSensorAnswersThenSyncsAndRebootsAfterTheDelay) {
    Request("REQ-1");
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kRebootGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_EQ(reply["description"].asString(), "RebootCmd!");
    // The order is the point: the reply comes before the wait, so the desktop program has its
    // answer before the sensor goes down, and the sync comes before the reboot.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"reply", "wait 4000", "sync", "reboot"}));
    // With no assist sensors the control finishes right after the scan stop and forwards nothing.
    EXPECT_TRUE(peers_.Published().empty());
}

// The stop of scanning before the reboot has no time-out: however long the
// modules hold it, the request waits for its report, then answers and reboots.
TEST_F(RebootControlTest, TheStopOfScanningIsWaitedForWithoutATimeOut) {
    std::shared_ptr<SystemStopScanVisitor> held;
    // Keeps a copy of the visitor instead of letting it run, so no report of the stop reaches the
    // control.
    driver_.Handle<SystemStopScanVisitor>(
        [&](SystemStopScanVisitor& visitor) { held = std::make_shared<SystemStopScanVisitor>(visitor); });
    Request("REQ-HELD");
    ASSERT_TRUE(driver_.RunUntil([&] { return held != nullptr; }));
    // Lets the pending waits run out; a time-out on the stop would show up as an error reply in
    // the checks below.
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    EXPECT_TRUE(device_.Steps().empty());
    // Dropping the held visitor also sends its report, and that sets the request going again.
    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(driver_.Replies()[0]["run_time_guid"].asString(), "REQ-HELD");
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"reply", "wait 4000", "sync", "reboot"}));
}

class RebootControlWithAssistsTest : public RebootControlTest {
protected:
    RebootControlWithAssistsTest() : RebootControlTest({"ASSIST-1", "ASSIST-2"}) {}
};

// The reply waits for both assist sensors and the master; answers under the
// request's GUID instead of the forwarded one do not count.
TEST_F(RebootControlWithAssistsTest, TheReplyFollowsTheLastAcknowledgement) {
    // ASSIST-1 answers under a GUID that is not the forwarded one, while ASSIST-2 and the master
    // hold back their answers until ReleaseLate.
    peers_.Script("ASSIST-1", PeerBehaviour::ForeignGuid);
    peers_.Script("ASSIST-2", PeerBehaviour::Late);
    peers_.Script(FakePeers::kMaster, PeerBehaviour::Late);
    Request("REQ-2");
    ASSERT_TRUE(driver_.RunUntil([&] { return peers_.HasLate(); }));
    // One published message serves both assist sensors.
    ASSERT_EQ(peers_.Published().size(), 1u);
    const Json::Value forwarded = peers_.Published()[0];
    EXPECT_EQ(forwarded["guid"].asString(), kRebootForAssistGuid);
    const std::string forwardedGuid = forwarded["run_time_guid"].asString();
    // The forwarded reboot has a GUID of its own, so an answer to the original request cannot pass
    // for an acknowledgement.
    EXPECT_NE(forwardedGuid, "REQ-2");

    // An answer from the right sensor under the old GUID. With the late answers that follow, the
    // acknowledgement of ASSIST-1 is the one still open.
    driver_.Deliver(FakePeers::Text(FakePeers::AnswerText("ASSIST-1", "REQ-2", "")));
    driver_.Deliver(peers_.ReleaseLate());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty()) << "ASSIST-1 has not acknowledged the forwarded GUID";
    EXPECT_TRUE(device_.Steps().empty());

    // The same answer under the forwarded GUID completes the set and brings reply and reboot.
    driver_.Deliver(FakePeers::Text(FakePeers::AnswerText("ASSIST-1", forwardedGuid, "")));
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"reply", "wait 4000", "sync", "reboot"}));
}

// The assist sensors were told to restart: after the wait the desktop
// program gets an error, and this sensor restarts all the same.
TEST_F(RebootControlWithAssistsTest, ASilentAssistEndsInAnErrorAndThisSensorStillReboots) {
    // ASSIST-2 never answers, so the wait for acknowledgements can end just through the clock.
    peers_.Script("ASSIST-2", PeerBehaviour::Silent);
    Request("REQ-3");
    ASSERT_TRUE(driver_.RunUntil([&] { return !peers_.Published().empty(); }));
    // Shows that the request is still waiting and that no error goes out before the time has run
    // out.
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-3");
    // The error names the sensor that stayed silent.
    EXPECT_NE(reply["error"]["error_msg"].asString().find("ASSIST-2"), std::string::npos) << reply;
    // There is no "reply" step, since the error does not go through SendRebootResultToFrontend;
    // the reboot is posted by SendErrorToTarget instead.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"wait 4000", "sync", "reboot"}));
}

}  // namespace
}  // namespace Quorvane::route
