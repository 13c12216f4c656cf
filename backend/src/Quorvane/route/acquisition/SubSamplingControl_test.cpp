/*
 * Checks switching camera sub-sampling at three levels: the spacing bounds, the reading of an
 * assist's answer, and whole requests. The request tests send a desktop request through a
 * ControlDriver, let Walk carry the visitors through the modules, then compare the reply, the
 * settings tables, the camera's drive mode and what was published to the peers. The settings live
 * in one CoreSettingManager instance that outlasts a single test, so the fixture's constructor
 * fills the tables first, and looping tests set or put back what an earlier case changed. Direct
 * reads and writes of these tables happen under the settings lock.
 */
#include "Quorvane/route/acquisition/SubSamplingControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;
using testing::SettingControlScope;

// A desktop request carries this guid and its reply has to repeat it; the second guid is the one
// expected in the command published to the assists.
const char* const kSubSamplingRequestGuid = "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D";
const char* const kSubSamplingForAssistGuid = "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC";
// Read as pairs, the eight numbers are the corners of a rectangle from -10 to 10 and -5 to 5. No
// value equals one of the 1.5 to 8.5 an assist answers with, so a table shows at once which area
// it holds.
const setting::MeasurementAreaSetting kSubSamplingFullArea{-10, -5, 10, -5, -10, 5, 10, 5};

TEST(SubSamplingSpacing, BoundsFollowTheDevicesFlag) {
    struct Case {
        const char* what;
        double spacing;
        bool subSampled;
        double after;
        std::pair<double, double> limits;
    };
    // The bounds passed in are 0.05 and 0.17, which the flag doubles to 0.1 and 0.34. So 0.05 is
    // too small when sub-sampled, while 0.3 is too large only without it. Not-a-number compares
    // false with both bounds and would slip through a plain clamp, hence its own case.
    const Case cases[] = {
        {"on: 0.05 rises to the doubled minimum", 0.05, true, 0.1, {0.1, 0.34}},
        {"off: 0.3 falls to the maximum", 0.3, false, 0.17, {0.05, 0.17}},
        {"on: a spacing within the bounds stays", 0.2, true, 0.2, {0.1, 0.34}},
        {"no number becomes the minimum",
         std::numeric_limits<double>::quiet_NaN(),
         false,
         0.05,
         {0.05, 0.17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limits start out empty, so the checks below prove that BoundSpacing writes them as
        // well as the spacing.
        setting::PointSpacingSetting entry{true, c.spacing, {}};
        SubSamplingGlobalVekVisitor::BoundSpacing(entry, c.subSampled, 0.05, 0.17);
        EXPECT_DOUBLE_EQ(entry.spacing, c.after);
        EXPECT_DOUBLE_EQ(entry.limits.first, c.limits.first);
        EXPECT_DOUBLE_EQ(entry.limits.second, c.limits.second);
    }
    // A rate is rounded up, 12.2 to 13, and infinity has no whole number, so the result is empty
    // rather than some converted value.
    EXPECT_EQ(WholeFrameRate(12.2), 13u);
    EXPECT_FALSE(WholeFrameRate(std::numeric_limits<double>::infinity()).has_value());
}

// An assist's answer: area, image size and y offset, each left out on request.
std::string SubSamplingAssistText(const std::string& device, bool area = true, bool size = true,
                                  bool offset = true, std::uint64_t width = 640) {
    Json::Value result(Json::objectValue);
    if (area) {
        result["sensor_cur_measure"]["sensor_id"] = device;
        // Ten values from 1.5 to 10.5 are sent although an area holds eight; the reader has to
        // leave out the trailing 9.5 and 10.5.
        for (int i = 0; i < 10; ++i) {
            result["sensor_cur_measure"]["cur_measure_value"].append(i + 1.5);
        }
    }
    if (size) {
        result["sensor_cur_img_size"]["sensor_id"] = device;
        // The width is written as 64 bits, so the oversized case reaches the reader uncut instead
        // of wrapping to a small number here.
        result["sensor_cur_img_size"]["cur_img_width"] = Json::UInt64(width);
        result["sensor_cur_img_size"]["cur_img_height"] = 480;
    }
    if (offset) {
        result["sensors_y_offset"] = 0.75;
    }
    // Set whatever was left out, so a refusal can only come from the missing part and not from the
    // mark.
    result["vek_result"] = true;
    return utility::JsonToStdString(result);
}

// A complete answer whose "vek_result" is the given value, or absent when null.
std::string SubSamplingAnswerMarked(const Json::Value& vekResult, const std::string& device = "A") {
    Json::Value result;
    utility::ParseJsonText(SubSamplingAssistText(device), result);
    // The mark is taken out of an otherwise complete answer, so it alone decides the outcome. A
    // null argument means the key stays absent; this helper cannot write a JSON null.
    result.removeMember("vek_result");
    if (!vekResult.isNull()) {
        result["vek_result"] = vekResult;
    }
    return utility::JsonToStdString(result);
}

TEST(SubSamplingAssistResult, AreaSizeAndOffsetAreReadOrTheAnswerIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        bool read;
    };
    // The tables keep image sizes as 32-bit signed numbers, at most 2147483647, so a width of 1 <<
    // 40 must be refused and not cut down. An absent mark is accepted while false and the integer
    // 1 are refused: the reader has to tell a missing key from one that is present but not true.
    const Case cases[] = {
        {"complete; ten numbers give the first eight", SubSamplingAssistText("A"), true},
        {"no area", SubSamplingAssistText("A", false), false},
        {"no image size", SubSamplingAssistText("A", true, false), false},
        {"no y offset", SubSamplingAssistText("A", true, true, false), false},
        {"a width beyond 31 bits", SubSamplingAssistText("A", true, true, true, 1ull << 40), false},
        {"no object", "[1, 2]", false},
        {"the sensor did not measure", SubSamplingAnswerMarked(false), false},
        {"no word whether it measured (an assist that marks only a missing measurement)",
         SubSamplingAnswerMarked(Json::Value()), true},
        {"a measured flag that is no boolean", SubSamplingAnswerMarked(1), false},
        {"the sensor measured", SubSamplingAnswerMarked(true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value result;
        // "[1, 2]" parses well but gives an array, on which jsoncpp does not allow a lookup by
        // key, so the reader must check the type first.
        utility::ParseJsonText(c.text, result);
        SubSamplingDeviceTables tables;
        std::string failure;
        EXPECT_EQ(ReadSubSamplingAssistResult("A", result, tables, failure), c.read);
        // The failure text and the return value have to agree: a reason exactly when the answer is
        // refused.
        EXPECT_EQ(failure.empty(), c.read);
        if (c.read) {
            EXPECT_EQ(tables.measurement_areas["A"],
                      (setting::MeasurementAreaSetting{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
            EXPECT_EQ(tables.image_sizes["A"], std::make_pair(640, 480));
            EXPECT_DOUBLE_EQ(tables.y_offsets["A"], 0.75);
        } else {
            // Checks that nothing is stored halfway. In the case without a y offset, the area and
            // size are valid, yet neither may appear.
            EXPECT_TRUE(tables.measurement_areas.empty() && tables.image_sizes.empty() &&
                        tables.y_offsets.empty());
        }
    }
}

// Fixture for a layout of MAIN alone; a derived fixture passes assist names to the constructor to
// widen the layout.
class SubSamplingControlTest : public ::testing::Test {
protected:
    explicit SubSamplingControlTest(std::initializer_list<const char*> assists = {})
        : scope_("MAIN", assists) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // A and B get table entries even when the layout holds MAIN alone, which lets a test see
        // that the flag reaches devices in the tables.
        for (const std::string device : {"MAIN", "A", "B"}) {
            settings.PointSpacingTable[device] = {true, 0.05, {0.05, 0.17}};
            settings.SubSamplingTable[device].enabled = false;
            settings.MeasurementAreaTable[device] = kSubSamplingFullArea;
            settings.FullAreaTable[device] = kSubSamplingFullArea;
            // Starts set so that a test can see the walk clear it when the regions go back to the
            // full area.
            settings.ActiveAreaTable[device].flags.first = true;
        }
    }

    static std::string SubSamplingRequest(std::optional<std::uint64_t> state) {
        Json::Value request = testing::DesktopRequest(kSubSamplingRequestGuid, 24, "SubSamplingCmd", "REQ-1");
        // Without a state the key is left out altogether, which is a different request from
        // sending 0.
        if (state) {
            request["sub_sampling_state"] = Json::UInt64(*state);
        }
        return utility::JsonToStdString(request);
    }
    // Walks nothing by itself: it registers how the driver is to carry the two visitors, so it has
    // to be called before the request. The handler keeps a pointer to the fixture, as the recorded
    // walks end up there.
    void Walk(ControlDriver& driver) {
        driver.Handle<SubSamplingGlobalVekVisitor>([this](SubSamplingGlobalVekVisitor& visitor) {
            walks_.push_back(testing::WalkVisitor(visitor, testing::kSeriesAndSettingWalkModules));
        });
        // The reply visitor goes through core alone and is not recorded, so walks_ counts setting
        // passes and nothing else.
        driver.Handle<SendSubSamplingResultToFrontend>(
            [](SendSubSamplingResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    // Takes the settings lock itself and returns a copy, so the caller can compare it without
    // holding the lock.
    static setting::PointSpacingSetting Spacing(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.PointSpacingTable[device];
    }
    static bool SubSampled(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.SubSamplingTable[device].enabled;
    }
    // Names in the order of publishing, so a comparison checks the sequence too. A message may be
    // an array, in which case its first element gives the name.
    static std::vector<std::string> SentNames(const FakePeers& peers) {
        std::vector<std::string> names;
        for (const Json::Value& sent : peers.Published()) {
            const Json::Value& first = sent.isArray() ? sent[0] : sent;
            names.push_back(first["name"].asString());
        }
        return names;
    }

    // Members are built in this order and destroyed in reverse, so the hub and the clock exist
    // before scope_ and outlast it.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
    // One entry per setting pass, holding the modules in the order visited. Looping tests clear it
    // for each case.
    std::vector<std::vector<EModuleTyp>> walks_;
};

TEST_F(SubSamplingControlTest, AloneTheWholeChainRunsAndTheCameraSpacingAndRegionsFollow) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> state;
        double spacingBefore;
        bool on;
        double spacingAfter;
        CameraSDK::EImageMode drive;
    };
    const Case cases[] = {
        {"on", 1, 0.05, true, 0.1, CameraSDK::SubSampled},
        {"off", 0, 0.3, false, 0.17, CameraSDK::FullResolution},
        {"state 2 counts as on", 2, 0.05, true, 0.1, CameraSDK::SubSampled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout(), "Q2301");
        // The camera starts in the mode opposite to the expected one, so ending in the expected
        // mode proves that it was switched.
        head.Camera().drive_mode = c.on ? CameraSDK::FullResolution : CameraSDK::SubSampled;
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.PointSpacingTable["MAIN"].spacing = c.spacingBefore;
            // The previous case's walk cleared this flag; without setting it again, the later
            // cases would pass even if nothing were reset.
            settings.ActiveAreaTable["MAIN"].flags.first = true;
        }
        walks_.clear();
        ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
        Walk(driver);
        driver.Request(SubSamplingRequest(c.state));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        // Counted after settling, so that a second reply to the same request would be noticed.
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kSubSamplingRequestGuid);
        ASSERT_FALSE(SettingControlScope::ReplyModels(reply).empty());
        EXPECT_EQ(SettingControlScope::ReplyModels(reply)[0], scan::ScanCommonGuid::SubSamplingGuid_);
        ASSERT_EQ(walks_.size(), 1u);
        // With no assist to wait for, one visitor makes all six stops. Core and reconstruction
        // come twice because the second round builds on what the first one set.
        EXPECT_EQ(walks_[0], (std::vector<EModuleTyp>{EModuleTyp_Logic, EModuleTyp_Core,
                                                      EModuleTyp_ReConstruction, EModuleTyp_Core,
                                                      EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen}));
        EXPECT_EQ(head.Camera().drive_mode, c.drive);
        EXPECT_EQ(SubSampled("MAIN"), c.on);
        // B has table entries but is not in this layout; its flag and limits follow all the same.
        EXPECT_EQ(SubSampled("B"), c.on);
        EXPECT_DOUBLE_EQ(Spacing("MAIN").spacing, c.spacingAfter);
        EXPECT_DOUBLE_EQ(Spacing("B").limits.second, c.on ? 0.34 : 0.17);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // The expected regions are worked out from the full area with the same utility, so the
            // test does not repeat the conversion's numbers.
            const auto full = CameraUtility::GetROIValuesByMesausr(kSubSamplingFullArea);
            const auto& record = settings.ActiveAreaTable["MAIN"];
            EXPECT_FALSE(record.flags.first);
            EXPECT_EQ(record.mode, 0);
            for (std::size_t t = 0; t < 4; ++t) {
                EXPECT_DOUBLE_EQ(record.triples[t][0].second, full.triples[t][0].second) << t;
            }
        }
        EXPECT_TRUE(scope_.Peers().Published().empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
        // The clock belongs to the fixture and outlives this case's driver, so waits still pending
        // are cleared before the next case starts.
        clock_.Expire();
    }
}

TEST_F(SubSamplingControlTest, ARequestWithoutItsStateIsRefused) {
    testing::SimulatedHead head(scope_.Layout(), "Q2301");
    // Starting sub-sampled makes the check telling: if a missing state were taken as 0, the camera
    // would move to full resolution.
    head.Camera().drive_mode = CameraSDK::SubSampled;
    walks_.clear();
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    driver.Request(SubSamplingRequest(std::nullopt));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_TRUE(walks_.empty());
    EXPECT_EQ(head.Camera().drive_mode, CameraSDK::SubSampled);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

// A series without sub-sampling refuses switching it on, never off.
TEST_F(SubSamplingControlTest, TheSeriesRefusesSwitchingOnBeforeAnythingChanges) {
    struct Case {
        std::uint64_t state;
        bool refused;
        std::size_t modules;
    };
    // Refusal happens in logic, so that walk ends after one module. Switching off passes and makes
    // all six stops.
    const Case cases[] = {{1, true, 1}, {0, false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        testing::SimulatedHead head(scope_.Layout(), "Q2205-tx48-arm_rebuild");
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // The sensor starts in the state opposite to the request: off before switching on, on
            // before switching off. Both cases must end with the flag off, one because nothing
            // changed and one because it was cleared.
            settings.SubSamplingTable["MAIN"].enabled = !c.refused;
            settings.PointSpacingTable["MAIN"].spacing = 0.05;
        }
        walks_.clear();
        ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
        Walk(driver);
        driver.Request(SubSamplingRequest(c.state));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        // A refusal is no error: the reply answers the unchanged models, so
        // the desktop program's box goes back to the sensor's state.
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        Json::Value result;
        // The result is JSON text inside the JSON reply, so it needs a second parse before the
        // models can be searched.
        ASSERT_TRUE(
            utility::ParseJsonText(driver.Replies()[0]["ret_param_serialize_string"].asString(), result))
            << driver.Replies()[0];
        bool answered = false;
        for (const Json::Value& model : result["models"]) {
            answered = answered || model["guid"].asString() == scan::ScanCommonGuid::SubSamplingGuid_;
        }
        EXPECT_TRUE(answered) << result;
        ASSERT_EQ(walks_.size(), 1u);
        EXPECT_EQ(walks_[0].size(), c.modules);
        EXPECT_EQ(SubSampled("MAIN"), c.state != 0 ? !c.refused : false);
        EXPECT_EQ(head.Camera().drive_mode, CameraSDK::FullResolution);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

// Without a running camera the reconstruction steps only count; the settings
// and the point-cloud generator still follow.
struct SubSamplingGeneratorScope {
    // Runs the generator for the length of a test. As the destructor stops it, a failed ASSERT
    // that leaves the test early cannot leave it running for the next one.
    explicit SubSamplingGeneratorScope(const SensorLayoutInfoType& layout) {
        PointCloudGenModule::StartUp(layout);
    }
    ~SubSamplingGeneratorScope() { PointCloudGenModule::ShutDown(); }
};

TEST_F(SubSamplingControlTest, WithoutACameraTheSettingsAndTheGeneratorStillFollow) {
    // Has to come before Instance() is used, and being declared before the driver, it is destroyed
    // after it.
    SubSamplingGeneratorScope generatorScope(scope_.Layout());
    auto& generator = PointCloudGenModule::Instance();
    generator.x_spacing_ = 0.05;
    ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
    Walk(driver);
    driver.Request(SubSamplingRequest(1));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    ASSERT_EQ(walks_.size(), 1u);
    EXPECT_EQ(walks_[0].size(), 6u);
    EXPECT_TRUE(SubSampled("MAIN"));
    EXPECT_DOUBLE_EQ(Spacing("MAIN").spacing, 0.1);
    EXPECT_DOUBLE_EQ(generator.x_spacing_, 0.1);
    // The lookup throws when MAIN has no entry, so this also proves that the last step handed the
    // area over.
    EXPECT_EQ(generator.measurement_area_table_.at("MAIN"), kSubSamplingFullArea);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

class SubSamplingWithAssistsTest : public SubSamplingControlTest {
protected:
    SubSamplingWithAssistsTest() : SubSamplingControlTest({"A", "B"}) {}
};

TEST_F(SubSamplingWithAssistsTest, AssistResultsMakeASecondPassThenTheMasterAndAssistsTakeTheScanSpeed) {
    struct Case {
        const char* what;
        PeerBehaviour b;
        std::string bAnswer;  // B's own complete answer when empty
        bool answered;
        std::vector<std::string> sent;
    };
    // The names sent show how far the request got. The scan speed goes to the master and the
    // assists only after both A and B gave usable results; an empty object, a false mark or
    // silence from B stops it after the first command.
    const Case cases[] = {
        {"every sensor answers",
         PeerBehaviour::Answer,
         "",
         true,
         {"SubSamplingForAssistCmd", "MasterSetTriggerDistanceCmd", "AssistSensorFpsCmd"}},
        {"B answers without its results", PeerBehaviour::Answer, "{}", false, {"SubSamplingForAssistCmd"}},
        {"B answers that it measured nothing",
         PeerBehaviour::Answer,
         SubSamplingAnswerMarked(false, "B"),
         false,
         {"SubSamplingForAssistCmd"}},
        {"B stays silent", PeerBehaviour::Silent, "", false, {"SubSamplingForAssistCmd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout(), "Q2301");
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script("B", c.b);
        peers.SetAssistExtension([&](const std::string& device) {
            return device == "B" && !c.bAnswer.empty() ? c.bAnswer : SubSamplingAssistText(device);
        });
        walks_.clear();
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SubSamplingRequest(1));
        // A silent B is shown in two steps: first there must be no reply while the wait runs, then
        // the expired wait is delivered and ends the request.
        if (c.b == PeerBehaviour::Silent) {
            ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty()) << "the request waits for B";
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.answered) << driver.Replies()[0];
        EXPECT_EQ(SentNames(peers), c.sent);
        ASSERT_FALSE(peers.Published().empty());
        const Json::Value& forward = peers.Published()[0];
        EXPECT_EQ(forward["guid"].asString(), kSubSamplingForAssistGuid);
        EXPECT_TRUE(forward["sub_sampling_state"].asBool());
        // The spacing is bounded before it is forwarded. Whether the case starts from 0.05 or from
        // the 0.1 an earlier case left, the assists are told 0.1.
        EXPECT_DOUBLE_EQ(forward["cur_spacing"].asDouble(), 0.1);
        EXPECT_EQ(walks_.size(), c.answered ? 2u : 1u);
        if (c.answered) {
            // The second pass visits core and reconstruction once, since the first round of both
            // was done before the state went out.
            EXPECT_EQ(walks_[1],
                      (std::vector<EModuleTyp>{EModuleTyp_Logic, EModuleTyp_Core, EModuleTyp_ReConstruction,
                                               EModuleTyp_PointCloudGen}));
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            EXPECT_EQ(settings.MeasurementAreaTable["A"],
                      (setting::MeasurementAreaSetting{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
            EXPECT_EQ(settings.CurrentImageSizeTable["B"], std::make_pair(640, 480));
        } else {
            // Nothing of any answer is taken.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // A's own answer was complete in these cases, yet its area stays: results are merged
            // once all are good, never one by one.
            EXPECT_EQ(settings.MeasurementAreaTable["A"], kSubSamplingFullArea);
        }
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // The tables outlive the case. Left at 1.5 to 8.5, A's area would fail the next case,
        // which expects the full area; B's size must not already be 640 by 480 when a later test
        // checks it.
        settings.MeasurementAreaTable["A"] = kSubSamplingFullArea;
        settings.CurrentImageSizeTable["B"] = {2048, 1024};
    }
}

}  // namespace
}  // namespace Quorvane::route
