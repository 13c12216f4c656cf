/*
 * Tests the motion calibration route, from its pure conversions up to whole requests with assist
 * sensors and a master. The first three tests check static calculations of the visitor. The others
 * send a JSON request through a ControlDriver, whose handlers walk the posted visitors through the
 * modules, and then check the reply, the texts published to the peers and the shared settings.
 * Those settings are process-wide, so the table-driven cases write the values they depend on
 * before they run. Time comes from a manual clock, which lets a test decide when a time-out falls.
 */
#include "Quorvane/route/geometry/MotionCalibrationControl.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

const char* const kMotionRequestGuid = "470D6737-2DD2-4064-B76D-D648BD766E58";
const char* const kMotionForAssistGuid = "FBD4BB57-7CBD-4729-B09E-078E90E68C1A";
// The calibration visitor is walked through these three modules; the handlers of the reply visitor
// walk it through the core module alone.
constexpr std::uint32_t kMotionWalkModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;

// The fields a test varies. In the cases below modify_type 0 changes the resolution, 1 the speed,
// 2 asks for the encoder frequency, and the default -1 names no change. With global_setting false
// a speed goes to the job's calibration instead of the global one.
struct MotionRequest {
    std::int32_t modify_type = -1;
    bool global_setting = true;
    double resolution = 0.0;
    double speed = 0.0;
};

// Wraps the fields in a desktop request whose run-time id is REQ-M, the id the tests expect back
// in the reply. Both pulse count switches stay off, so a request built here neither resets nor
// calculates a count.
std::string MotionRequestText(const MotionRequest& r) {
    Json::Value request = testing::DesktopRequest(kMotionRequestGuid, 2, "MotionCalibrationCmd", "REQ-M");
    Json::Value& info = request["cmd_info"];
    info["modify_type"] = r.modify_type;
    info["global_setting"] = r.global_setting;
    info["resolution"] = r.resolution;
    info["speed"] = r.speed;
    info["reset_pulse_count"] = false;
    info["cal_pulse_count"] = false;
    return utility::JsonToStdString(request);
}

setting::CoreSettingManager& MotionSettings() {
    return setting::CoreSettingManager::Instance();
}

TEST(MotionPulseCount, EncoderStepsSinceTheReferenceOverFourInEitherDirection) {
    struct Case {
        std::int64_t stamp;
        std::int64_t reference;
        std::uint64_t count;
    };
    constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int64_t>::max();
    // The distance is divided by four and rounded down: 90 since 100 is 10 steps, so 2; 7 since 0
    // gives 1 and -3 since 0 gives 0. The last case spans the whole signed range, 2^64 - 1 steps,
    // which a signed subtraction would overflow.
    const Case cases[] = {
        {90, 100, 2}, {110, 100, 2}, {100, 100, 0},
        {7, 0, 1},    {-3, 0, 0},    {kHigh, kLow, std::numeric_limits<std::uint64_t>::max() / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stamp) + " since " + std::to_string(c.reference));
        EXPECT_EQ(MotionCalibrationGlobalVekVisitor::PulseCount(c.stamp, c.reference), c.count);
    }
}

TEST(MotionTravelCounts, ATravelBecomesCountsOfTheResolutionAndNoNumberGivesNone) {
    // Travel divided by resolution, times four: 3.0 / 0.001 is 3000, so 12000 counts; 0.5 / 0.0001
    // is 5000, so 20000.
    EXPECT_EQ(MotionCalibrationGlobalVekVisitor::TravelInCounts(3.0f, 0.001), 12000u);
    EXPECT_EQ(MotionCalibrationGlobalVekVisitor::TravelInCounts(0.5f, 0.0001), 20000u);
    // About 7.9e25 counts do not fit 64 bits, so the result is held at the largest value.
    // Converting such a double to an integer directly would be undefined behaviour.
    EXPECT_EQ(MotionCalibrationGlobalVekVisitor::TravelInCounts(196605.0f, 1e-20),
              std::numeric_limits<std::uint64_t>::max());
    // A negative travel and a NaN give no value at all, which a caller can tell apart from a
    // travel of 0 counts.
    EXPECT_FALSE(MotionCalibrationGlobalVekVisitor::TravelInCounts(-1.0f, 0.001).has_value());
    EXPECT_FALSE(
        MotionCalibrationGlobalVekVisitor::TravelInCounts(std::numeric_limits<float>::quiet_NaN(), 0.001)
            .has_value());
}

// The settings hold the frequency signed: 2^31 Hz and above are held at
// 2147483647 instead of turning negative; below, the value as measured.
TEST(MotionEncoderFrequency, AFrequencyBeyondTheSignedFieldIsHeldAtItsLargestValue) {
    // The pairs sit on both sides of the limit: 2147483647 passes unchanged and 2147483648 is the
    // first value held. Read as a signed 32-bit number, 4000000001 would be -294967295.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{0u, 0},
                                                            {4000u, 4000},
                                                            {2147483647u, 2147483647},
                                                            {2147483648u, 2147483647},
                                                            {4000000001u, 2147483647}};
    for (const auto& [measured, stored] : cases) {
        EXPECT_EQ(MotionCalibrationGlobalVekVisitor::StoredFrequency(measured), stored) << measured;
    }
}

// A main sensor "MAIN" with the given assist sensors and, with them, a master.
class MotionCalibrationControlTest : public ::testing::Test {
protected:
    // Builds the state a request needs: sensor id, image size, device entry, registered commands,
    // a default job and the run-time controls. An empty assist list also means no master, both in
    // the application settings and in the fake peers.
    explicit MotionCalibrationControlTest(std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(true, "MAIN", assists)) {
        {
            // Each block holds its manager's lock just for its own writes, so no lock is still
            // held when the start-up calls below run.
            auto& camera = setting::CoreSettingManager::Instance();
            auto lock = camera.Lock();
            // The same id is set in the core settings, the main entry, the image size table and
            // the application settings, and it is the main sensor of layout_.
            camera.OwnSensorId = "MAIN";
        }
        {
            auto lock = MotionSettings().Lock();
            MotionSettings().MainEntry.device_id = "MAIN";
            MotionSettings().CurrentImageSizeTable["MAIN"] = {2048, 1024};
        }
        APPSettingManager::StartUp();
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_id_ = "MAIN";
            application.sensor_layout_.master_existed = assists.size() != 0;
        }
        project::GlobalParameterManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        // The job is created after the commands are registered, and its parameter model is then
        // written to the settings. A test's own setting values are written later and so replace
        // what the model put there.
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job::JobManager::Instance().AppendJob(job);
        job::JobManager::Instance().SetDefaultJobIndex(1);
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job->GetGuid());
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
        peers_.SetMaster(assists.size() != 0);
        RegisterRunTimeControls();
    }
    // Takes down in reverse order what the constructor started: the controls first, then the
    // commands, and last the parameter managers.
    ~MotionCalibrationControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        project::GlobalParameterManager::ShutDown();
        APPSettingManager::ShutDown();
    }

    // Sends one request through a fresh driver and returns its reply, or a null value if none
    // came. The peers are a parameter so that each case can look at its own published texts. The
    // checks are EXPECT, because ASSERT cannot be used in a function that returns a value.
    Json::Value Run(FakePeers& peers, const std::string& request) {
        ControlDriver driver(hub_, layout_, peers);
        driver.Handle<MotionCalibrationGlobalVekVisitor>([](MotionCalibrationGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, kMotionWalkModules);
        });
        driver.Handle<SendMotionCalibrationResultToFrontend>(
            [](SendMotionCalibrationResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        driver.Request(request);
        EXPECT_TRUE(driver.RunUntilReplied());
        // Lets remaining work run before the count, so that a second reply or a batch left open
        // would show up in the two checks below.
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
        return driver.Replies().empty() ? Json::Value() : driver.Replies().back();
    }
    // Looks for a worker notice with the run-once name. The pointer is tested before the name is
    // read, since a message may carry no notify.
    bool BatchRunsOnce() {
        return hub_.Has(testing::HubMessage::WorkerNotify, [](const testing::HubMessage& message) {
            return message.mask == 32 && message.notify &&
                   message.notify->GetNotifyName() == CommonNotifyName::play_run_once_notify_;
        });
    }

    // Members are built before the constructor body, which already uses the job scope and the
    // peers, and they are destroyed after the destructor body has shut the managers down.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope jobs_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

TEST_F(MotionCalibrationControlTest, TheRequestChangesTheCalibrationItNamesAndTheReplyCarriesTheModels) {
    struct Case {
        const char* what;
        MotionRequest request;
        std::int32_t surfaceMode;
        bool useGlobal;
        double globalResolution, globalSpeed, jobSpeed;
        double countsPerRevolution;
    };
    // In the first case surface mode 3 turns the kept resolution of 0.0001 into 360 / 0.0001 =
    // 3600000 counts per turn; mode 1 leaves the 1000 set before the run. In the second, 25.0
    // reaches the job's speed while the global speed stays 1.0.
    const Case cases[] = {
        {"a resolution of 0 is kept as 0.0001; a rotary cloud counts 3600000 per turn",
         {0, true, 0.0, 0.0},
         3,
         true,
         0.0001,
         1.0,
         2.0,
         3600000.0},
        {"the job's speed", {1, false, 0.0, 25.0}, 1, false, 0.0001, 1.0, 25.0, 1000.0},
        {"no change named: only the calibration in use is written",
         {-1, false, 0.0, 0.0},
         1,
         false,
         0.0001,
         1.0,
         2.0,
         1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Put back for each case, because the run before it has changed the same shared
            // settings. The lock is released before Run, whose visitors work on these settings.
            auto lock = MotionSettings().Lock();
            MotionSettings().SurfaceGen.mode = c.surfaceMode;
            MotionSettings().SurfaceGen.countsPerRevolution = 1000.0;
            MotionSettings().GlobalMotionCalibrationSetting.resolution.value = 0.0001;
            MotionSettings().GlobalMotionCalibrationSetting.speed.value = 1.0;
            MotionSettings().JobMotionCalibrationSetting.speed.value = 2.0;
        }
        FakePeers peers;
        const Json::Value reply = Run(peers, MotionRequestText(c.request));
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kMotionRequestGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-M");
        EXPECT_EQ(reply["pulse_count"].asUInt64(), 0u);
        Json::Value result;
        // The models travel as JSON text inside the JSON reply, so they need a second parse. The
        // assertion stops the test here if that text is unreadable.
        ASSERT_TRUE(utility::ParseJsonText(reply["param_ser_str"].asString(), result));
        EXPECT_FALSE(result["models"].empty()) << result;
        EXPECT_TRUE(result["global_model"].isObject()) << result;
        EXPECT_TRUE(BatchRunsOnce());
        auto lock = MotionSettings().Lock();
        EXPECT_EQ(MotionSettings().UseGlobalMotionCalibration, c.useGlobal);
        EXPECT_DOUBLE_EQ(MotionSettings().GlobalMotionCalibrationSetting.resolution.value,
                         c.globalResolution);
        EXPECT_DOUBLE_EQ(MotionSettings().GlobalMotionCalibrationSetting.speed.value, c.globalSpeed);
        EXPECT_DOUBLE_EQ(MotionSettings().JobMotionCalibrationSetting.speed.value, c.jobSpeed);
        EXPECT_DOUBLE_EQ(MotionSettings().SurfaceGen.countsPerRevolution, c.countsPerRevolution);
        // Without assist sensors and a master nothing may be sent to peers.
        EXPECT_TRUE(peers.Published().empty());
    }
}

// The calibration's walk through the modules has no time-out: the request
// waits for it however long the modules hold it, and answers once it ran.
TEST_F(MotionCalibrationControlTest, AWalkHeldInTheModulesIsWaitedForAndAnsweredOnceItRan) {
    FakePeers peers;
    ControlDriver driver(hub_, layout_, peers);
    std::shared_ptr<MotionCalibrationGlobalVekVisitor> held;
    driver.Handle<MotionCalibrationGlobalVekVisitor>([&](MotionCalibrationGlobalVekVisitor& visitor) {
        // Keeps a copy of the visitor and does not walk it, which stands for modules that hold the
        // calibration for a long time.
        held = std::make_shared<MotionCalibrationGlobalVekVisitor>(visitor);
    });
    driver.Handle<SendMotionCalibrationResultToFrontend>([](SendMotionCalibrationResultToFrontend& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core);
    });
    driver.Request(MotionRequestText({1, true, 0.0, 10.0}));
    ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
    // Lets the clock's waits run out while the visitor is still held. No reply may follow, neither
    // an error nor a result.
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty());
    // The walk happens only now, on the copy; the reply that follows must be a normal one and the
    // new speed must be in the settings.
    testing::WalkVisitor(*held, kMotionWalkModules);
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(driver.OpenBatches(), 0);
    auto lock = MotionSettings().Lock();
    EXPECT_DOUBLE_EQ(MotionSettings().GlobalMotionCalibrationSetting.speed.value, 10.0);
}

TEST_F(MotionCalibrationControlTest, ANegativeResolutionOrAnUnreadableEncoderIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::string request;
    };
    // Built by hand, because MotionRequestText would add resolution and speed fields; this request
    // carries the type alone.
    Json::Value counting = testing::DesktopRequest(kMotionRequestGuid, 2, "MotionCalibrationCmd", "REQ-M");
    counting["cmd_info"]["modify_type"] = 2;
    const Case cases[] = {
        {"a negative resolution", MotionRequestText({0, true, -0.01, 0.0})},
        {"the encoder frequency without a camera", utility::JsonToStdString(counting)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Both values differ from what the refused request asks for: it names -0.01 and the
            // global calibration, so 0.002 and false after the run show that nothing was written.
            auto lock = MotionSettings().Lock();
            MotionSettings().GlobalMotionCalibrationSetting.resolution.value = 0.002;
            MotionSettings().UseGlobalMotionCalibration = false;
        }
        FakePeers peers;
        const Json::Value reply = Run(peers, c.request);
        EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-M");
        auto lock = MotionSettings().Lock();
        EXPECT_DOUBLE_EQ(MotionSettings().GlobalMotionCalibrationSetting.resolution.value, 0.002);
        EXPECT_FALSE(MotionSettings().UseGlobalMotionCalibration);
    }
}

class MotionCalibrationWithAssistsTest : public MotionCalibrationControlTest {
protected:
    MotionCalibrationWithAssistsTest() : MotionCalibrationControlTest({"A", "B"}) {}
};

TEST_F(MotionCalibrationWithAssistsTest, TheMasterTakesTheTriggerValuesOfTheSourceAndTheAssistsTheEncoder) {
    struct Case {
        const char* what;
        std::function<void(setting::TriggerSourceSetting&)> edit;
        std::vector<std::string> master;
        std::uint32_t lastMasterValue;
    };
    // Resolution 0.001 mm per count.
    const Case cases[] = {
        {"encoder with reverse travel",
         [](auto& t) {
             t.source.triggerSource = 1;
             t.encoder.traceMode = 2;
             t.encoder.reverseDistance.value = 3.0f;
         },
         {"MasterSetTriggerDistanceCmd", "MasterSetReverseDistanceCmd"},
         12000},
        {"encoder tracking only",
         [](auto& t) {
             t.source.triggerSource = 1;
             t.encoder.traceMode = 1;
         },
         {"MasterSetTriggerDistanceCmd"},
         0},
        {"external input delayed by travel",
         [](auto& t) {
             t.source.triggerSource = 2;
             t.external.delayUnit = 1;
             t.external.delay.value = 0.5f;
         },
         {"MasterSetExtTrigDelayCmd"},
         2000},
        {"time: the master is not asked", [](auto& t) { t.source.triggerSource = 0; }, {}, 0},
        {"external input delayed by time: the master is not asked",
         [](auto& t) {
             t.source.triggerSource = 2;
             t.external.delayUnit = 0;
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto lock = MotionSettings().Lock();
            // Starts from default trigger settings, so that a case does not inherit the mode or
            // distance of the one before it.
            MotionSettings().TriggerSource = {};
            c.edit(MotionSettings().TriggerSource);
        }
        // Run works with these peers and not with the fixture's, so the two assists have to be
        // added again.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        const Json::Value reply = Run(peers, MotionRequestText({0, true, 0.001, 0.0}));
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;

        std::vector<std::string> master;
        std::uint32_t lastMasterValue = 0;
        const Json::Value* assist = nullptr;
        int nulls = 0;
        // Tells the published texts apart by shape: a null stands for no master values, an array
        // holds the master's commands in the order sent, and an object with the assist GUID is the
        // encoder text for the assists.
        for (const Json::Value& sent : peers.Published()) {
            if (sent.isNull()) {
                ++nulls;
            } else if (sent.isArray()) {
                for (const Json::Value& command : sent) {
                    master.push_back(command["name"].asString());
                    for (const char* key : {"reverse_distance", "ext_trig_delay"}) {
                        if (command.isMember(key)) {
                            lastMasterValue = command[key].asUInt();
                        }
                    }
                }
            } else if (sent["guid"].asString() == kMotionForAssistGuid) {
                assist = &sent;
            }
        }
        EXPECT_EQ(master, c.master);
        // Without trigger values for the master its text is a null.
        EXPECT_EQ(nulls, c.master.empty() ? 1 : 0);
        EXPECT_EQ(lastMasterValue, c.lastMasterValue);
        // Must be an assertion, since the lines after it dereference the pointer.
        ASSERT_NE(assist, nullptr);
        EXPECT_DOUBLE_EQ((*assist)["encoder_resolution"].asDouble(), 0.001) << *assist;
        EXPECT_EQ((*assist)["trigger_type"].asInt(), MotionSettings().TriggerSource.source.triggerSource);
    }
}

TEST_F(MotionCalibrationWithAssistsTest, ASilentAssistEndsTheRequestWithAnError) {
    FakePeers peers;
    peers.AddAssist("A");
    peers.AddAssist("B");
    // A answers and B does not, so the request can end only through the time-out.
    peers.Script("B", testing::PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers);
    driver.Handle<MotionCalibrationGlobalVekVisitor>([](MotionCalibrationGlobalVekVisitor& visitor) {
        testing::WalkVisitor(visitor, kMotionWalkModules);
    });
    driver.Request(MotionRequestText({1, true, 0.0, 10.0}));
    ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
    driver.Settle();
    // One answer out of two is not enough: there is no reply until the clock runs out, and the
    // error must then name B.
    EXPECT_TRUE(driver.Replies().empty());
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("B"), std::string::npos)
        << driver.Replies()[0];
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
