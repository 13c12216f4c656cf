/*
 * Checks the point-cloud setting from the trigger arithmetic up to the published commands. The
 * first tests call the static helpers and the restoring step directly. The others send a JSON
 * request through a ControlDriver while Walk carries the control's visitors through the modules,
 * then look at the reply, the shared settings, the camera or the generator. Settings and generator
 * are singletons, so the fixture and several tests put their own starting values in place first. A
 * derived fixture adds three assist sensors to cover forwarding and waiting.
 */
#include "Quorvane/route/acquisition/ScanPointCloudGenControl.h"

#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::SettingControlScope;

// Written out here and not taken from the control, so that an accidental change of the reply GUID
// makes a test fail.
const char* const kCloudGuid = "BFE87D3A-88AA-4933-A520-724E62E09A0D";

// Feeds records straight to Derive, with no modules or settings running. Every row must give a
// value; the loop after the table covers the resolutions that give none.
TEST(PointCloudTriggerValues, ReverseTravelAndDoorFollowTheRecord) {
    struct Case {
        const char* what;
        std::int32_t source;
        std::int32_t traceMode;
        float reverse;
        bool gate;
        double resolution;
        bool external;
        std::uint64_t reverseDistance;
        bool door;
    };
    // Rows one and two differ only in resolution: 2.5 * 4 = 10, over 0.01 gives 1000, and over the
    // substitute 0.001 gives 10000. In the saturating row 4e30 / 1e-12 is about 4e42, far above
    // the 64-bit limit of roughly 1.8e19. The time row has trace mode 2 as well, yet its reverse
    // travel stays 0 because only source 1 uses it.
    const Case cases[] = {
        {"encoder, reverse 2.5 at 0.01", 1, 2, 2.5f, false, 0.01, false, 1000, false},
        {"a zero resolution reads as 0.001", 1, 2, 2.5f, false, 0.0, false, 10000, false},
        {"encoder tracking only: no reverse travel", 1, 1, 2.5f, true, 0.01, false, 0, true},
        {"a reverse beyond 64 bits saturates", 1, 2, 1e30f, false, 1e-12, false,
         std::numeric_limits<std::uint64_t>::max(), false},
        {"time, external start opens the door", 0, 2, 2.5f, false, 0.01, true, 0, true},
        {"external input has no door", 2, 2, 2.5f, true, 0.01, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::TriggerSourceSetting record;
        record.source.triggerSource = c.source;
        record.encoder.traceMode = c.traceMode;
        record.encoder.reverseDistance.value = c.reverse;
        // Both gates get the same value, so the external input row proves that neither of them
        // opens a door for source 2.
        record.encoder.gate = c.gate;
        record.time.gate = c.gate;
        std::string failure;
        const auto values = PointCloudGenVekVisitor::Derive(record, c.resolution, c.external, failure);
        ASSERT_TRUE(values.has_value()) << failure;
        EXPECT_EQ(values->reverse_distance, c.reverseDistance);
        EXPECT_EQ(values->door_control, c.door);
    }
    // Source 1 with trace mode 2 is needed here, because it is the only path on which Derive reads
    // the resolution. Zero is missing from the list since it counts as 0.001.
    for (double unusable : {-0.01, std::numeric_limits<double>::quiet_NaN()}) {
        setting::TriggerSourceSetting record;
        record.source.triggerSource = 1;
        record.encoder.traceMode = 2;
        std::string failure;
        EXPECT_FALSE(PointCloudGenVekVisitor::Derive(record, unusable, false, failure).has_value());
        EXPECT_FALSE(failure.empty());
    }
}

TEST(PointCloudTriggerValues, RotaryResolutionIsAFullTurnOverTheDivisor) {
    EXPECT_DOUBLE_EQ(*PointCloudGenVekVisitor::RotaryResolution(1000.0), 0.36);
    EXPECT_DOUBLE_EQ(*PointCloudGenVekVisitor::RotaryResolution(3600.0), 0.1);
    // The last value is positive but so small that 360 / 1e-320 overflows to infinity, which
    // reaches the check on the quotient and not the one on the divisor. NaN already fails the
    // first check.
    for (double refused : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 1e-320}) {
        EXPECT_FALSE(PointCloudGenVekVisitor::RotaryResolution(refused).has_value()) << refused;
    }
}

// The generator of the simulated head, started only for the test.
// The global models (the motion calibration among them), only for the test.
struct CloudGlobalModelsScope {
    // The reply holds a global_model entry only while this manager runs, so a test that reads the
    // entry keeps this scope alive until the reply has arrived. The destructor shuts the manager
    // down again, even when an assertion leaves the test early.
    CloudGlobalModelsScope() { project::GlobalParameterManager::StartUp(); }
    ~CloudGlobalModelsScope() { project::GlobalParameterManager::ShutDown(); }
};

// After every control the restoring step marks the generator dirty: its
// buffers are rebuilt and a new scan period begins.
TEST(PointCloudRestoringStep, RebuildsTheBuffersAndRestartsTheScanPeriod) {
    testing::PointCloudGenScope generator(SensorLayoutInfoType{}, true);
    auto& module = PointCloudGenModule::Instance();
    // One forced update gives a known baseline of exactly one rebuild. The counts are then saved,
    // so that the checks below measure only what the restoring step adds.
    module.dirty_ = true;
    module.DirtyUpdate();
    const std::uint64_t rebuilds = module.RebuildCount();
    const std::uint64_t restarts = module.RestartCount();
    ASSERT_EQ(rebuilds, 1u);
    // The visitor is driven by hand: it enters the generator module and then gets its PreUpdate,
    // with no control or hub behind it.
    PostControlVisitor restoring("CONTROL-X", EModuleTyp_PointCloudGen);
    restoring.EntranceModule(EModuleTyp_PointCloudGen);
    restoring.PreUpdate();
    EXPECT_EQ(module.RestartCount(), restarts + 1);
    EXPECT_EQ(module.RebuildCount(), rebuilds + 1);
    // A cleared flag shows that the rebuild has already happened inside the step and is not left
    // for a later update.
    EXPECT_FALSE(module.dirty_);
    EXPECT_TRUE(module.RestartNeeded());
    EXPECT_EQ(restoring.GetNexVekModule(), EModuleTyp_ReConstruction);
}

// Starts each test from the same settings: time triggering, uniform spacing, part detection off
// and a default surface setting. Helpers build the request, edit or read the shared settings under
// their lock, and walk the visitors.
class ScanPointCloudGenControlTest : public ::testing::Test {
protected:
    // With no names given the layout has no assist sensors, so nothing is forwarded. The layout
    // fixture below passes three names through this parameter.
    explicit ScanPointCloudGenControlTest(std::initializer_list<const char*> assists = {})
        : scope_("MAIN", assists) {
        // The settings manager outlives a single test, so every value the tests depend on is
        // written again here.
        SetCloudSettings([](setting::CoreSettingManager& s) {
            s.ScanModel = 2;
            s.SampleMethod = 1;
            s.SurfaceGen = setting::SurfaceGenSetting{};
            s.TriggerSource.source.triggerSource = 0;
            std::get<0>(s.PartDetection) = false;
        });
    }

    // Wraps the text of a model, as it looks after the edit, in a request for the control. Passing
    // another modelGuid gives a request whose text belongs to the wrong model, which the core step
    // has to turn down.
    std::string CloudRequest(const std::function<void(setting::SurfaceGenSetting&)>& edit,
                             const std::string& modelGuid = scan::ScanCommonGuid::PointCloudGenGuid_) {
        const std::string text = scope_.ModelText(modelGuid, [&](setting::CoreSettingManager& settings) {
            auto lock = settings.Lock();
            edit(settings.SurfaceGen);
        });
        return SettingControlScope::Request(kCloudGuid, 40, "ScanPointCloudGenCmd",
                                            "parameter_serialize_string", text);
    }
    // The lock is held for the whole edit, so several fields change as one step for anyone else
    // who takes it.
    static void SetCloudSettings(const std::function<void(setting::CoreSettingManager&)>& edit) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        edit(settings);
    }
    // The value is returned by copy, so nothing refers to the settings once the lock is gone. T
    // has to be named at the call, because it cannot be deduced from a lambda through
    // std::function.
    template <class T>
    static T Read(const std::function<T(setting::CoreSettingManager&)>& read) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return read(settings);
    }
    // Registers what happens to each visitor the control posts: the setting visitor is taken
    // through the module sequence, while the reply visitor needs only the core. The tests call it
    // before they send their request, so that both handlers are in place.
    void Walk(ControlDriver& driver) {
        driver.Handle<PointCloudGenVekVisitor>([](PointCloudGenVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSettingWalkModules);
        });
        driver.Handle<SendScanPointCloudGenResultToFrontend>(
            [](SendScanPointCloudGenResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }

    // Members are built in this order and destroyed in reverse, so hub and clock exist before the
    // scope and outlive it.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

// The plain successful path on a single sensor. Mode 1 with a length of 42 is followed through to
// the generator, and the reply must list the point-cloud model first, with the trigger and part
// detection models somewhere in the list.
TEST_F(ScanPointCloudGenControlTest, TheSettingReachesCameraAndGeneratorAndTheReplyShowsTheLinkedModels) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout(), true);
    testing::FakePeers peers;
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) {
        s.mode = 1;
        s.fixedLength = 42.0;
    }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kCloudGuid);
    // The run-time GUID of the request has to come back in the reply; ReplyText copies it there.
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    const std::vector<std::string> models = SettingControlScope::ReplyModels(reply);
    ASSERT_FALSE(models.empty());
    EXPECT_EQ(models[0], scan::ScanCommonGuid::PointCloudGenGuid_);
    EXPECT_NE(std::find(models.begin(), models.end(), scan::ScanCommonGuid::TriggleSourceGuid_),
              models.end());
    EXPECT_NE(std::find(models.begin(), models.end(), scan::ScanCommonGuid::PartDetectionGuid_),
              models.end());
    EXPECT_EQ(PointCloudGenModule::Instance().GetSurfaceGenType().mode, 1);
    EXPECT_DOUBLE_EQ(PointCloudGenModule::Instance().GetSurfaceGenType().fixedLength, 42.0);
    // The generator must have worked the change in already. A flag still set would mean that the
    // buffers belong to the old setting.
    EXPECT_FALSE(PointCloudGenModule::Instance().dirty_);
    EXPECT_GE(PointCloudGenModule::Instance().RebuildCount(), 1u);
    EXPECT_GE(head.Camera().trigger_space_calls, 1) << "time triggering programs the camera's spacing";
    // The layout has no other sensors, so nothing may be published and no wait may stay open.
    EXPECT_TRUE(peers.Published().empty());
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// Each row starts from time triggering with detection off, sends one edit and compares what the
// core step made of it. The generator must hold the same mode as the settings, which shows that
// the copy was taken after the reconciliation.
TEST_F(ScanPointCloudGenControlTest, TheSettingIsReconciledWithTriggerUniformSpacingAndMotion) {
    struct Case {
        const char* what;
        std::int32_t sampleMethod;
        std::int32_t previousMode;
        std::function<void(setting::SurfaceGenSetting&)> edit;
        std::int32_t mode;
        bool partDetection;
        std::int32_t triggerSource;
    };
    // The second and third rows send the same edit without uniform spacing and differ only in the
    // previous mode. Falling back to 2 leaves detection off, while falling back to 0 keeps mode 0
    // and so switches detection on.
    const Case cases[] = {
        {"rotary switches to encoder triggering", 1, 1,
         [](auto& s) {
             s.mode = 3;
             s.countsPerRevolution = 1000.0;
         },
         3, false, 1},
        {"parts without uniform spacing keep the previous mode", 0, 2, [](auto& s) { s.mode = 0; }, 2, false,
         0},
        {"parts twice without uniform spacing switch detection on", 0, 0, [](auto& s) { s.mode = 0; }, 0,
         true, 0},
        {"parts with uniform spacing switch detection on", 1, 1, [](auto& s) { s.mode = 0; }, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        testing::PointCloudGenScope generator(scope_.Layout());
        CloudGlobalModelsScope globals;
        SetCloudSettings([&](setting::CoreSettingManager& s) {
            s.SampleMethod = c.sampleMethod;
            s.SurfaceGen.mode = c.previousMode;
            s.TriggerSource.source.triggerSource = 0;
            std::get<0>(s.PartDetection) = false;
            // Makes the global calibration the one in use, so the rotary resolution is written
            // where the checks below read it, and not into the job's calibration.
            s.UseGlobalMotionCalibration = true;
        });
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(CloudRequest(c.edit));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.SurfaceGen.mode; }), c.mode);
        EXPECT_EQ(Read<bool>([](auto& s) { return std::get<0>(s.PartDetection); }), c.partDetection);
        EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.TriggerSource.source.triggerSource; }),
                  c.triggerSource);
        EXPECT_EQ(PointCloudGenModule::Instance().GetSurfaceGenType().mode, c.mode);
        // A divisor of 1000 gives 360 / 1000 = 0.36. The same number has to arrive in the global
        // calibration and in the generator.
        if (c.mode == 3) {
            EXPECT_DOUBLE_EQ(
                Read<double>([](auto& s) { return s.GlobalMotionCalibrationSetting.resolution.value; }),
                0.36);
            EXPECT_DOUBLE_EQ(PointCloudGenModule::Instance().motion_resolution_, 0.36);
            Json::Value result;
            // The result is JSON text inside a string field of the reply, so it needs a parse of
            // its own before global_model can be read.
            ASSERT_TRUE(
                utility::ParseJsonText(driver.Replies()[0]["ret_param_serialize_string"].asString(), result));
            EXPECT_EQ(result["global_model"]["guid"].asString(),
                      project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_)
                << result;
        }
        // Lets the clock run out so that no pending wait reaches into the next case.
        clock_.Expire();
    }
}

// Covers two ways to fail in the core step: a rotary divisor that is refused after loading and
// rolled back, and a text that is not accepted for the point-cloud model. Both must end in an
// error reply with the old settings in place.
TEST_F(ScanPointCloudGenControlTest, UnusableRequestsChangeNothingAndEndWithAnError) {
    struct Case {
        const char* what;
        std::int32_t triggerSource;
        std::function<void(setting::SurfaceGenSetting&)> edit;
        std::string modelGuid;
    };
    const Case cases[] = {
        {"a rotation divisor of zero", 1,
         [](auto& s) {
             s.mode = 3;
             s.countsPerRevolution = 0.0;
         },
         scan::ScanCommonGuid::PointCloudGenGuid_},
        {"the text of another model", 0, [](auto&) {}, scan::ScanCommonGuid::TriggleSourceGuid_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        testing::PointCloudGenScope generator(scope_.Layout());
        SetCloudSettings([&](setting::CoreSettingManager& s) {
            s.SurfaceGen = setting::SurfaceGenSetting{};
            s.TriggerSource.source.triggerSource = c.triggerSource;
        });
        testing::FakePeers peers;
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(CloudRequest(c.edit, c.modelGuid));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        // Mode 1 and start control 0 are the defaults written before the request. Finding mode 3
        // here after the first case would mean that the rollback was missed.
        EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.SurfaceGen.mode; }), 1);
        EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.SurfaceGen.startStopControl; }), 0);
        // Camera calls and rebuilds at zero prove that the walk stopped in the core and did not
        // reach the later modules.
        EXPECT_EQ(head.Camera().trigger_space_calls, 0);
        EXPECT_EQ(PointCloudGenModule::Instance().RebuildCount(), 0u);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// Source 2, mode 2 and start control 1 together form the combination the core step refuses. Unlike
// the cases above it is no error: the mode stays 2, only the start control drops to 0, and the
// reply is a normal one.
TEST_F(ScanPointCloudGenControlTest, ExternalStartOnExternalInputGoesBackToSoftwareStartAndIsAnswered) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    SetCloudSettings([](setting::CoreSettingManager& s) {
        s.SurfaceGen = setting::SurfaceGenSetting{};
        s.TriggerSource.source.triggerSource = 2;
    });
    testing::FakePeers peers;
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) {
        s.mode = 2;
        s.startStopControl = 1;
    }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.SurfaceGen.mode; }), 2);
    EXPECT_EQ(Read<std::int32_t>([](auto& s) { return s.SurfaceGen.startStopControl; }), 0);
    // Nothing past the core takes the request.
    EXPECT_EQ(head.Camera().trigger_space_calls, 0);
    EXPECT_EQ(PointCloudGenModule::Instance().RebuildCount(), 0u);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// The fixture's time triggering would normally program the camera's spacing. With the master flag
// set that part is skipped, yet the generator still has to receive mode 2.
TEST_F(ScanPointCloudGenControlTest, AMasterDrivenTriggerLeavesTheCameraSpacingAlone) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    {
        auto& camera = setting::CoreSettingManager::Instance();
        auto lock = camera.Lock();
        camera.MultiSensorMaster = true;
    }
    testing::FakePeers peers;
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) { s.mode = 2; }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(head.Camera().trigger_space_calls, 0);
    EXPECT_EQ(PointCloudGenModule::Instance().GetSurfaceGenType().mode, 2);
}

// The head's camera, also recording the door and the reverse travel.
class CloudHeadCamera : public testing::RecordingHeadCamera {
public:
    // Stores 0 or 1, so that together with the initial -1 a test can tell a door set to closed
    // from a door that was never set.
    void SetDoorControlEn(bool enable) override { door = enable ? 1 : 0; }
    void SetTraceReverseDistance(std::uint64_t distance) override { reverse_distance = distance; }

    int door = -1;
    std::uint64_t reverse_distance = 0;
};

// Same fixture and starting settings, but with three assist sensors, so an applied setting is also
// forwarded and the reply depends on their answers.
class ScanPointCloudGenLayoutTest : public ScanPointCloudGenControlTest {
protected:
    ScanPointCloudGenLayoutTest() : ScanPointCloudGenControlTest({"A", "B", "C"}) {}
};

// Follows the trigger values to both receivers, this sensor's camera and the master. The reverse
// travel is 2.5 * 4 / 0.01 = 1000 in both places.
TEST_F(ScanPointCloudGenLayoutTest, MasterTakesTheTriggerValuesAndEveryAssistTheFrameRate) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    SetCloudSettings([](setting::CoreSettingManager& s) {
        s.TriggerSource.source.triggerSource = 1;
        s.TriggerSource.encoder.traceMode = 2;
        s.TriggerSource.encoder.autoReverseDistance = false;
        s.TriggerSource.encoder.reverseDistance.value = 2.5f;
        s.UseGlobalMotionCalibration = true;
        s.GlobalMotionCalibrationSetting.resolution.value = 0.01;
    });
    auto camera = std::make_shared<CloudHeadCamera>();
    // Comes after the simulated head is set up, so that this recording camera is the one the
    // modules use from here on.
    CamearManager::Instance().UseCamera(camera);
    testing::FakePeers& peers = scope_.Peers();
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) { s.mode = 1; }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];

    // Two texts for three assist sensors: one array for the master and one frame-rate command that
    // all of them share. The master's text is the first, as assistFirst is not set.
    ASSERT_EQ(peers.Published().size(), 2u);
    const Json::Value& master = peers.Published()[0];
    ASSERT_TRUE(master.isArray()) << master;
    std::vector<std::string> names;
    for (const Json::Value& command : master) {
        names.push_back(command["name"].asString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"MasterSetDoorControlCmd", "MasterSetTriggerDistanceCmd",
                                               "MasterSetReverseModeCmd", "MasterSetReverseDistanceCmd"}));
    // Index 3 is the reverse distance, in the order checked just above.
    EXPECT_EQ(master[3]["reverse_distance"].asUInt(), 1000u) << master;
    EXPECT_EQ(camera->reverse_distance, 1000u);
    // No gate is set and no external start is asked for, so the door must be closed. The value 0
    // also proves that the call was made, since -1 would remain without it.
    EXPECT_EQ(camera->door, 0);
    EXPECT_GT(camera->trigger_space, 0u);
    // Camera and master must work with the same spacing, otherwise the sensors would be triggered
    // at different distances.
    EXPECT_EQ(camera->trigger_space, master[1]["trigger_distance"].asUInt64());
    const Json::Value& assist = peers.Published()[1];
    EXPECT_EQ(assist["guid"].asString(), "A9BA7D1F-0907-4FA8-A427-684EECCA5D0E");
    EXPECT_GT(assist["module_fps"].asDouble(), 0.0);
    EXPECT_FALSE(assist["run_time_guid"].asString().empty());
    // One GUID covers the whole round, so answers to either text count towards the same wait.
    EXPECT_EQ(assist["run_time_guid"], master[0]["run_time_guid"]);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// Sensor B never answers, so the control has to hold its reply until the wait runs out and then
// report an error that names B.
TEST_F(ScanPointCloudGenLayoutTest, ASilentAssistEndsTheRequestWithAnErrorAfterTheWait) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    testing::FakePeers& peers = scope_.Peers();
    peers.Script("B", testing::PeerBehaviour::Silent);
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) { s.mode = 2; }));
    // Running until both texts are out makes sure that the wait is open. Settle then gives every
    // other answer time to arrive, so an empty reply list can only be due to B.
    ASSERT_TRUE(driver.RunUntil([&] { return peers.Published().size() >= 2; }));
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty()) << "still waiting for B";
    // Time moves only by hand here: Expire ends the wait, and what it returns has to be delivered
    // to the driver before the control can react.
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find('B'), std::string::npos)
        << driver.Replies()[0];
}

// The same refused combination as on the single sensor, now with assist sensors present.
// ForwardsSetting turns false for a refused report, so the request is answered at once, with
// nothing published and no wait opened.
TEST_F(ScanPointCloudGenLayoutTest, ARefusedRequestSendsNothingToTheOtherSensors) {
    testing::SimulatedHead head(scope_.Layout());
    testing::PointCloudGenScope generator(scope_.Layout());
    SetCloudSettings([](setting::CoreSettingManager& s) { s.TriggerSource.source.triggerSource = 2; });
    testing::FakePeers& peers = scope_.Peers();
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(CloudRequest([](setting::SurfaceGenSetting& s) {
        s.mode = 2;
        s.startStopControl = 1;
    }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_TRUE(peers.Published().empty());
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
