/*
 * Sends SDK server settings requests through the control and compares four places afterwards: the
 * reply, the ports the servers listen on, the application settings and the project. The fixture
 * combines a project scope, a scope for the modules the servers use, and a driver whose handlers
 * walk the settings and reply visitors. Accepted requests must change all four places and clear
 * is_save_job, while refused ones must leave them alone. Further tests cover saving and
 * restarting, and which report may end the control.
 */
#include "Quorvane/route/job_system/SDKServerSettingControl.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;

const char* const kSdkServerSettingGuid = "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F";

// What the SDK servers need beside the project: statistics, the series and
// the frame memory.
class SdkServerModulesScope {
public:
    SdkServerModulesScope() {
        APPSettingManager::Instance().device_ser_num_ = "Q2410";
        TrackStatisManager::StartUp();
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
    }
    ~SdkServerModulesScope() {
        // This scope does not start SDKServerManager itself; handling a request may. It is
        // therefore shut down only if it is running, and before the frame memory, series and
        // statistics that the servers rely on.
        if (SDKServerManager::IsStartedUp() && !SDKServerManager::IsDestroyed()) {
            SDKServerManager::ShutDown();
        }
        FrameMemoryManager::ShutDown();
        SeriesStrategyManager::ShutDown();
        TrackStatisManager::ShutDown();
    }
    // A copy would shut the same singletons down a second time when destroyed.
    SdkServerModulesScope(const SdkServerModulesScope&) = delete;
    SdkServerModulesScope& operator=(const SdkServerModulesScope&) = delete;
};

// The project with its current job on a sensor alone, the saved flag set,
// the settings visitor walked through the core and logic modules and the
// reply through the logic module.
class SDKServerSettingControlTest : public ::testing::Test {
protected:
    SDKServerSettingControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
        // Starts as true so that a test can tell an accepted request, which sets it to false, from
        // a refused one, which must not touch it.
        Project().is_save_job = true;
        driver_.Handle<SdkServerSettingGlobalVekVisitor>([](SdkServerSettingGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_Logic);
        });
        driver_.Handle<SendSdkServerSettingVekResultToFrontend>(
            [](SendSdkServerSettingVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Logic);
            });
    }
    ~SDKServerSettingControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
    }

    static project::AppProject& Project() { return project::AppProject::Instance(); }

    struct Settings {
        bool server = false;
        bool scan_data = false;
        bool measure_data = false;
        // The ports are JSON values and not integers so that a test can also send text, a
        // fraction, null or an object.
        Json::Value control;
        Json::Value data;
        Json::Value notify;
    };
    static Settings Valid(bool server, const SdkServerPorts& ports) {
        // The values follow the member order, with scan_data before measure_data. Scan data is on
        // and measure data off, so a mix-up of the two flags shows up in the reply and in the
        // project.
        return {server, true, false, ports.control, ports.data, ports.notify};
    }
    static std::string Request(const Settings& settings, const std::string& runTimeGuid) {
        Json::Value request =
            testing::DesktopRequest(kSdkServerSettingGuid, 2, "SdkServerSettingCmd", runTimeGuid);
        request["sdk_server_enable"] = settings.server;
        request["sdk_scan_data_enable"] = settings.scan_data;
        request["sdk_measure_data_enable"] = settings.measure_data;
        request["sdk_server_ctrl_port"] = settings.control;
        request["sdk_server_data_port"] = settings.data;
        request["sdk_server_notify_port"] = settings.notify;
        return utility::JsonToStdString(request);
    }
    // The one reply to a request, after anything else that might follow.
    const Json::Value& OnlyReplyTo(const std::string& text) {
        // The count is taken first and compared after Settle, so a second reply arriving late
        // fails the test too. The result refers to the driver's own list; callers that go on to
        // send another request keep a copy.
        const std::size_t before = driver_.Replies().size();
        driver_.Request(text);
        EXPECT_TRUE(driver_.RunUntilReplied());
        driver_.Settle();
        EXPECT_EQ(driver_.Replies().size(), before + 1);
        return driver_.Replies().back();
    }
    static SdkServerPorts ConfiguredPorts() {
        auto& settings = APPSettingManager::Instance();
        // Held while all three ports are read, so they belong to the same state of the settings.
        const auto lock = settings.Lock();
        return {settings.sdk_control_server_port_, settings.sdk_data_server_port_,
                settings.sdk_notify_server_port_};
    }
    static SdkServerPorts ProjectPorts() {
        return {Project().sdk_server_ctrl_port, Project().sdk_server_data_port,
                Project().sdk_server_notify_port};
    }
    static SdkServerPorts ListeningPorts() {
        // Servers that were never started, or were already shut down, count as listening on no
        // port, which compares equal to an empty SdkServerPorts.
        return SDKServerManager::IsStartedUp() && !SDKServerManager::IsDestroyed()
                   ? SDKServerManager::Instance().ListeningPorts()
                   : SdkServerPorts{};
    }
    static void ExpectPorts(const SdkServerPorts& actual, const SdkServerPorts& expected) {
        EXPECT_EQ(actual.control, expected.control);
        EXPECT_EQ(actual.data, expected.data);
        EXPECT_EQ(actual.notify, expected.notify);
    }
    static void ExpectReplyPorts(const Json::Value& reply, const SdkServerPorts& expected) {
        EXPECT_EQ(reply["sdk_server_ctrl_port"].asUInt(), expected.control) << reply;
        EXPECT_EQ(reply["sdk_server_data_port"].asUInt(), expected.data) << reply;
        EXPECT_EQ(reply["sdk_server_notify_port"].asUInt(), expected.notify) << reply;
    }

    // Members are destroyed from the last to the first, so the project outlives the SDK modules,
    // and both outlive the driver. The driver also needs the hub, layout and peers to exist before
    // it.
    job::testing::ProjectScope project_;
    SdkServerModulesScope sdk_modules_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    testing::FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
};

TEST_F(SDKServerSettingControlTest,
       TheServersMoveToTheRequestedPortsWhichTheProjectKeepsAndTheReplyComesOnce) {
    const SdkServerPorts first = testing::FreePorts();
    // Shifts each port by 100, so a control port of 20000 would become 20100 and no server keeps
    // its earlier port.
    const SdkServerPorts second{first.control + 100, first.data + 100, first.notify + 100};
    struct Case {
        const char* what;
        Settings settings;
        SdkServerPorts listening;  // all 0 while the servers are off
    };
    // The cases build on each other and must run in this order. The servers start on the first
    // ports, move to the second while running, and are then switched off by a request that names
    // the first ports again. In the last case nothing listens, yet the settings and the project
    // must still record the first ports.
    const Case cases[] = {
        {"switched on", Valid(true, first), first},
        {"moved", Valid(true, second), second},
        {"switched off on the first ports", Valid(false, first), SdkServerPorts{}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again on each pass, because the accepted request before it has cleared the flag.
        Project().is_save_job = true;
        const std::string runTimeGuid = "SDK-" + std::to_string(++number);
        const Json::Value reply = OnlyReplyTo(Request(c.settings, runTimeGuid));
        ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kSdkServerSettingGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        EXPECT_EQ(reply["sdk_server_enable"].asBool(), c.settings.server);
        EXPECT_TRUE(reply["sdk_scan_data_enable"].asBool());
        EXPECT_FALSE(reply["sdk_measure_data_enable"].asBool());
        const SdkServerPorts requested{c.settings.control.asUInt(), c.settings.data.asUInt(),
                                       c.settings.notify.asUInt()};
        ExpectReplyPorts(reply, requested);
        ExpectPorts(ListeningPorts(), c.listening);
        // Compared with the requested ports and not with c.listening, since the ports are kept
        // even when the servers are off.
        ExpectPorts(ConfiguredPorts(), requested);
        ExpectPorts(ProjectPorts(), requested);
        EXPECT_EQ(Project().enable_sdk_server, c.settings.server);
        EXPECT_TRUE(Project().enable_scan_data);
        EXPECT_FALSE(Project().enable_measure_block_data);
        EXPECT_FALSE(Project().is_save_job) << "the values reach the file only when the project is saved";
    }
}

// Ports out of range or no whole numbers change nothing and are answered
// with an error, once, under the request's run-time GUID. (A shared port is
// taken: the server that finds it in use fails alone.)
TEST_F(SDKServerSettingControlTest, UnusablePortsAreRefusedWithAnErrorReplyAndChangeNothing) {
    const SdkServerPorts ports = testing::FreePorts();
    ASSERT_FALSE(testing::ReplyFailed(OnlyReplyTo(Request(Valid(true, ports), "SDK-GOOD"))));
    // The accepted request above cleared the flag. Raising it again lets the loop show that a
    // refusal does not mark the project as changed.
    Project().is_save_job = true;
    const auto with = [&](const char* key, Json::Value value) {
        Settings settings = Valid(true, ports);
        // Any key other than control or data selects the notify port; the other two ports keep
        // their valid values, so just one field is at fault.
        Json::Value& port = std::string(key) == "control" ? settings.control
                            : std::string(key) == "data"  ? settings.data
                                                          : settings.notify;
        port = std::move(value);
        return settings;
    };
    struct Case {
        const char* what;
        Settings settings;
    };
    // Several values would look usable if they were converted carelessly. In 16 bits, 65536
    // becomes 0, 70000 becomes 4464 and -1 becomes 65535, while 4294967296 becomes 0 in 32 bits.
    // Cutting off the fraction would give the notify port already in use, and the text holds the
    // current control port, so only its type is wrong. Port 3 fits in 16 bits but is refused as
    // well, so the lower limit lies above it.
    const Case cases[] = {
        {"control port 0", with("control", 0)},
        {"data port 65536", with("data", 65536)},
        {"notify port 70000", with("notify", 70000)},
        {"notify port beyond 32 bits", with("notify", Json::UInt64(4294967296ULL))},
        {"control port -1", with("control", -1)},
        {"data port 3", with("data", 3)},
        {"control port as text", with("control", std::to_string(ports.control))},
        {"control port as a flag", with("control", true)},
        {"notify port with a fraction", with("notify", ports.notify + 0.5)},
        {"control port as an object", with("control", Json::Value(Json::objectValue))},
        {"data port null", with("data", Json::Value())},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runTimeGuid = "SDK-BAD-" + std::to_string(++number);
        const Json::Value reply = OnlyReplyTo(Request(c.settings, runTimeGuid));
        EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        ExpectPorts(ListeningPorts(), ports);
        ExpectPorts(ConfiguredPorts(), ports);
        ExpectPorts(ProjectPorts(), ports);
        EXPECT_TRUE(Project().enable_sdk_server);
        EXPECT_TRUE(Project().is_save_job);
        // An error raised before the modules report has no known values to show, so the port
        // fields may be absent. Reading an absent field would give 0 and fail the comparison for
        // no good reason.
        if (reply.isMember("sdk_server_ctrl_port")) {
            // A refused change shows what is still in effect.
            ExpectReplyPorts(reply, ports);
        }
    }
}

TEST_F(SDKServerSettingControlTest, TheNewPortsSurviveARestartOnceTheProjectIsSaved) {
    // Fixed numbers will do here because the servers stay switched off and nothing has to listen
    // on them.
    const SdkServerPorts ports{20161, 20162, 20163};
    Settings settings = Valid(false, ports);
    settings.measure_data = true;
    ASSERT_FALSE(testing::ReplyFailed(OnlyReplyTo(Request(settings, "SDK-KEPT"))));

    // Not saved: the next start knows nothing of the request.
    project_.Restart();
    // The result is not asserted, unlike the open after the save below; what counts is that the
    // project falls back to its default ports.
    Project().OpenProjectWithDefaultPath();
    ExpectPorts(ProjectPorts(), SdkServerPorts{project::AppProject::kDefaultSdkCtrlPort,
                                               project::AppProject::kDefaultSdkDataPort,
                                               project::AppProject::kDefaultSdkNotifyPort});

    // The restart discarded the first request's values, so the same request is sent again before
    // saving.
    ASSERT_FALSE(testing::ReplyFailed(OnlyReplyTo(Request(settings, "SDK-SAVED"))));
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    project_.Restart();
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    ExpectPorts(ProjectPorts(), ports);
    EXPECT_FALSE(Project().enable_sdk_server);
    EXPECT_TRUE(Project().enable_scan_data);
    EXPECT_TRUE(Project().enable_measure_block_data);
    EXPECT_TRUE(Project().is_save_job);
}

// The control answers only the report of its own request, which it awaits
// with no time-out; here the report of its drop.
TEST_F(SDKServerSettingControlTest, AnotherRequestsReportLeavesItWaitingAndOnlyItsOwnReportEndsIt) {
    const SdkServerPorts before = ConfiguredPorts();
    std::shared_ptr<SdkServerSettingGlobalVekVisitor> held;
    // Replaces the fixture's handler. Instead of walking the modules it keeps a copy of the
    // visitor, which outlives the callback, so the test decides when the control gets its report.
    driver_.Handle<SdkServerSettingGlobalVekVisitor>([&](SdkServerSettingGlobalVekVisitor& visitor) {
        held = std::make_shared<SdkServerSettingGlobalVekVisitor>(visitor);
    });
    driver_.Request(Request(Valid(false, SdkServerPorts{20261, 20262, 20263}), "SDK-SILENT"));
    driver_.Settle();
    SdkServerSettingValues foreign;
    // A value unlike the requested ports, in a report with a foreign control id; it must neither
    // end the wait nor reach a reply.
    foreign.control_port = 1;
    driver_.Deliver(std::make_shared<SdkServerSettingVekNoteify>(foreign, "ANOTHER-CONTROL"));
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());

    // An expired clock must not end this control either, because the visitor could still apply the
    // settings after an error had been sent.
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    ASSERT_TRUE(held);
    // The held copy carries the id of this control, so the report of its drop is accepted and ends
    // the request with an error. Exactly one reply is expected, and the ports and the saved flag
    // must be as they were before.
    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntilReplied());
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies().back();
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "SDK-SILENT");
    ExpectPorts(ConfiguredPorts(), before);
    EXPECT_TRUE(Project().is_save_job);
}

}  // namespace
}  // namespace Quorvane::route
