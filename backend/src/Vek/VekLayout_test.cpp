// Main and assist sensors end to end: a main sensor and two assist sensors as
// three backends, each on its own simulated head and data folder, in the
// test's private network namespace, with the desktop program's side of the
// transport and an SDK client of the main sensor.

#include "Vek/VekLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Quorvane::testing;
using namespace std::chrono_literals;

// One plate along the whole belt under every head: 10 mm over X -20..20 of
// the head, the belt elsewhere.
constexpr const char* kLayoutScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -20, "width": 40, "y": 0, "length": 600, "height": 10}]})";

// What one log says about the phases: the line of each, in the order written.
struct PhaseWalk {
    std::size_t network = std::string::npos;
    std::size_t handshake = std::string::npos;
    std::size_t job_sync = std::string::npos;
    std::size_t run_time = std::string::npos;
};

PhaseWalk PhasesOf(const std::string& log) {
    return {log.find(VekLayout::kNetworkStarted), log.find(VekLayout::kHandshakePhase),
            log.find(VekLayout::kJobSyncPhase), log.find(VekLayout::kRunTimePhase)};
}

bool FinishedJobSync(const Json::Value& announcement) {
    return announcement["job_sync_finish"].asBool();
}

// Both assists are in the main sensor's announcement, recognised in the handshake.
void ExpectAssistsConnected(const Json::Value& announcement) {
    std::vector<std::string> connected;
    for (const Json::Value& assist : announcement["assist_sensor"]) {
        if (assist["connected_state"].asBool()) {
            connected.push_back(assist["device_id"].asString());
        }
    }
    std::sort(connected.begin(), connected.end());
    EXPECT_EQ(connected, (std::vector<std::string>{"00000001", "00000002"}))
        << Quorvane::utility::JsonToStdString(announcement);
}

// Every wait of the main sensor's handshake and job synchronisation ends
// either with the answers it waits for or with this error.
constexpr const char* kWaitTimedOut = "in time, going on without";

class VekLayoutTest : public ::testing::Test {
protected:
    VekLayout layout{kLayoutScene};
};

TEST_F(VekLayoutTest, AllSensorsWalkThePhasesAndTheMainFinishesJobSyncWithBothAssists) {
    AnnouncementWatch announcements(VekLayout::kMainId);
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();

    for (LayoutSensor* sensor : layout.Sensors()) {
        SCOPED_TRACE(sensor->DeviceId());
        const PhaseWalk walk = PhasesOf(sensor->Log());
        ASSERT_NE(walk.network, std::string::npos);
        EXPECT_LT(walk.network, walk.handshake);
        EXPECT_LT(walk.handshake, walk.job_sync);
        EXPECT_LT(walk.job_sync, walk.run_time);
    }
    // The assists answer the job's settings from their job synchronisation:
    // the main sensor's run time begins after both entered it, and none of
    // its waits ended without them.
    const std::string mainRunTime = LogTime(layout.Main().LogLine(VekLayout::kRunTimePhase));
    for (std::size_t assist = 0; assist < 2; ++assist) {
        EXPECT_LE(LogTime(layout.Assist(assist).LogLine(VekLayout::kJobSyncPhase)), mainRunTime);
    }
    EXPECT_EQ(layout.Main().LogLine(kWaitTimedOut), "") << layout.Main().Log();

    const auto finished = announcements.WaitFor(FinishedJobSync);
    ASSERT_TRUE(finished) << layout.Logs();
    ExpectAssistsConnected(*finished);
}

// The handshake waits for a late assist far longer than 20 s (its bound,
// `SyncWaitTimeout::HandShake`, is 300 s): the main sensor goes on only once
// the late one has answered, and announces no finished job synchronisation
// before.
TEST_F(VekLayoutTest, AnAssistStarted20sLateStillJoins) {
    AnnouncementWatch announcements(VekLayout::kMainId);
    layout.Main().Start();
    layout.Assist(0).Start();
    ASSERT_TRUE(layout.Assist(0).WaitForLogLine(VekLayout::kHandshakePhase)) << layout.Logs();
    ASSERT_TRUE(layout.Main().WaitForLogLine(VekLayout::kHandshakePhase)) << layout.Logs();
    std::this_thread::sleep_for(20s);  // the late assist's delay, not a wait for an event
    const std::vector<Json::Value> whileWaiting = announcements.Records();
    layout.Assist(1).Start();

    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    const std::string lateStart = LogTime(layout.Assist(1).LogLine(VekLayout::kNetworkStarted));
    EXPECT_LT(lateStart, LogTime(layout.Main().LogLine(VekLayout::kJobSyncPhase))) << layout.Logs();
    EXPECT_EQ(layout.Main().LogLine(kWaitTimedOut), "") << layout.Main().Log();

    const auto finished = announcements.WaitFor(FinishedJobSync);
    ASSERT_TRUE(finished) << layout.Logs();
    ExpectAssistsConnected(*finished);
    EXPECT_FALSE(whileWaiting.empty()) << "the main sensor announces itself while it waits";
    for (const Json::Value& announcement : whileWaiting) {
        EXPECT_FALSE(FinishedJobSync(announcement)) << Quorvane::utility::JsonToStdString(announcement);
    }
}

// A lost heartbeat restarts the device (on a PC the restart is only logged):
// the main sensor says so once an assist stops, and keeps running.
TEST_F(VekLayoutTest, TheMainReportsAnAssistWhoseHeartbeatStopped) {
    layout.StartAll();
    ASSERT_TRUE(layout.AllAtRunTime()) << layout.Logs();
    ASSERT_EQ(layout.Main().LogLine("heartbeat was lost"), "") << layout.Main().Log();

    layout.Assist(1).Kill();
    ASSERT_TRUE(layout.Main().WaitForLogLine("restarting the device: a peer's heartbeat was lost"))
        << layout.Main().Log();
    EXPECT_TRUE(layout.Main().WaitForLogLine("system command \"reboot\" not run on this platform"))
        << layout.Main().Log();
    EXPECT_TRUE(layout.Main().Running());
    EXPECT_TRUE(layout.Assist(0).Running());
}

}  // namespace
