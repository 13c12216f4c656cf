#include "Quorvane/route/acquisition/ScanTriggerSourceControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr std::uint32_t kTriggerWalkModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen | EModuleTyp_BatchCmd;
const char* const kTriggerRequestGuid = "492BC3FC-9212-4772-B811-5313B8DD35A9";

// An encoder record in bi-directional mode travelling back reverse mm as set,
// not as the point spacing gives it.
std::function<void(setting::TriggerSourceSetting&)> TriggerEncoderReverse(float reverse) {
    return [reverse](setting::TriggerSourceSetting& r) {
        r.source.triggerSource = 1;
        r.encoder.traceMode = 2;
        r.encoder.autoReverseDistance = false;
        r.encoder.reverseDistance.value = reverse;
    };
}

// An external-input record delaying by delay, in microseconds (unit 0) or mm.
std::function<void(setting::TriggerSourceSetting&)> TriggerExternalDelay(std::int32_t unit, float delay) {
    return [unit, delay](setting::TriggerSourceSetting& r) {
        r.source.triggerSource = 2;
        r.external.delayUnit = unit;
        r.external.delay.value = delay;
    };
}

TEST(TriggerDerivedValues, CameraValuesFollowTheRecordAndTheCalibrationStep) {
    struct Case {
        const char* what;
        std::function<void(setting::TriggerSourceSetting&)> edit;
        double step;
        bool forcedDoor;
        std::uint64_t reverseDistance;
        std::uint64_t delay;
        bool door;
    };
    const Case cases[] = {
        {"encoder, reverse value 0.5", TriggerEncoderReverse(0.5f), 0.001, false, 2000, 0, false},
        {"encoder, reverse from point space 0.1",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 2;
             r.encoder.autoReverseDistance = true;
             r.encoder.spacing.value = 0.1f;
         },
         0.001, false, 1200, 0, false},
        {"a zero step reads as 0.001", TriggerEncoderReverse(0.25f), 0.0, false, 1000, 0, false},
        {"encoder without reverse travel, forced door",
         [](auto& r) {
             r.source.triggerSource = 1;
             r.encoder.traceMode = 1;
             r.encoder.reverseDistance.value = 0.5f;
         },
         0.001, true, 0, 0, true},
        {"a reverse distance beyond 64 bits saturates", TriggerEncoderReverse(196605.0f), 1e-15, false,
         std::numeric_limits<std::uint64_t>::max(), 0, false},
        {"external input, delay in microseconds", TriggerExternalDelay(0, 250.7f), 0.01, true, 0, 250, false},
        {"external input, delay in mm", TriggerExternalDelay(1, 250.7f), 0.01, false, 0, 100279, false},
        {"time, gate closed but forced",
         [](auto& r) {
             r.source.triggerSource = 0;
             r.time.gate = false;
         },
         0.001, true, 0, 0, true},
        {"software takes its own gate only",
         [](auto& r) {
             r.source.triggerSource = 3;
             r.software.gate = false;
         },
         0.001, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::TriggerSourceSetting record;
        c.edit(record);
        std::string failure;
        const auto values =
            ScanTriggerSourceStateToGlobalVekVisitor::Derive(record, c.step, c.forcedDoor, failure);
        ASSERT_TRUE(values.has_value()) << failure;
        EXPECT_EQ(values->reverse_distance, c.reverseDistance);
        EXPECT_EQ(values->delay, c.delay);
        EXPECT_EQ(values->door_control, c.door);
    }
}

TEST(TriggerDerivedValues, StepsAndDelaysThatAreNoNumbersAreRefused) {
    struct Case {
        const char* what;
        double step;
        std::int32_t delayUnit;
        float delay;
    };
    const Case cases[] = {
        {"a step that is not a number", std::numeric_limits<double>::quiet_NaN(), 1, 10.0f},
        {"a negative step", -0.01, 1, 10.0f},
        {"a delay that is not a number", 0.01, 0, std::numeric_limits<float>::quiet_NaN()},
        {"a negative delay", 0.01, 1, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::TriggerSourceSetting record;
        record.source.triggerSource = 2;
        record.external.delayUnit = c.delayUnit;
        record.external.delay.value = c.delay;
        std::string failure;
        EXPECT_FALSE(
            ScanTriggerSourceStateToGlobalVekVisitor::Derive(record, c.step, false, failure).has_value());
        EXPECT_FALSE(failure.empty());
    }
}

TEST(TriggerModeRefusal, SurfaceGenerationDecidesWhichModesAreAllowed) {
    struct Case {
        const char* what;
        std::int32_t scanMode;
        std::int32_t surfaceMode;
        std::int32_t startStop;
        std::int32_t mode;
        bool allowed;
    };
    const Case cases[] = {
        {"profile mode takes anything", 1, 3, 0, 2, true},
        {"variable length, external start: external input refused", 2, 2, 1, 2, false},
        {"variable length, external start: encoder", 2, 2, 1, 1, true},
        {"variable length, software start: external input", 2, 2, 0, 2, true},
        {"rotational: time refused", 2, 3, 0, 0, false},
        {"rotational: encoder", 2, 3, 0, 1, true},
        {"continuous: software", 2, 0, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::SurfaceGenSetting surface;
        surface.mode = c.surfaceMode;
        surface.startStopControl = c.startStop;
        EXPECT_EQ(ScanTriggerSourceStateToGlobalVekVisitor::ModeAllowed(c.scanMode, surface, c.mode),
                  c.allowed);
    }
}

// A main sensor with the assist sensors A and B and a master, on a current
// job; with assist sensors the camera is left to the master, so the walk
// needs no camera.
class ScanTriggerSourceControlTest : public ::testing::Test {
protected:
    explicit ScanTriggerSourceControlTest(std::initializer_list<const char*> assists = {"A", "B"})
        : scope_("MAIN", assists), layout_(scope_.Layout()), peers_(scope_.Peers()) {}

    // The request: the job's trigger model after `edit`; the settings are
    // left as they were.
    std::string TriggerRequest(const std::function<void(setting::TriggerSourceSetting&)>& edit,
                               const std::string& modelGuid = scan::ScanCommonGuid::TriggleSourceGuid_) {
        return testing::SettingControlScope::Request(
            kTriggerRequestGuid, 25, "ScanTriggerSourceCmd", "parameter_serialize_string",
            scope_.ModelTextWith(modelGuid, &setting::CoreSettingManager::TriggerSource, edit), "REQ-T");
    }
    static std::int32_t StoredTriggerMode() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.TriggerSource.source.triggerSource;
    }
    static void SetSurface(std::int32_t scanMode, std::int32_t surfaceMode, std::int32_t startStop) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ScanModel = scanMode;
        settings.SurfaceGen.mode = surfaceMode;
        settings.SurfaceGen.startStopControl = startStop;
    }
    void WalkTrigger(ControlDriver& driver) {
        driver.Handle<ScanTriggerSourceStateToGlobalVekVisitor>(
            [](ScanTriggerSourceStateToGlobalVekVisitor& visitor) {
                testing::WalkVisitor(visitor, kTriggerWalkModules);
            });
        driver.Handle<SendScanTriggerSourceStateVekResultToFrontend>(
            [](SendScanTriggerSourceStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlScope scope_;
    const SensorLayoutInfoType& layout_;
    FakePeers& peers_;
};

TEST_F(ScanTriggerSourceControlTest, TheMasterTakesTheCommandsOfTheModeAndAllAnswersFinishTheRequest) {
    for (const testing::TriggerModeCase& c : testing::TriggerModeCases(
             {"MasterSetTrigModeCmd", "MasterSetExtTrigDelayModeCmd", "MasterSetExtTrigDelayCmd"})) {
        SCOPED_TRACE(c.what);
        testing::PointCloudGenScope generator(layout_, true);
        FakePeers peers = scope_.FreshPeers();
        ControlDriver driver(hub_, layout_, peers);
        WalkTrigger(driver);
        setting::TriggerSourceSetting expected;
        c.edit(expected);
        driver.Request(TriggerRequest(c.edit));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();

        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5");
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-T");
        Json::Value result;
        ASSERT_TRUE(utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result));
        EXPECT_TRUE(result["models"].isArray() && !result["models"].empty()) << result;
        EXPECT_EQ(StoredTriggerMode(), expected.source.triggerSource);
        // The generator's rows follow the new mode.
        EXPECT_EQ(PointCloudGenModule::Instance().GetTriggerSrc().source.triggerSource,
                  expected.source.triggerSource);

        ASSERT_GE(peers.Published().size(), 2u);
        const Json::Value& assist = peers.Published()[0];
        EXPECT_EQ(assist["guid"].asString(), "068303BD-08DE-4F8E-AC7C-20637922A1C8");
        EXPECT_EQ(assist["triggerMode"].asInt(), expected.source.triggerSource);
        const Json::Value& master = peers.Published()[1];
        ASSERT_TRUE(master.isArray());
        std::vector<std::string> names;
        for (const Json::Value& command : master) {
            names.push_back(command["name"].asString());
            EXPECT_EQ(command["run_time_guid"], assist["run_time_guid"]);
        }
        EXPECT_EQ(names, c.master);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(ScanTriggerSourceControlTest, RefusedOrUnreadableRequestsChangeNothingAndSendNothing) {
    // A refused mode is answered with the models as they stand; a text that
    // cannot be applied ends with an error.
    struct Case {
        const char* what;
        std::int32_t scanMode;
        std::int32_t surfaceMode;
        std::int32_t startStop;
        std::int32_t mode;
        bool unreadable;
        bool failed;
    };
    const Case cases[] = {
        {"rotational point clouds refuse time triggering", 2, 3, 0, 0, false, false},
        {"external start refuses external-input triggering", 2, 2, 1, 2, false, false},
        {"a text that is no JSON", 1, 1, 0, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSurface(c.scanMode, c.surfaceMode, c.startStop);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.TriggerSource.source.triggerSource = 1;
        }
        FakePeers peers = scope_.FreshPeers();
        ControlDriver driver(hub_, layout_, peers);
        WalkTrigger(driver);
        driver.Request(c.unreadable ? testing::SettingControlScope::Request(
                                          kTriggerRequestGuid, 25, "ScanTriggerSourceCmd",
                                          "parameter_serialize_string", "{not json", "REQ-T")
                                    : TriggerRequest([&](auto& r) { r.source.triggerSource = c.mode; }));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), c.failed) << driver.Replies()[0];
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-T");
        EXPECT_EQ(StoredTriggerMode(), 1);
        for (const Json::Value& sent : peers.Published()) {
            const Json::Value& first = sent.isArray() ? sent[0] : sent;
            EXPECT_NE(first["guid"].asString(), "068303BD-08DE-4F8E-AC7C-20637922A1C8");
            EXPECT_NE(first["name"].asString(), "MasterSetTrigModeCmd");
        }
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
    SetSurface(1, 1, 0);
}

TEST_F(ScanTriggerSourceControlTest, ExternalStartForcesTheDoorOfTheAcceptedMode) {
    testing::SeriesScope series;
    SetSurface(2, 2, 1);
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.TriggerSource.encoder.gate = false;
    }
    ControlDriver driver(hub_, layout_, peers_);
    WalkTrigger(driver);
    driver.Request(TriggerRequest([](auto& r) {
        r.source.triggerSource = 1;
        r.encoder.gate = false;
    }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    auto& settings = setting::CoreSettingManager::Instance();
    {
        auto lock = settings.Lock();
        EXPECT_TRUE(settings.TriggerSource.encoder.gate);
    }
    ASSERT_GE(peers_.Published().size(), 2u);
    EXPECT_EQ(peers_.Published()[1][1]["door_control_state"].asUInt(), 1u) << peers_.Published()[1];
    SetSurface(1, 1, 0);
}

class ScanTriggerSourceStandaloneTest : public ScanTriggerSourceControlTest {
protected:
    ScanTriggerSourceStandaloneTest() : ScanTriggerSourceControlTest({}) {}
};

// Alone the sensor programs its own camera; without one the request cannot
// be carried out and says so.
TEST_F(ScanTriggerSourceStandaloneTest, NoCameraToProgramEndsWithAnErrorReply) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkTrigger(driver);
    driver.Request(TriggerRequest([](auto& r) { r.source.triggerSource = 3; }));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("camera"), std::string::npos)
        << driver.Replies()[0];
    EXPECT_TRUE(peers_.Published().empty());
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
