/*
 * Drives the on/off scan switches for uniform sampling and intensity collection from a desktop
 * request to the reply, with fake peers in place of the assist sensors and the master. Each
 * request goes into a ControlDriver, whose handlers walk the posted visitors through the modules,
 * and the tests then compare the stored setting, the published commands and the reply. The core
 * settings and the point-cloud generation module are singletons shared by the fixture, the
 * visitors and the checks, so the tests set their starting values before a request. One SwitchKind
 * record per switch lets the same test body run for both.
 */
#include "Quorvane/route/acquisition/ScanSwitchSettingControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/route/acquisition/ScanIntensityCollectControl.h"
#include "Quorvane/route/acquisition/ScanUniformSourceControl.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::EditSettings;
using testing::FakePeers;

// What tells the two switches apart.
struct SwitchKind {
    // Serves as the command name in the request and as the label in failure traces.
    const char* name;
    const char* request_guid;
    std::int32_t group;
    // The JSON member that carries the value, both in the request and in the command forwarded to
    // the assists.
    const char* key;
    const char* assist_guid;
    // A pointer rather than a copy, so the GUID string is read when a test runs and not while this
    // table is initialised.
    const std::string* model_guid;
    // Reads the setting back as a bool, which hides that one switch is stored as a number and the
    // other as a flag.
    bool (*stored)();
};

// Uniform sampling is on only for SampleMethod 1; any other number reads as off. The value is
// computed while the lock is still held.
bool StoredUniform() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    return settings.SampleMethod == 1;
}

bool StoredIntensity() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    return settings.CollectIntensity;
}

const SwitchKind kUniformSwitch{
    "ScanUniformCmd", "80A48924-29CD-41D9-AD22-479E78280B33", 16,
    "uniform",        "E64926C7-6974-493D-B5BC-4657573A5C86", &scan::ScanCommonGuid::ScanUniformSpacingGuid_,
    &StoredUniform};
const SwitchKind kIntensitySwitch{"ScanCollectIntensityCmd",
                                  "D948B2AB-58DD-4A7A-8BE0-B15459793DBC",
                                  17,
                                  "collect_intensity",
                                  "0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52",
                                  &scan::ScanCommonGuid::ScanCollectIntensity_,
                                  &StoredIntensity};

// A main sensor with the assist sensors A and B and a master, on a current
// job, with a running point-cloud generation; the other modules of the walk
// are fakes and pass.
class ScanSwitchControlTest : public ::testing::Test {
protected:
    // The generation module is started in the body, after the members are built, because it needs
    // layout_. The peers get the same ids as the layout, so every assist the control addresses has
    // a fake behind it.
    explicit ScanSwitchControlTest(bool mainSensor = true,
                                   std::initializer_list<const char*> assists = {"A", "B"})
        : modules_("MAIN", true), layout_(testing::SensorLayout(mainSensor, "MAIN", assists)) {
        PointCloudGenModule::StartUp(layout_);
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
    }
    // The destructor body runs before the members are destroyed, so generation shuts down while
    // modules_ still exists.
    ~ScanSwitchControlTest() override { PointCloudGenModule::ShutDown(); }

    // The run-time GUID is fixed to REQ-S; the reply has to carry it back, while the forwarded
    // commands run under another one.
    static std::string SwitchRequest(const SwitchKind& kind, bool value) {
        Json::Value request = testing::DesktopRequest(kind.request_guid, kind.group, kind.name, "REQ-S");
        request[kind.key] = value;
        return utility::JsonToStdString(request);
    }
    // Registers handlers for both switches, so one call fits a driver whichever kind is requested.
    // A setting visitor walks the series and setting modules; a reply visitor needs the core
    // module only.
    static void WalkSwitch(ControlDriver& driver) {
        driver.Handle<ScanUniformVekVisitor>([](ScanUniformVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSeriesAndSettingWalkModules);
        });
        driver.Handle<ScanCollectIntensityVekVisitor>([](ScanCollectIntensityVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSeriesAndSettingWalkModules);
        });
        driver.Handle<SendScanUniformResultToFrontend>(
            [](SendScanUniformResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        driver.Handle<SendScanIntensityCollectResultToFrontend>(
            [](SendScanIntensityCollectResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        // The re-run request is accepted but not walked, so no tool runs as a side effect of a
        // switch.
        driver.Handle<ToolReRunVisitor>([](ToolReRunVisitor&) {});
    }

    // Members are built in this order and destroyed in reverse, so the hub and the clock outlive
    // the modules and peers declared after them.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlModules modules_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

TEST_F(ScanSwitchControlTest, TheValueIsStoredForwardedUnderAFreshGuidAndAnswered) {
    for (const SwitchKind* kind : {&kUniformSwitch, &kIntensitySwitch}) {
        for (const bool value : {true, false}) {
            SCOPED_TRACE(std::string(kind->name) + (value ? " on" : " off"));
            // Both settings start at the opposite of the requested value, so finding the value
            // afterwards proves that it was written. For value true, SampleMethod starts at 0 and
            // CollectIntensity at false.
            EditSettings([&](auto& s) {
                s.SampleMethod = value ? 0 : 1;
                s.CollectIntensity = !value;
            });
            // New peers in each round, apart from the fixture's own, so that the count of two
            // published commands below covers this round alone.
            FakePeers peers;
            peers.AddAssist("A");
            peers.AddAssist("B");
            ControlDriver driver(hub_, layout_, peers);
            WalkSwitch(driver);
            driver.Request(SwitchRequest(*kind, value));
            ASSERT_TRUE(driver.RunUntilReplied());
            // Lets remaining work run before the counts are taken, so a second reply or a surplus
            // command would show up.
            driver.Settle();

            ASSERT_EQ(driver.Replies().size(), 1u);
            const Json::Value& reply = driver.Replies()[0];
            EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
            EXPECT_EQ(reply["guid"].asString(), kind->request_guid);
            EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-S");
            // The models travel as JSON text inside the JSON reply and need a second parse.
            Json::Value models;
            ASSERT_TRUE(utility::ParseJsonText(reply["parameter_serialize_string"].asString(), models));
            ASSERT_TRUE(models["models"].isArray() && !models["models"].empty()) << models;
            EXPECT_EQ(models["models"][0]["guid"].asString(), *kind->model_guid);
            EXPECT_EQ(kind->stored(), value);

            // The master's trigger distance, then the assists' command, both
            // under a GUID other than the one the request started with.
            ASSERT_EQ(peers.Published().size(), 2u);
            const Json::Value& master = peers.Published()[0];
            const Json::Value& assist = peers.Published()[1];
            EXPECT_EQ(master["name"].asString(), "MasterSetTriggerDistanceCmd");
            EXPECT_TRUE(master.isMember("trigger_distance"));
            EXPECT_EQ(assist["guid"].asString(), kind->assist_guid);
            EXPECT_EQ(assist[kind->key].asBool(), value);
            EXPECT_TRUE(assist.isMember("module_fps"));
            // One shared GUID lets the control collect the answers of master and assists in a
            // single wait.
            EXPECT_EQ(master["run_time_guid"], assist["run_time_guid"]);
            EXPECT_NE(assist["run_time_guid"].asString(), "CONTROL-1");
            EXPECT_EQ(driver.OpenBatches(), 0);
            // The clock belongs to the fixture and outlives this round's driver, so it is expired
            // before the next driver is built.
            clock_.Expire();
        }
    }
}

// Every dependent setting starts at a value that switching off has to change: part detection true
// to false, surface mode 0 to 1, alignment type 1 to 0 and target key 2 to 0.
TEST_F(ScanSwitchControlTest, UniformOffEndsPartDetectionContinuousCloudsAndTheAlignmentType) {
    EditSettings([](auto& s) {
        s.SampleMethod = 1;
        std::get<0>(s.PartDetection) = true;
        s.SurfaceGen.mode = 0;
        s.Alignment.alignmentType = 1;
        s.Alignment.stationaryTargetKey = 2;
    });
    ControlDriver driver(hub_, layout_, peers_);
    WalkSwitch(driver);
    driver.Request(SwitchRequest(kUniformSwitch, false));
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    {
        // The block releases the settings lock before the generation module is queried.
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        EXPECT_FALSE(std::get<0>(settings.PartDetection));
        EXPECT_EQ(settings.SurfaceGen.mode, 1);
        EXPECT_EQ(settings.Alignment.alignmentType, 0);
        EXPECT_EQ(settings.Alignment.stationaryTargetKey, 0);
    }
    // Generation keeps its own copies of these settings, so correct core settings alone do not
    // show that the walk reached it.
    PointCloudGenModule& generation = PointCloudGenModule::Instance();
    EXPECT_FALSE(std::get<0>(generation.GetPartDetectionInfo()));
    EXPECT_EQ(generation.GetSurfaceGenType().mode, 1);
    EXPECT_FALSE(generation.uniform_);
}

// The counterpart of the test above: the resets belong to switching off only. Surface mode 0 and
// alignment type 1 must survive a change of SampleMethod from 0 to 1.
TEST_F(ScanSwitchControlTest, UniformOnKeepsPartDetectionAndTheCloudSettings) {
    EditSettings([](auto& s) {
        s.SampleMethod = 0;
        std::get<0>(s.PartDetection) = true;
        s.SurfaceGen.mode = 0;
        s.Alignment.alignmentType = 1;
    });
    ControlDriver driver(hub_, layout_, peers_);
    WalkSwitch(driver);
    driver.Request(SwitchRequest(kUniformSwitch, true));
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        EXPECT_TRUE(std::get<0>(settings.PartDetection));
        EXPECT_EQ(settings.SurfaceGen.mode, 0);
        EXPECT_EQ(settings.Alignment.alignmentType, 1);
    }
    EXPECT_TRUE(std::get<0>(PointCloudGenModule::Instance().GetPartDetectionInfo()));
}

// Sends the same value twice and compares rebuild counts: the first send changes the setting and
// must rebuild, the second must leave the count alone.
TEST_F(ScanSwitchControlTest, TheSameValueAgainRebuildsNoCloudBuffers) {
    for (const SwitchKind* kind : {&kUniformSwitch, &kIntensitySwitch}) {
        SCOPED_TRACE(kind->name);
        PointCloudGenModule& generation = PointCloudGenModule::Instance();
        // Buffers exist only while clouds are generated, for a row spacing they can hold.
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // Source 3 is the software trigger, which is why the row spacing is set in the
            // software record.
            settings.TriggerSource.source.triggerSource = 3;
            settings.TriggerSource.software.ySpacing.value = 0.5f;
        }
        generation.generation_enabled_ = true;
        // Generation works on its own trigger record, so the edited settings are handed over
        // first. The update then settles pending work, which keeps it out of the counts taken
        // below.
        generation.SetTriggerSrc(CameraUtility::GetTriSourceSettingInfo());
        generation.DirtyUpdate();
        // ASSERT_TRUE needs a function returning void; on failure it leaves this lambda only, not
        // the whole test.
        const auto send = [&](bool value) {
            FakePeers peers;
            peers.AddAssist("A");
            peers.AddAssist("B");
            ControlDriver driver(hub_, layout_, peers);
            WalkSwitch(driver);
            driver.Request(SwitchRequest(*kind, value));
            ASSERT_TRUE(driver.RunUntilReplied());
            EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
            clock_.Expire();
        };
        // Read from the settings instead of assumed, so the first send is a real change. With
        // false stored, both sends carry true: the first moves the count, the second does not.
        const bool current = kind->stored();
        const std::uint64_t before = generation.RebuildCount();
        send(!current);
        const std::uint64_t afterChange = generation.RebuildCount();
        // Asks for growth and not for exactly one step, so a change may rebuild more than once.
        EXPECT_GT(afterChange, before);
        send(!current);
        EXPECT_EQ(generation.RebuildCount(), afterChange);
        EXPECT_EQ(kind->stored(), !current);
    }
}

// Stands in for a series that screens intensity collection out.
struct IntensityScreenedScope : testing::SeriesScope {
    // The base scope is constructed first, so its series is in place when the table is edited.
    // Entry 1 is the one that decides about intensity; the index operator creates it if it is
    // absent.
    IntensityScreenedScope() {
        SeriesStrategyManager::Instance().GetSeriesStrategy()->func_screen_table_[1] = true;
    }
};

TEST_F(ScanSwitchControlTest, ASeriesThatScreensIntensityOutChangesAndSendsNothing) {
    IntensityScreenedScope series;
    // Starts at off, so a request for on that slipped through would be visible in the stored
    // value.
    EditSettings([](auto& s) { s.CollectIntensity = false; });
    ControlDriver driver(hub_, layout_, peers_);
    WalkSwitch(driver);
    driver.Request(SwitchRequest(kIntensitySwitch, true));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    // No error: the reply shows the intensity setting unchanged.
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_FALSE(StoredIntensity());
    EXPECT_FALSE(PointCloudGenModule::Instance().collect_intensity_);
    // Looks for the two forwarded commands by identity and does not demand an empty list, so
    // unrelated messages would not fail the test.
    for (const Json::Value& sent : peers_.Published()) {
        EXPECT_NE(sent["guid"].asString(), kIntensitySwitch.assist_guid);
        EXPECT_NE(sent["name"].asString(), "MasterSetTriggerDistanceCmd");
    }
}

// A plain TEST without the fixture, because the first check needs a process in which no series
// manager has been started.
TEST(ScanIntensitySeries, AMissingScreenEntryAllowsIntensity) {
    // No series at all, and a series without the entry.
    EXPECT_FALSE(ScanCollectIntensityVekVisitor::SeriesRefusesIntensity());
    APPSettingManager::StartUp();
    APPSettingManager::Instance().device_ser_num_ = "Q2410";
    SeriesStrategyManager::StartUp();
    // Erasing the entry differs from setting it to false: the lookup has to cope with a key that
    // is not there.
    SeriesStrategyManager::Instance().GetSeriesStrategy()->func_screen_table_.erase(1);
    EXPECT_FALSE(ScanCollectIntensityVekVisitor::SeriesRefusesIntensity());
    // The managers are process-wide, so they are taken down again, in reverse order of their
    // start, to leave later tests a clean state.
    SeriesStrategyManager::ShutDown();
    APPSettingManager::ShutDown();
}

// Only the master is silent, so its answer is the one that keeps the wait open. The test delivers
// that answer by hand, first under the old GUID and then under the forwarded one.
TEST_F(ScanSwitchControlTest, AnAnswerUnderTheRequestsFirstGuidDoesNotCount) {
    peers_.Script(FakePeers::kMaster, testing::PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers_);
    WalkSwitch(driver);
    driver.Request(SwitchRequest(kUniformSwitch, true));
    ASSERT_TRUE(driver.RunUntil([&] { return peers_.Published().size() >= 2; }));
    driver.Settle();
    const std::string forwarded = peers_.Published()[1]["run_time_guid"].asString();
    // Both hand-made answers name the same command, so the run-time GUID is the only difference
    // between them.
    const std::string named = peers_.Published()[1]["guid"].asString();
    // Without this the two answers would be identical and the test would prove nothing.
    ASSERT_NE(forwarded, "CONTROL-1");
    driver.Deliver(FakePeers::Text(FakePeers::AnswerText(FakePeers::kMaster, "CONTROL-1", "", named)));
    driver.Settle();
    // The stale answer must neither complete the wait nor fail the control.
    EXPECT_TRUE(driver.Replies().empty());
    driver.Deliver(FakePeers::Text(FakePeers::AnswerText(FakePeers::kMaster, forwarded, "", named)));
    ASSERT_TRUE(driver.RunUntilReplied());
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
}

class ScanSwitchOnAssistTest : public ScanSwitchControlTest {
protected:
    // No main sensor and no assists, so the control has nobody to forward to and no answers to
    // wait for.
    ScanSwitchOnAssistTest() : ScanSwitchControlTest(false, {}) {}
};

// A sensor that is no main sensor answers after its own work.
TEST_F(ScanSwitchOnAssistTest, ASensorThatIsNoMainSensorAnswersAfterItsOwnWork) {
    for (const SwitchKind* kind : {&kUniformSwitch, &kIntensitySwitch}) {
        SCOPED_TRACE(kind->name);
        // Takes the opposite of the stored value, so each round makes a real change.
        const bool value = !kind->stored();
        ControlDriver driver(hub_, layout_, peers_);
        WalkSwitch(driver);
        driver.Request(SwitchRequest(*kind, value));
        ASSERT_TRUE(driver.RunUntilReplied());
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(kind->stored(), value);
        // These are the fixture's peers, shared by both rounds, so an empty list after the second
        // round covers the first as well.
        EXPECT_TRUE(peers_.Published().empty());
        clock_.Expire();
    }
}

}  // namespace
}  // namespace Quorvane::route
