/*
 * Checks a scan-mode change at two levels. The static helpers of the visitor are fed tables of
 * trigger settings, with no modules involved. The control tests then send a JSON request through a
 * ControlDriver, let the registered visitors walk faked modules, and look at the reply, the stored
 * settings and what was published to the peers. Settings live in one process-wide manager, so
 * tests set the values they depend on before the request goes out. Time is a manual clock, so a
 * wait for a peer ends only when a test expires it.
 */
#include "Quorvane/route/acquisition/ScanModelControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::EditSettings;
using testing::FakePeers;

// The five modules for which the visitor overrides a step, from core to the batch report. A step
// added to the visitor for another module would not run in these tests until its flag is added
// here.
constexpr std::uint32_t kScanModelWalkModules = EModuleTyp_Core | EModuleTyp_ReConstruction |
                                                EModuleTyp_MultiSensorSync | EModuleTyp_PointCloudGen |
                                                EModuleTyp_BatchCmd;
// The reply has to carry this same value in its guid field, which is how the tests tie a reply to
// the request type.
const char* const kScanModelRequestGuid = "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7";

// Besides the numbers, this pins which sources program the camera trigger: 0 (time) and 1
// (encoder) do, 2 and 3 do not. For the latter two the door stays off even when a gate is set in
// the record.
TEST(ScanModeTriggerValues, DoorAndReverseTravelFollowTheSourceAndTheStep) {
    struct Case {
        const char* what;
        std::function<void(setting::TriggerSourceSetting&)> edit;
        double step;
        bool surfaceExternal;
        std::uint64_t reverseDistance;
        bool door;
        bool programs;
    };
    const Case cases[] = {
        {"encoder, reverse mode 2, 10 mm over 0.5 mm",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 2;
             // 10 mm over 0.5 mm per count is 20, and the expected 80 is four times that. The same
             // factor shows in the zero-step case below: 0.25 / 0.001 = 250, expected 1000.
             r.encoder.reverseDistance.value = 10.0f;
         },
         0.5, false, 80, false, true},
        {"encoder, reverse mode 1 travels nothing back",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 1;
             // The distance is the same 10 mm as in the case before, so the expected 0 can only
             // come from traceMode 1. The gate is set as well, to show that the door follows it
             // independently of the reverse travel.
             r.encoder.reverseDistance.value = 10.0f;
             r.encoder.gate = true;
         },
         0.5, false, 0, true, true},
        {"a zero step reads as 0.001",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 2;
             // Read as 0.001, a zero step gives a finite count instead of a division by zero. Zero
             // is therefore a usable step, unlike the negative and NaN steps refused in the next
             // test.
             r.encoder.reverseDistance.value = 0.25f;
         },
         0.0, false, 1000, false, true},
        {"a reverse travel beyond 64 bits saturates",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 2;
             // Still a finite float, so it is not refused as unusable. Divided by 1e-15 it gives
             // about 3e53, far above the 1.8e19 or so that 64 bits hold, and converting such a
             // double to an integer without a range check is undefined in C++.
             r.encoder.reverseDistance.value = 3.0e38f;
         },
         1e-15, false, std::numeric_limits<std::uint64_t>::max(), false, true},
        {"time: the external start forces the door",
         [](auto& r) {
             r.source.triggerSource = 0;
             // The gate is off in the record, so the expected door comes solely from the
             // surfaceExternal flag of this case.
             r.time.gate = false;
         },
         0.5, true, 0, true, true},
        {"external input programs nothing",
         [](auto& r) {
             r.source.triggerSource = 2;
             // Both things that open the door elsewhere are present here, the encoder gate and the
             // external start. Source 2 must ignore them, because nothing is programmed into the
             // camera for it.
             r.encoder.gate = true;
         },
         0.5, true, 0, false, false},
        {"software programs nothing",
         [](auto& r) {
             r.source.triggerSource = 3;
             r.software.gate = true;
         },
         0.5, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, so that fields a case does not edit hold their defaults
        // and not the values of the case before.
        setting::TriggerSourceSetting record;
        c.edit(record);
        std::string failure;
        const auto values = ScanModelGlobalVekVisitor::Derive(record, c.step, c.surfaceExternal, failure);
        ASSERT_TRUE(values.has_value()) << failure;
        EXPECT_EQ(values->reverse_distance, c.reverseDistance);
        EXPECT_EQ(values->door_control, c.door);
        EXPECT_EQ(values->programs_trigger, c.programs);
    }
}

// Derive must return no value and also fill in a reason. Each case spoils one input and keeps the
// other valid, so a refusal can be put down to that input.
TEST(ScanModeTriggerValues, StepsAndTravelsThatAreNoNumbersAreRefused) {
    struct Case {
        const char* what;
        double step;
        float reverse;
    };
    const Case cases[] = {
        {"a step that is not a number", std::numeric_limits<double>::quiet_NaN(), 1.0f},
        {"a negative step", -0.5, 1.0f},
        {"a reverse distance that is not a number", 0.5, std::numeric_limits<float>::quiet_NaN()},
        {"a negative reverse distance", 0.5, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::TriggerSourceSetting record;
        record.source.triggerSource = 1;
        // Reverse mode 2 is needed for the distance to count. In mode 1 the travel is 0 whatever
        // the distance says, as the table above shows.
        record.encoder.traceMode = 2;
        record.encoder.reverseDistance.value = c.reverse;
        std::string failure;
        EXPECT_FALSE(ScanModelGlobalVekVisitor::Derive(record, c.step, false, failure).has_value());
        EXPECT_FALSE(failure.empty());
    }
}

// Surface mode 3 turns the sources tried here (0, 1 and 2) into 1. Surface mode 2 with start/stop
// control 1 turns source 2 into 0 but leaves 1 alone, and with control 0 it leaves 2 alone. Modes
// 0 and 1 keep the source they were given.
TEST(ScanModeTriggerValues, SurfaceModeKeepsTheTriggerSourceItsCloudsCanTake) {
    struct Case {
        std::int32_t surfaceMode;
        std::int32_t startStop;
        std::int32_t source;
        std::int32_t kept;
    };
    const Case cases[] = {
        {2, 1, 2, 0}, {2, 1, 1, 1}, {2, 0, 2, 2}, {3, 0, 0, 1},
        {3, 0, 2, 1}, {3, 0, 1, 1}, {0, 0, 3, 3}, {1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        setting::SurfaceGenSetting surface;
        surface.mode = c.surfaceMode;
        surface.startStopControl = c.startStop;
        EXPECT_EQ(ScanModelGlobalVekVisitor::SurfaceTriggerSource(surface, c.source), c.kept)
            << c.surfaceMode << "/" << c.startStop << "/" << c.source;
    }
}

// A main sensor with the assist sensors A and B and a master, on a current
// job; the modules of the walk are fakes, those that do not run are passed.
class ScanModelControlTest : public ::testing::Test {
protected:
    // The layout names a master whatever list is passed; only the assist sensors vary. The
    // standalone fixture relies on this when it passes an empty list.
    explicit ScanModelControlTest(std::initializer_list<const char*> assists = {"A", "B"})
        : scope_("MAIN", assists), layout_(scope_.Layout()) {}

    // The request: the job's scan-mode model holding `mode`, or the text of
    // the model named; the settings are left as they were.
    std::string ScanModelRequest(std::int32_t mode,
                                 const std::string& modelGuid = scan::ScanCommonGuid::ScanModeGuid_) {
        // The edit goes into the model's text only. The stored mode must stay as it was, otherwise
        // a test comparing it after the request could pass without the visitor having done
        // anything.
        return RequestWithText(scope_.ModelTextWith(modelGuid, &setting::CoreSettingManager::ScanModel,
                                                    [mode](std::int32_t& scanMode) { scanMode = mode; }));
    }
    // Takes the text unchecked, so that tests can also send text that is no valid model. The
    // run-time id REQ-M is what the replies are compared with.
    static std::string RequestWithText(const std::string& text) {
        return testing::SettingControlScope::Request(kScanModelRequestGuid, 12, "ScanModelCmd",
                                                     "scan_model_str", text, "REQ-M");
    }
    // Reads under the settings' lock and returns a copy, so callers hold no lock while the driver
    // goes on running.
    static std::int32_t StoredScanModel() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.ScanModel;
    }
    static std::int32_t StoredTriggerSource() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.TriggerSource.source.triggerSource;
    }
    // Must be called before the request is sent, since it tells the driver how to handle the two
    // visitors the control issues: first the walk through the modules, then the one that composes
    // the reply, which needs the core module only.
    static void WalkScanModel(ControlDriver& driver) {
        driver.Handle<ScanModelGlobalVekVisitor>(
            [](ScanModelGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, kScanModelWalkModules); });
        driver.Handle<SendScanModelResultToFrontend>(
            [](SendScanModelResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    // The peers of the layout: its assist sensors and a master.
    FakePeers Peers() const { return scope_.FreshPeers(); }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlScope scope_;
    // Refers to the layout owned by scope_ and must stay declared after it, because members are
    // initialised in declaration order.
    const SensorLayoutInfoType& layout_;
};

TEST_F(ScanModelControlTest, AssistsTakeTheModeAndTheMasterTheCommandsOfTheTriggerSource) {
    for (const testing::TriggerModeCase& c : testing::TriggerModeCases({"MasterSetTrigModeCmd"})) {
        SCOPED_TRACE(c.what);
        EditSettings([&](auto& s) {
            c.edit(s.TriggerSource);
            // Set again for each case, because the case before left mode 0 behind. Starting from 1
            // makes the stored 0 further down proof of a change.
            s.ScanModel = 1;
            // The row is keyed by the main sensor's own id. Of its values the message to the
            // assists is checked for 1 (material type), 20 (threshold), 100 (maximum width), 2
            // (selection) and the last one, 5 (minimum width).
            s.AdvanceMaterialSettingTable["MAIN"] = {1, 20, 100, 2, 7, 1.5, 7, 7, 5};
        });
        FakePeers peers = Peers();
        ControlDriver driver(hub_, layout_, peers);
        WalkScanModel(driver);
        driver.Request(ScanModelRequest(0));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();

        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kScanModelRequestGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-M");
        Json::Value scanMode;
        ASSERT_TRUE(utility::ParseJsonText(reply["scan_model_str"].asString(), scanMode));
        EXPECT_EQ(scanMode["guid"].asString(), scan::ScanCommonGuid::ScanModeGuid_);
        Json::Value models;
        // The field holds JSON as text inside the JSON reply, so it needs a parse of its own. The
        // scan-mode model has to come first in the list, ahead of the models that depend on it.
        ASSERT_TRUE(utility::ParseJsonText(reply["parameter_serialize_string"].asString(), models));
        ASSERT_TRUE(models["models"].isArray() && !models["models"].empty()) << models;
        EXPECT_EQ(models["models"][0]["guid"].asString(), scan::ScanCommonGuid::ScanModeGuid_);
        EXPECT_EQ(StoredScanModel(), 0);

        // Two messages although there are three peers: one object shared by the assist sensors A
        // and B, then one array of commands for the master. The indices below rely on that order.
        ASSERT_EQ(peers.Published().size(), 2u);
        const Json::Value& assist = peers.Published()[0];
        EXPECT_EQ(assist["guid"].asString(), "8E26FC98-56A5-4DF7-9544-55F5BF53D484");
        EXPECT_EQ(assist["scan_model"].asInt(), 0);
        // Compared with the stored source and not with a constant, since the source differs from
        // case to case.
        EXPECT_EQ(assist["triggerMode"].asInt(), StoredTriggerSource());
        EXPECT_EQ(assist["advance_material"]["material_type"].asInt(), 1);
        EXPECT_EQ(assist["advance_material"]["spot_threshold"].asInt(), 20);
        EXPECT_EQ(assist["advance_material"]["spot_width_max"].asInt(), 100);
        EXPECT_EQ(assist["advance_material"]["spot_selection"].asInt(), 2);
        EXPECT_EQ(assist["advance_material"]["spot_width_min"].asInt(), 5);
        const Json::Value& master = peers.Published()[1];
        ASSERT_TRUE(master.isArray());
        std::vector<std::string> names;
        for (const Json::Value& command : master) {
            names.push_back(command["name"].asString());
            // The master's commands share the run-time id of the assists' message, so both belong
            // to one forwarded change.
            EXPECT_EQ(command["run_time_guid"], assist["run_time_guid"]);
        }
        EXPECT_EQ(names, c.master);
        // A camera batch opened for the change must be closed again by the time the request is
        // answered.
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(ScanModelControlTest, TheReverseTravelSentToTheMasterIsInCounts) {
    EditSettings([](auto& s) {
        s.ScanModel = 1;
        s.TriggerSource.source.triggerSource = 1;
        s.TriggerSource.encoder.traceMode = 2;
        s.TriggerSource.encoder.autoReverseDistance = false;
        s.TriggerSource.encoder.reverseDistance = {10.0f, 0.0001f, 1000.0f};
        s.UseGlobalMotionCalibration = true;
        // With the global calibration in use this is the step in mm per count, so 10 mm must
        // arrive as 80, the same figure as in the Derive table.
        s.GlobalMotionCalibrationSetting.resolution.value = 0.5;
    });
    FakePeers peers = Peers();
    ControlDriver driver(hub_, layout_, peers);
    WalkScanModel(driver);
    // The mode requested is the one already stored. The change is forwarded to the assists and the
    // master all the same.
    driver.Request(ScanModelRequest(1));
    ASSERT_TRUE(driver.RunUntilReplied());
    ASSERT_EQ(peers.Published().size(), 2u);
    const Json::Value& master = peers.Published()[1];
    // The size is asserted before the fifth command is read, as the reverse distance is expected
    // in that one.
    ASSERT_EQ(master.size(), 5u) << master;
    EXPECT_EQ(master[4]["reverse_distance"].asUInt(), 80u) << master;
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
}

TEST_F(ScanModelControlTest, SurfaceModeStoresTheTriggerSourceItsCloudsTake) {
    testing::SeriesScope series;
    struct Case {
        std::int32_t surfaceMode;
        std::int32_t startStop;
        std::int32_t source;
        std::int32_t stored;
    };
    // One case for each outcome: mode 3 moves source 0 to 1, mode 2 with start/stop control moves
    // 2 to 0, and mode 2 without it keeps 2.
    const Case cases[] = {{3, 0, 0, 1}, {2, 1, 2, 0}, {2, 0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.surfaceMode) + "/" + std::to_string(c.startStop));
        EditSettings([&](auto& s) {
            s.ScanModel = 1;
            s.SurfaceGen.mode = c.surfaceMode;
            s.SurfaceGen.startStopControl = c.startStop;
            s.TriggerSource.source.triggerSource = c.source;
        });
        FakePeers peers = Peers();
        ControlDriver driver(hub_, layout_, peers);
        WalkScanModel(driver);
        driver.Request(ScanModelRequest(2));
        ASSERT_TRUE(driver.RunUntilReplied());
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(StoredTriggerSource(), c.stored);
        ASSERT_FALSE(peers.Published().empty());
        // The assists must be told the corrected source, not the one that was set before the
        // request; otherwise they would trigger differently from the main sensor.
        EXPECT_EQ(peers.Published()[0]["triggerMode"].asInt(), c.stored);
        clock_.Expire();
    }
    // Puts the surface settings back to their defaults, so that the last case's mode 2 does not
    // correct the trigger source of a later test.
    EditSettings([](auto& s) {
        s.ScanModel = 1;
        s.SurfaceGen = setting::SurfaceGenSetting{};
    });
}

TEST_F(ScanModelControlTest, UnusableRequestsChangeNothingSendNothingAndAreAnsweredWithTheMode) {
    // No error reaches the desktop program: the reply shows the mode unchanged.
    struct Case {
        const char* what;
        std::string text;  // sent as it is when not empty
        std::int32_t mode;
        std::string modelGuid;
    };
    const Case cases[] = {
        {"a text that is no JSON", "{not json", 0, ""},
        {"a text that names no model", "{}", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditSettings([](auto& s) { s.ScanModel = 1; });
        FakePeers peers = Peers();
        ControlDriver driver(hub_, layout_, peers);
        WalkScanModel(driver);
        driver.Request(c.text.empty() ? ScanModelRequest(c.mode, c.modelGuid) : RequestWithText(c.text));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-M");
        EXPECT_EQ(StoredScanModel(), 1);
        // Other messages to the peers would be tolerated here. Ruled out are the scan-mode message
        // to the assists, known by its guid, and the master's trigger command, known by its name.
        // The latter travels in an array, hence the look at the first element.
        for (const Json::Value& sent : peers.Published()) {
            const Json::Value& first = sent.isArray() ? sent[0] : sent;
            EXPECT_NE(first["guid"].asString(), "8E26FC98-56A5-4DF7-9544-55F5BF53D484");
            EXPECT_NE(first["name"].asString(), "MasterSetTrigModeCmd");
        }
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// The text of the request is valid here; it is the stored calibration step that Derive refuses.
// The failure stops the change and the forwarding, yet the control reports no error, so the reply
// looks like a successful one with the old mode.
TEST_F(ScanModelControlTest, ANegativeMotionStepLeavesTheModeAndIsAnsweredWithIt) {
    EditSettings([](auto& s) {
        s.ScanModel = 1;
        s.UseGlobalMotionCalibration = true;
        s.GlobalMotionCalibrationSetting.resolution.value = -0.5;
    });
    FakePeers peers = Peers();
    ControlDriver driver(hub_, layout_, peers);
    WalkScanModel(driver);
    driver.Request(ScanModelRequest(2));
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(StoredScanModel(), 1);
    // Replaces the negative step with a usable one, because a later change of the scan mode would
    // be refused with it.
    EditSettings([](auto& s) { s.GlobalMotionCalibrationSetting.resolution.value = 0.0001; });
}

TEST_F(ScanModelControlTest, AMasterThatStaysSilentEndsTheRequestWithAnErrorAfterTheWait) {
    EditSettings([](auto& s) { s.ScanModel = 1; });
    FakePeers peers = Peers();
    peers.Script(FakePeers::kMaster, testing::PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers);
    WalkScanModel(driver);
    driver.Request(ScanModelRequest(0));
    // Both messages must be out before the clock is expired, since the wait for the master's
    // answer only matters once it has been asked.
    ASSERT_TRUE(driver.RunUntil([&] { return peers.Published().size() >= 2; }));
    driver.Settle();
    // No reply yet shows that the control really waits for the master and does not answer as soon
    // as its own modules are done.
    EXPECT_TRUE(driver.Replies().empty());
    driver.Deliver(clock_.Expire());
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
}

class ScanModelStandaloneTest : public ScanModelControlTest {
protected:
    // The empty list has to be passed explicitly, as leaving the argument out would bring in the
    // assists A and B.
    ScanModelStandaloneTest() : ScanModelControlTest({}) {}
};

// Alone, the sensor answers after its own modules; nobody else is told,
// although the layout names a master.
TEST_F(ScanModelStandaloneTest, WithoutAssistSensorsNothingIsForwarded) {
    // Starts from surface mode so that the stored 1 at the end proves the change was applied
    // locally, even though nothing is forwarded.
    EditSettings([](auto& s) { s.ScanModel = 2; });
    FakePeers peers = Peers();
    ControlDriver driver(hub_, layout_, peers);
    WalkScanModel(driver);
    driver.Request(ScanModelRequest(1));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(StoredScanModel(), 1);
    EXPECT_TRUE(peers.Published().empty());
}

// Leaving video mode on a head with and without its calibration file:
// without it there is no reconstruction and no measuring window, the camera
// keeps its own and the mode is taken all the same.
TEST_F(ScanModelStandaloneTest, LeavingVideoModeWorksWhetherOrNotTheReconstructionRuns) {
    for (const bool calibrated : {true, false}) {
        SCOPED_TRACE(calibrated ? "calibrated head" : "head without calibration");
        testing::SimulatedHead head(layout_, "Q2205-tx48-arm_rebuild", calibrated);
        // Makes sure the head is in the state the case is about. Otherwise the uncalibrated round
        // could pass with a running reconstruction.
        ASSERT_EQ(head.Reconstruction().IsReconstructionReady(), calibrated);
        // The order matters: mode 0 puts the head into video mode, and mode 1 then leaves it on
        // the same head, which is the step under test.
        for (const std::int32_t mode : {0, 1}) {
            SCOPED_TRACE(mode);
            FakePeers peers = Peers();
            ControlDriver driver(hub_, layout_, peers);
            WalkScanModel(driver);
            driver.Request(ScanModelRequest(mode));
            ASSERT_TRUE(driver.RunUntilReplied());
            driver.Settle();
            ASSERT_EQ(driver.Replies().size(), 1u);
            EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
            EXPECT_EQ(StoredScanModel(), mode);
            EXPECT_EQ(head.Reconstruction().GetScanMode(), mode);
            // Image mode has to follow the scan mode on both heads: on for mode 0, off for mode 1,
            // even where no reconstruction is ready.
            EXPECT_EQ(head.Reconstruction().GetImageMode(), mode == 0);
        }
    }
}

}  // namespace
}  // namespace Quorvane::route
