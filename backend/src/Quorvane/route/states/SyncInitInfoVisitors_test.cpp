// The sensor's initial information in the core settings: a window the desktop
// program never applied follows the head's own full area, so the window it
// shows is one the head takes back.

#include "Quorvane/route/states/SyncInitInfoVisitors.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/states/LogicJobSyncState.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using Area = setting::ActiveAreaSetting;
// Four corners as x, z pairs: (-40, -10), (40, -10), (-40, 90) and (40, 90). The width is 40 -
// (-40) = 80 and the height 90 - (-10) = 100, the sizes the first test expects.
constexpr std::array<double, 8> kHeadArea{-40, -10, 40, -10, -40, 90, 40, 90};
constexpr std::uint32_t kInitModules = EModuleTyp_Logic | EModuleTyp_ReConstruction | EModuleTyp_Core;

class SyncInitInfoStore : public ::testing::Test {
protected:
    SyncInitInfoStore() {
        setting::CoreSettingManager::StartUp();
        APPSettingManager::StartUp();
        auto& application = APPSettingManager::Instance();
        auto lock = application.Lock();
        // The tests never set the visitor's own device_id, yet look its results up under "HEAD";
        // this id has to match that key.
        application.device_id_ = "HEAD";
    }
    ~SyncInitInfoStore() override {
        APPSettingManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
    }
    // The job's record of another head: 100 by 108 mm centred on 0.
    static Area JobDefaults(bool applied) {
        Area record;
        record.triples[Area::XExtent] = {{{true, 100}, {false, 0}, {false, 100}}};
        record.triples[Area::ZRange] = {{{true, 108}, {false, 0}, {false, 108}}};
        // Each start is minus half the extent, so the window runs from -50 to 50 and from -54 to
        // 54. None of these numbers fits kHeadArea, so a record left as it was cannot pass for a
        // rewritten one.
        record.triples[Area::XStart] = {{{true, -50}, {false, -50}, {false, -50}}};
        record.triples[Area::ZStart] = {{{true, -54}, {false, -54}, {false, -54}}};
        // The only field of the record that a test can choose: true marks an applied window, which
        // has to survive the walk.
        record.flags.first = applied;
        return record;
    }
    static Area StoreWith(const Area& record, const std::array<double, 8>& headArea) {
        auto& settings = setting::CoreSettingManager::Instance();
        {
            // The block gives the lock back before the walk, which would otherwise start with the
            // settings still held by the test.
            auto lock = settings.Lock();
            settings.ActiveAreaTable["HEAD"] = record;
        }
        SyncInitInfoVekVisitor visitor(false);
        // The area is handed to the visitor directly, as the fixture starts no reconstruction
        // manager. The expectations hold only while the walk's reconstruction step leaves this
        // value alone.
        visitor.base_measure_area = headArea;
        testing::WalkVisitor(visitor, kInitModules);
        auto lock = settings.Lock();
        // The result is copied out while the lock is still held, since locals are destroyed only
        // after the return value has been made.
        return settings.ActiveAreaTable["HEAD"];
    }
};

TEST_F(SyncInitInfoStore, AWindowNeverAppliedFollowsTheHeadsArea) {
    const Area stored = StoreWith(JobDefaults(false), kHeadArea);
    EXPECT_DOUBLE_EQ(stored.triples[Area::XExtent][0].second, 80.0);
    EXPECT_DOUBLE_EQ(stored.triples[Area::ZRange][0].second, 100.0);
    EXPECT_DOUBLE_EQ(stored.triples[Area::XStart][0].second, -40.0);
    EXPECT_DOUBLE_EQ(stored.triples[Area::ZStart][0].second, -10.0);
    // The job's record had 0 in this second pair, so 0.2 shows that the walk rewrites more of the
    // triple than its value.
    EXPECT_DOUBLE_EQ(stored.triples[Area::XExtent][1].second, 0.2);
    EXPECT_TRUE(stored.triples[Area::XExtent][0].first) << "the in-use flags stay";
    // Following the head does not count as applying: the window can follow the head's area again
    // on a later walk.
    EXPECT_FALSE(stored.flags.first);
}

TEST_F(SyncInitInfoStore, AnAppliedWindowOrAnUnknownAreaLeavesTheRecord) {
    struct Case {
        const char* name;
        bool applied;
        std::array<double, 8> area;
    };
    // An empty initialiser sets all eight numbers to zero, so neither width nor height is left. In
    // the last case each x is 5, so the width is 5 - 5 = 0 although the height is 10; one missing
    // dimension is enough to keep the record.
    const Case cases[] = {
        {"applied", true, kHeadArea},
        {"no calibration (all zero)", false, {}},
        {"no width", false, {5, 0, 5, 0, 5, 10, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Area record = JobDefaults(c.applied);
        EXPECT_EQ(StoreWith(record, c.area).triples, record.triples);
    }
}

TEST_F(SyncInitInfoStore, TheBaseAreaBecomesBothTheFullAndTheCurrentArea) {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        auto lock = settings.Lock();
        // Being 10 wide and 20 high, this area differs from the head's, so an entry left alone
        // would fail the test. It is replaced even though the visitor is made for an opened job.
        settings.MeasurementAreaTable["HEAD"] = {-5, 0, 5, 0, -5, 20, 5, 20};  // the job's own area
    }
    SyncInitInfoVekVisitor visitor(false);
    visitor.base_measure_area = kHeadArea;
    testing::WalkVisitor(visitor, kInitModules);
    const auto lock = settings.Lock();
    EXPECT_EQ(settings.FullAreaTable.at("HEAD"), kHeadArea);
    EXPECT_EQ(settings.MeasurementAreaTable.at("HEAD"), kHeadArea);
}

// The device information's point spacing becomes the core settings' own;
// only a new project's job gives it to the devices' entries.
TEST_F(SyncInitInfoStore, TheDevicesPointSpacingIsKeptAndANewProjectGivesItToEveryDevice) {
    {
        auto& application = APPSettingManager::Instance();
        auto lock = application.Lock();
        application.point_space_value_ = 0.05;
        application.point_space_min_ = 0.05;
        application.point_space_max_ = 0.17;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    // Writes both entries again before each walk, so the new project's walk does not start from
    // what the opened job's walk left.
    const auto jobSpacing = [&settings] {
        auto lock = settings.Lock();
        settings.PointSpacingTable["HEAD"] = {true, 0.1, {0.05, 0.17}};  // as the job stored it
        settings.PointSpacingTable["S1"] = {true, 0.3, {0.2, 0.5}};
    };
    const std::pair<double, double> limits{0.05, 0.17};

    jobSpacing();
    SyncInitInfoVekVisitor opened(false);
    opened.base_measure_area = kHeadArea;
    testing::WalkVisitor(opened, kInitModules);
    {
        const auto lock = settings.Lock();
        EXPECT_EQ(settings.DevicePointSpacing.spacing, 0.05);
        EXPECT_EQ(settings.DevicePointSpacing.limits, limits);
        EXPECT_EQ(settings.PointSpacingTable.at("HEAD").spacing, 0.1)
            << "an opened job keeps its own spacing";
        EXPECT_EQ(settings.PointSpacingTable.at("S1").spacing, 0.3);
    }

    jobSpacing();
    SyncInitInfoVekVisitor created(true);
    created.base_measure_area = kHeadArea;
    testing::WalkVisitor(created, kInitModules);
    const auto lock = settings.Lock();
    // S1 is another device, stored with 0.3 and limits of 0.2 to 0.5; after the new project's walk
    // it has 0.05 and 0.05 to 0.17 like the head.
    for (const char* device : {"HEAD", "S1"}) {
        EXPECT_EQ(settings.PointSpacingTable.at(device).spacing, 0.05) << device;
        EXPECT_EQ(settings.PointSpacingTable.at(device).limits, limits) << device;
    }
}

TEST_F(SyncInitInfoStore, TheHeadsEncoderStampIsKept) {
    SyncInitInfoVekVisitor visitor(false);
    visitor.base_measure_area = kHeadArea;
    visitor.encoder_stamp = 987654321;  // as the reconstruction step read it
    testing::WalkVisitor(visitor, kInitModules);
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    // The stamp is a single value of the settings, unlike the areas and image sizes, which are
    // kept per device.
    EXPECT_EQ(settings.EncoderStamp, 987654321u);
}

// The initial image size is the head's whole image as the reconstruction
// knows it, even when the camera reads a window just then.
TEST_F(SyncInitInfoStore, TheInitialImageSizeIsTheReconstructionsWholeImage) {
    const SensorLayoutInfoType layout{true, "HEAD", MainSensorEntry{"HEAD", 0, 0, 0}, {}, {false, false}};
    Quorvane::testing::SimulatedHead head(layout);
    ASSERT_TRUE(head.Reconstruction().IsReconstructionReady());
    const auto whole = scan::ReConstructionLightLineManager::Instance().GetInitImageSize();
    // With a whole image no wider than the 640 pixel window the two sizes could not be told apart
    // by width, so the test stops here.
    ASSERT_GT(whole.first, 640u);
    ASSERT_TRUE(CamearManager::Instance().SetROIValues(0, 0, 640, 480));
    // Confirms that the window is in effect before the walk; otherwise the expectations below
    // would hold without proving anything.
    ASSERT_EQ(head.Reconstruction().GetCameraImageSize(), (std::pair<std::int32_t, std::int32_t>{640, 480}));
    SyncInitInfoVekVisitor visitor(false);
    // No image size is given to the visitor, so the stored one has to come from its walk through
    // the running reconstruction.
    testing::WalkVisitor(visitor, kInitModules);
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    const std::pair<std::int32_t, std::int32_t> expected{static_cast<std::int32_t>(whole.first),
                                                         static_cast<std::int32_t>(whole.second)};
    EXPECT_EQ(settings.InitialImageSizeTable.at("HEAD"), expected);
    EXPECT_EQ(settings.CurrentImageSizeTable.at("HEAD"), expected);
}

// An assist sensor's initial information names the same whole image, not
// the window its camera reads.
TEST_F(SyncInitInfoStore, TheAssistsInitialInformationCarriesTheWholeImage) {
    const SensorLayoutInfoType layout{false, "HEAD", MainSensorEntry{"MAIN", 0, 0, 0}, {}, {false, false}};
    Quorvane::testing::SimulatedHead head(layout);
    ASSERT_TRUE(head.Reconstruction().IsReconstructionReady());
    const auto whole = scan::ReConstructionLightLineManager::Instance().GetInitImageSize();
    ASSERT_GT(whole.first, 640u);
    ASSERT_TRUE(CamearManager::Instance().SetROIValues(0, 0, 640, 480));
    Json::Value info;
    // The text is built directly, without a walk. Its fields can be read only once it has been
    // parsed, hence the assertion.
    ASSERT_TRUE(utility::ParseJsonText(AllAssistInfoCollectModuleVekVisitor::InitialInfoText("HEAD"), info));
    EXPECT_EQ(info["base_measure_area"]["device_id"].asString(), "HEAD");
    EXPECT_EQ(info["base_measure_area"]["values"].size(), 8U);
    EXPECT_EQ(info["init_image_size"]["init_w"].asUInt(), whole.first);
    EXPECT_EQ(info["init_image_size"]["init_h"].asUInt(), whole.second);
}

}  // namespace
}  // namespace Quorvane::route
