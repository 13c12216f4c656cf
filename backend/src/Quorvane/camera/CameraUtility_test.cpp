/*
 * Exercises the camera arithmetic above the series level: trigger spacings and rates, exposure
 * totals, master group slots, frame rate limits, and the geometry of measuring areas and point
 * clouds. Most tests write values straight into the CoreSettingManager singleton, call a static
 * CameraUtility function, and then check its result or what it wrote back into the settings. Where
 * a minimum spacing enters the sum, FixedSpacingImpl replaces the series implementation, so that
 * expected values follow from the exposure times alone. The geometry tests need neither a camera
 * nor settings and pass their inputs as arguments.
 */
#include "Quorvane/camera/CameraUtility.h"

#include "Quorvane/camera/CalMainMeasureRange.h"
#include "Quorvane/camera/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane {
namespace {

using testing::CameraModules;

// A series whose minimum spacing is the first exposure time plus an offset,
// so the group arithmetic can be followed by hand.
class FixedSpacingImpl : public CameraUtility2122Impl {
public:
    explicit FixedSpacingImpl(std::uint32_t offset) : offset_(offset) {}
    std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& times, std::int32_t, bool) override {
        // Empty exposures give 0, as the series implementations answer when no spacing can be
        // computed; front() on an empty vector would be undefined.
        return times.empty() ? 0 : static_cast<std::uint32_t>(times.front()) + offset_;
    }

private:
    std::uint32_t offset_;
};

// Mode 0 is the single exposure mode, and the first value of the triple is the exposure time.
setting::ExposureSettingRecord Single(std::int32_t time) {
    setting::ExposureSettingRecord record;
    record.mode = 0;
    record.single = {time, 0, 0};
    return record;
}

// GoogleTest builds a new fixture for each test, so CameraModules is set up before the body runs
// and torn down after it.
class CameraUtilityTest : public ::testing::Test {
protected:
    CameraUtilityTest() : modules_("Q2205") {}
    setting::CoreSettingManager& Core() { return setting::CoreSettingManager::Instance(); }
    CameraModules modules_;
};

TEST_F(CameraUtilityTest, TriggerSpacingOfTheTriggerSource) {
    struct Case {
        const char* name;
        std::int32_t source;
        std::int32_t scan_model;
        float frame_rate;
        float encoder_spacing;
        double resolution;
        std::uint64_t expected;
    };
    // Sources 0, 1 and 2 are time, encoder and external input. By time, 10 frames per second is
    // 100000 microseconds, raised to 1000000 in image mode, and a rate of 0 gives 0 instead of a
    // division. By encoder, 0.1 / 0.02 is 5 steps, times 4 makes 20. A resolution of 0 gives 400,
    // the value that a resolution of 0.001 would give.
    const Case cases[] = {
        {"time, image mode, slow", 0, 0, 0.5f, 0, 0.02, 2000000},
        {"time, image mode, raised", 0, 0, 10.0f, 0, 0.02, 1000000},
        {"time, profile mode", 0, 1, 10.0f, 0, 0.02, 100000},
        {"time without a rate", 0, 1, 0.0f, 0, 0.02, 0},
        {"encoder", 1, 1, 0, 0.1f, 0.02, 20},
        {"encoder with no resolution", 1, 1, 0, 0.1f, 0.0, 400},
        {"external input", 2, 1, 10.0f, 0.1f, 0.02, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core().TriggerSource.source.triggerSource = c.source;
        Core().ScanModel = c.scan_model;
        Core().TriggerSource.time.frameRate.value = c.frame_rate;
        Core().TriggerSource.encoder.spacing.value = c.encoder_spacing;
        Core().GlobalMotionCalibrationSetting.resolution.value = c.resolution;
        EXPECT_EQ(CameraUtility::CalcTriggerSpaceByTriggerMode(), c.expected);
    }
}

TEST_F(CameraUtilityTest, RatesAndSpacingsConvert) {
    EXPECT_DOUBLE_EQ(CameraUtility::GetFpsByTriggerSpace(std::uint64_t{3000000}), 1.0 / 3);
    // From 1 frame per second upwards the rate is cut to a whole number, 333333.33 to 333333,
    // while a rate below 1 keeps its fraction, as the 1/3 above shows.
    EXPECT_DOUBLE_EQ(CameraUtility::GetFpsByTriggerSpace(std::uint64_t{3}), 333333.0);
    EXPECT_DOUBLE_EQ(CameraUtility::GetFpsByTriggerSpace(std::uint64_t{0}), 0.0);
    EXPECT_DOUBLE_EQ(CameraUtility::GetFpsByTriggerSpace(3.0), 333333.0);
    EXPECT_DOUBLE_EQ(CameraUtility::GetFpsByTriggerSpace(0.0), 0.0);
    // The spacing is rounded up, 333333.33 to 333334, so the resulting rate does not exceed the
    // one asked for. A negative rate gives 0.
    EXPECT_EQ(CameraUtility::GetTriggerSpaceByFps(3.0), 333334u);
    EXPECT_EQ(CameraUtility::GetTriggerSpaceByFps(-1.0), 0u);
    EXPECT_EQ(CameraUtility::FixImageModelTriggerSpace(5), 1000000u);
    EXPECT_EQ(CameraUtility::FixImageModelTriggerSpace(2000000), 2000000u);

    // With an offset of 0 the minimum spacing equals the first exposure time, so 4000 microseconds
    // must give 250 frames per second.
    CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(0));
    EXPECT_FLOAT_EQ(CameraUtility::CalSingleSensorTriggerFPS({4000}, 100, true), 250.0f);
    EXPECT_FLOAT_EQ(CameraUtility::CalSingleSensorTriggerFPS({3000000}, 100, true), 1.0f / 3);
    EXPECT_FLOAT_EQ(CameraUtility::CalSingleSensorTriggerFPS({}, 100, true), 0.0f);  // no exposure, no rate
}

TEST_F(CameraUtilityTest, ScanStrategyCameraValues) {
    // Keys 1 and 2 change places, 3, 4, 8 and 9 share the value 3, and 42 stands for a key without
    // an entry, which gives 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 3}, {5, 0},
                                                           {6, 0}, {7, 0}, {8, 3}, {9, 3}, {42, 0}};
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(CameraUtility::ConvertScanStrategyToCameraValue(key), value) << key;
    }
}

TEST_F(CameraUtilityTest, ExposureTotalsAndPicks) {
    setting::ExposureSettingRecord multiple;
    multiple.mode = 1;
    // The third value is the pick index that the combined query returns further down.
    multiple.multi = {0, 0, 2};
    multiple.exposure2 = {true, 300};
    multiple.exposure4 = {true, 100};
    multiple.exposure5 = {false, 999};
    Core().ExposureSettingTable["a"] = multiple;
    Core().ExposureSettingTable["b"] = Single(250);
    // Multiple mode with no exposure enabled, which must yield an empty list and a total of 0.
    setting::ExposureSettingRecord none;
    none.mode = 1;
    Core().ExposureSettingTable["c"] = none;

    // Enabled exposures come out in slot order, 300 from the second and 100 from the fourth. The
    // disabled 999 counts neither here nor in the total of 400.
    EXPECT_EQ(CameraUtility::GetExposureTimesByCoreSettingStructor("a"),
              (std::vector<std::uint64_t>{300, 100}));
    EXPECT_EQ(CameraUtility::GetAllExposureTime(multiple), 400u);
    EXPECT_EQ(CameraUtility::GetAllExposureTime(none), 0u);
    EXPECT_TRUE(CameraUtility::GetExposureTimesByCoreSettingStructor("c").empty());
    const CameraUtility::ExposurePick pick =
        CameraUtility::GetExposureTimesAndMutltPickByCoreSettingStructor("a");
    EXPECT_TRUE(pick.multiple);
    EXPECT_EQ(pick.pick_index, 2);
    EXPECT_FALSE(CameraUtility::GetExposureTimesAndMutltPickByCoreSettingStructor("b").multiple);
    // An unknown sensor gets a default setting.
    EXPECT_EQ(CameraUtility::GetExposureTimesByCoreSettingStructor("new"), std::vector<std::uint64_t>{0});
    // The lookup has a side effect: asking for an unknown sensor adds a default entry for it to
    // the table.
    EXPECT_EQ(Core().ExposureSettingTable.count("new"), 1u);

    const CameraUtility::ExposureEntry first{1, multiple};
    const CameraUtility::ExposureEntry second{2, Single(400)};
    const CameraUtility::ExposureEntry third{3, Single(500)};
    // The answer is a position and not an id: 0 for equal totals, 1 when the first argument has
    // the smaller total, 2 when the second has. The last call passes ids 3 and 1 and still answers
    // 2.
    EXPECT_EQ(CameraUtility::CompareExposure(first, second), 0);
    EXPECT_EQ(CameraUtility::CompareExposure(first, third), 1);
    EXPECT_EQ(CameraUtility::CompareExposure(third, first), 2);
}

TEST_F(CameraUtilityTest, MasterGroupSlots) {
    CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(0));
    {
        const auto [list, total] = CameraUtility::CalMasterGroupValue({}, {});
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(total, 0u);
    }
    {
        // Exposure total 100, minimum spacing 90: the slot is at least 140.
        CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(0));
        const auto [list, total] = CameraUtility::CalMasterGroupValue({{4, Single(100)}}, {{4, {true, 10}}});
        EXPECT_EQ(list, (CameraUtility::MasterGroupList{{4, 0}}));
        EXPECT_EQ(total, 140u);
    }
    {
        // Both exposures exceed the floor of 140, so each slot is as long as its exposure. Group 2
        // starts at 500 + 10 = 510, and the total is 510 + 300 = 810 with no gap after the last
        // slot.
        const auto [list, total] = CameraUtility::CalMasterGroupValue({{1, Single(500)}, {2, Single(300)}},
                                                                      {{1, {true, 10}}, {2, {true, 10}}});
        EXPECT_EQ(list, (CameraUtility::MasterGroupList{{1, 0}, {2, 510}}));
        EXPECT_EQ(total, 810u);
    }
    // A group that appears in the first table but not in the second is an error and is not
    // skipped.
    EXPECT_THROW(CameraUtility::CalMasterGroupValue({{1, Single(500)}}, {}), std::out_of_range);
}

TEST_F(CameraUtilityTest, MultiSensorMasterTriggerTakesTheSlowestSensorPerGroup) {
    // The offset of 50 makes the minimum spacing longer than the exposure, so it decides the slot
    // length: 950 for an exposure of 900.
    CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(50));
    Core().OwnSensorId = "main";
    Core().OwnMasterGroupId = 0;
    // The sensor's own group comes from OwnMasterGroupId, which is why "main" has no entry here.
    // It shares group 0 with "left", whose 950 outweighs its own 450.
    Core().MasterGroupIds = {{"left", 0}, {"right", 1}};
    for (const auto& [id, time] : {std::pair<const char*, int>{"main", 400}, {"left", 900}, {"right", 200}}) {
        Core().ExposureSettingTable[id] = Single(time);
        Core().CurrentImageSizeTable[id] = {640, 100};
        Core().SubSamplingTable[id] = {false};
    }
    // Group 0: slot max(900, 140, 950) = 950; then 10; group 1: max(200, 140, 250) = 250.
    EXPECT_FLOAT_EQ(CameraUtility::CalMulSensorMasterTriggerInfo(),
                    static_cast<float>(std::trunc(1e6f / 1210.0f)));
    // Group 1 starts after the 950 of group 0 and the gap of 10. Its own 250 then brings the total
    // to 1210, whose rate of 826.4 is cut to 826.
    EXPECT_EQ(Core().MasterGroupList, (CameraUtility::MasterGroupList{{0, 0}, {1, 960}}));
    EXPECT_EQ(Core().MinTriggerSpace, 1210u);

    Core().ExposureSettingTable["stray"] = Single(1);  // a sensor without a group
    // A sensor that has an exposure setting but no group makes the whole calculation throw.
    EXPECT_THROW(CameraUtility::CalMulSensorMasterTriggerInfo(), std::out_of_range);
}

TEST_F(CameraUtilityTest, ProfileModeLimitsClampTheFrameRate) {
    CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(0));
    Core().OwnSensorId = "main";
    Core().ExposureSettingTable["main"] = Single(2000);  // 500 frames per second at most
    Core().CurrentImageSizeTable["main"] = {640, 100};
    Core().ScanModel = 1;
    Core().TriggerSource.source.triggerSource = 0;
    // 800 is above the 500 that an exposure of 2000 microseconds allows, so the rate has to be
    // clamped.
    Core().TriggerSource.time.frameRate.value = 800.0f;

    // The returned pair holds the corrected rate and its spacing. The new bounds are written into
    // the settings as well, which the next checks read back.
    const auto [frameRate, spacing] = CameraUtility::FixTriggerSettingsByScanMode();
    EXPECT_FLOAT_EQ(frameRate, 500.0f);
    EXPECT_EQ(spacing, 2000u);
    EXPECT_FLOAT_EQ(Core().TriggerSource.time.frameRate.max, 500.0f);
    EXPECT_FLOAT_EQ(Core().TriggerSource.time.frameRate.min, 0.001f);
    EXPECT_FLOAT_EQ(Core().TriggerSource.source.maxFrameRate, 500.0f);

    // Encoder: the spacing is raised to the encoder resolution, trace mode 2
    // with automatic reverse distance follows it.
    Core().TriggerSource.source.triggerSource = 1;
    Core().GlobalMotionCalibrationSetting.resolution.value = 0.02;
    Core().TriggerSource.encoder.spacing.value = 0.001f;
    Core().TriggerSource.encoder.traceMode = 2;
    Core().TriggerSource.encoder.autoReverseDistance = true;
    // The result is ignored because the encoder corrections are read from the settings. The
    // requested spacing of 0.001 lies below the resolution and becomes 0.02, and the reverse
    // distance ends at three times that, 0.06.
    CameraUtility::FixTriggerSettingsByScanMode();
    EXPECT_FLOAT_EQ(Core().TriggerSource.encoder.spacing.value, 0.02f);
    EXPECT_FLOAT_EQ(Core().TriggerSource.encoder.reverseDistance.value, 0.06f);
    EXPECT_FLOAT_EQ(Core().TriggerSource.encoder.spacing.max, 65536.0f);
}

// An accelerator sizes its clouds by its own configured budget, whatever the
// series would allow; a sensor head by its series.
TEST_F(CameraUtilityTest, SurfaceRowsFollowTheDevicesBudget) {
    Core().ExposureSettingTable["main"] = Single(100);
    Core().CurrentImageSizeTable["main"] = {1000, 100};
    Core().ScanModel = 2;
    Core().SampleMethod = 0;
    Core().CollectIntensity = false;
    Core().SurfaceGen.mode = 1;
    Core().SurfaceGen.fixedLength = 50.0;
    Core().GlobalMotionCalibrationSetting.speed.value = 100.0;
    APPSettingManager& app = APPSettingManager::Instance();
    app.point_cloud_max_allowed_row_num_ = 60000;
    app.point_cloud_buffer_max_bytes_ = 60000;  // 10 rows of 1000 points of 6 bytes

    app.device_type_ = APPSettingManager::kAccelerator;
    // A cloud of 50 mm at 100 mm/s lasts half a second, and 10 rows in that time make 20 frames
    // per second.
    EXPECT_DOUBLE_EQ(CameraUtility::CalcTriggerLimitInSurfaceMode().max_frame_rate, 10 * 100.0 / 50);

    app.device_type_ = APPSettingManager::kSensor;
    // 1000 points of 6 bytes make 6000 bytes a row, so 80000000 bytes hold 13333 whole rows. That
    // is below the cap of 60000 rows and allows 26666 frames per second; the 60000 byte budget set
    // above plays no part for a sensor.
    const double rows = std::trunc(80000000.0f / (1000.0f * 6));
    EXPECT_DOUBLE_EQ(CameraUtility::CalcTriggerLimitInSurfaceMode().max_frame_rate,
                     std::min(rows, 60000.0) * 100 / 50);
}

TEST_F(CameraUtilityTest, SurfaceLimitsWithoutMotionStayBounded) {
    CameraUtility::SetCameraUtilityImpl(std::make_shared<FixedSpacingImpl>(0));
    Core().OwnSensorId = "main";
    Core().ExposureSettingTable["main"] = Single(100);
    Core().CurrentImageSizeTable["main"] = {1000, 100};
    Core().ScanModel = 2;
    Core().SampleMethod = 0;
    Core().SurfaceGen.mode = 1;
    Core().SurfaceGen.fixedLength = 50.0;
    Core().TriggerSource.source.triggerSource = 0;
    Core().GlobalMotionCalibrationSetting.speed.value = 0.0;  // no motion: the surface rates are 0
    const TriggerLimits<float> limits = CameraUtility::CalcTriggerLimit();
    // A surface rate of 0 must not end up in a division, where it would give an infinite spacing
    // or a value that is not a number.
    EXPECT_TRUE(std::isfinite(limits.max_frame_rate));
    EXPECT_TRUE(std::isfinite(limits.min_trigger_space));
    // Working out the limits must leave the configured cloud length as it was.
    EXPECT_DOUBLE_EQ(Core().SurfaceGen.fixedLength, 50.0);

    // With motion: 100 mm/s over 50 mm of cloud.
    Core().GlobalMotionCalibrationSetting.speed.value = 100.0;
    const TriggerLimits<double> surface = CameraUtility::CalcTriggerLimitInSurfaceMode();
    // The lower limit is one frame per cloud: 100 mm/s over 50 mm fills two clouds a second.
    EXPECT_DOUBLE_EQ(surface.min_frame_rate, 2.0);
    const double rows = std::trunc(80000000.0f / (1000.0f * 6));
    EXPECT_DOUBLE_EQ(surface.max_frame_rate, std::min(rows, 60000.0) * 100 / 50);
}

TEST(CameraUtilityGeometry, RoiChecks) {
    struct Case {
        const char* name;
        double width;
        double x_start;
        std::int32_t expected;
    };
    // The area is 10 wide and 8 high around the origin, so x runs from -5 to 5. An excess of
    // 0.0005 is accepted, while 0.002 in width or 0.01 at the left edge is refused. Code 1 means
    // too wide and 3 means outside in x: a start at 2 with a width of 4 ends at 6.
    const Case cases[] = {
        {"full width within tolerance", 10.0005, -5.0, 0}, {"too wide", 10.002, -5.0, 1},
        {"start within tolerance", 4, -5.0005, 0},         {"runs past the right edge", 4, 2, 3},
        {"starts left of the range", 4, -5.01, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eight numbers are the x, z pairs of four corners: lower left, lower right, upper
        // left, upper right.
        setting::ActiveAreaSetting roi = CameraUtility::GetROIValuesByMesausr(
            {c.x_start, -4, c.x_start + c.width, -4, c.x_start, 4, c.x_start + c.width, 4});
        // SupplementRoiValues writes into its argument, so a copy is kept to show that a refused
        // window comes back unchanged.
        const setting::ActiveAreaSetting before = roi;
        EXPECT_EQ(CameraUtility::SupplementRoiValues(10, 8, roi), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(roi.triples, before.triples);
        }
    }
    // A height of 8.5 exceeds 8 and gives code 2.
    setting::ActiveAreaSetting tall = CameraUtility::GetROIValuesByMesausr({-1, -4, 1, -4, -1, 4.5, 1, 4.5});
    EXPECT_EQ(CameraUtility::SupplementRoiValues(10, 8, tall), 2);

    // A window 4 wide and 4 high, placed off centre so that the bounds on each side differ. In
    // each triple below, index 1 holds the minimum and index 2 the maximum.
    setting::ActiveAreaSetting roi = CameraUtility::GetROIValuesByMesausr({-2, -3, 2, -3, -2, 1, 2, 1});
    ASSERT_EQ(CameraUtility::SupplementRoiValues(10, 8, roi), 0);
    using Area = setting::ActiveAreaSetting;
    EXPECT_DOUBLE_EQ(roi.triples[Area::XExtent][2].second, 7.0);  // 5 - (-2)
    EXPECT_DOUBLE_EQ(roi.triples[Area::ZRange][2].second, 7.0);   // 4 - (-3)
    EXPECT_DOUBLE_EQ(roi.triples[Area::XStart][2].second, 1.0);   // 5 - 4
    EXPECT_DOUBLE_EQ(roi.triples[Area::ZStart][1].second, -4.0);
}

// A head whose range is not centred on 0 (x -40 to 40, z -10 to 90) takes
// its own full window and windows inside it, and refuses what leaves it.
TEST(CameraUtilityGeometry, RoiChecksAgainstAnAreaOffTheOrigin) {
    using Area = setting::ActiveAreaSetting;
    const CameraUtility::MeasureArea full{-40, -10, 40, -10, -40, 90, 40, 90};
    struct Case {
        const char* name;
        CameraUtility::MeasureArea window;
        std::int32_t expected;
    };
    // Code 4 is a window that leaves the range in z. Size is judged before position: the window
    // from -41 to 41 passes both edges yet gets 1 for its width of 82, and the one from -11 to 90
    // gets 2 for its height of 101.
    const Case cases[] = {
        {"the full window", full, 0},
        {"the top of the range", {-10, 50, 10, 50, -10, 90, 10, 90}, 0},
        {"below the range", {-10, -20, 10, -20, -10, 20, 10, 20}, 4},
        {"above the range", {-10, 60, 10, 60, -10, 91, 10, 91}, 4},
        {"past the right edge", {30, 0, 41, 0, 30, 10, 41, 10}, 3},
        {"wider than the area", {-41, 0, 41, 0, -41, 10, 41, 10}, 1},
        {"taller than the range", {-1, -11, 1, -11, -1, 90, 1, 90}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting::ActiveAreaSetting roi = CameraUtility::GetROIValuesByMesausr(c.window);
        // This overload takes the area itself instead of a width and height, which would imply a
        // range centred on 0.
        EXPECT_EQ(CameraUtility::SupplementRoiValues(full, roi), c.expected);
    }
    // The window touches the top of the range, so its start in z can rise no further: the maximum
    // of 90 - 40 = 50 is where it already stands.
    setting::ActiveAreaSetting roi = CameraUtility::GetROIValuesByMesausr({-10, 50, 10, 50, -10, 90, 10, 90});
    ASSERT_EQ(CameraUtility::SupplementRoiValues(full, roi), 0);
    EXPECT_DOUBLE_EQ(roi.triples[Area::XExtent][2].second, 50.0);  // 40 - (-10)
    EXPECT_DOUBLE_EQ(roi.triples[Area::ZRange][2].second, 40.0);   // 90 - 50
    EXPECT_DOUBLE_EQ(roi.triples[Area::XStart][1].second, -40.0);
    EXPECT_DOUBLE_EQ(roi.triples[Area::XStart][2].second, 20.0);  // 40 - 20
    EXPECT_DOUBLE_EQ(roi.triples[Area::ZStart][1].second, -10.0);
    EXPECT_DOUBLE_EQ(roi.triples[Area::ZStart][2].second, 50.0);  // 90 - 40
}

TEST(CameraUtilityGeometry, AreaAndRoiRoundTrip) {
    const CameraUtility::MeasureArea area{-3, -2, 5, -2, -3, 6, 5, 6};
    // Exact equality works because small whole numbers survive the change to start and extent and
    // back without rounding.
    EXPECT_EQ(CameraUtility::GetMeasureByROIValue(CameraUtility::GetROIValuesByMesausr(area)), area);
}

TEST(CameraUtilityGeometry, ProfileColumns) {
    const CameraUtility::ImageSizeTable sizes{{"a", {640, 10}}, {"b", {320, 10}}};
    // Mode 1 divides the x range by the resolution and rounds up, so 100.5 columns become 101. A
    // resolution of 0 gives 0 columns instead of a division.
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(1, {}, 0.1, 0, 10), 100);
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(1, {}, 0.1, 0, 10.05), 101);
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(1, {}, 0.0, 0, 10), 0);
    // Mode 0 ignores the resolution and adds up the image widths, 640 + 320 = 960, with 1 as the
    // answer for an empty table. Mode 2 gives 0.
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(0, {}, 0.1, 0, 10), 1);
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(0, sizes, 0.1, 0, 10), 960);
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(2, sizes, 0.1, 0, 10), 0);
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(1, {}, 0.05, 0, 10, 0, 5), 200);
    // So fine a resolution would need a million columns across the range of 10, and the answer is
    // 0 instead.
    EXPECT_EQ(CameraUtility::CalSingleCombinedProfileColumns(1, {}, 0.00001, 0, 10, 0, 5), 0);
}

TEST(CameraUtilityGeometry, PointCloudLengthAndRows) {
    setting::SurfaceGenSetting surface;
    setting::PartDetectionSetting part = setting::DefaultPartDetectionSetting();
    surface.mode = 0;
    EXPECT_DOUBLE_EQ(CameraUtility::CalcPointCloudMaxDist(surface, part), 1.0);
    // The first field of the tuple switches part detection on, and the length for mode 0 then
    // grows from 1 to 10 + 2 + 1 = 13.
    std::get<0>(part) = true;
    EXPECT_DOUBLE_EQ(CameraUtility::CalcPointCloudMaxDist(surface, part), 10.0 + 2.0 + 1.0);
    surface.mode = 3;
    EXPECT_DOUBLE_EQ(CameraUtility::CalcPointCloudMaxDist(surface, part), 360.0);
    surface.mode = 9;
    EXPECT_DOUBLE_EQ(CameraUtility::CalcPointCloudMaxDist(surface, part), 0.0);
    // The length is split evenly around 0 with its sign dropped, so -360 still gives a lower bound
    // before an upper one.
    EXPECT_EQ(CameraUtility::CalcPointCloudCoordinateY(-360), std::make_pair(-180.0, 180.0));

    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 0;
    trigger.time.frameRate.value = 1000.0f;
    // The arguments after the trigger are the cloud length, the speed and the encoder resolution.
    // 100 mm/s at 1000 frames per second makes 0.1 mm a row, and 50 mm then holds 500 rows.
    auto [spacing, yResolution, rows] =
        CameraUtility::CalcPointCloudTotalRowAndYResolution(trigger, 50, 100, 0.02);
    EXPECT_EQ(spacing, 1000u);
    EXPECT_DOUBLE_EQ(yResolution, 0.1);
    EXPECT_EQ(rows, 500);

    trigger.source.triggerSource = 1;
    trigger.encoder.spacing.value = 0.1f;
    // The trigger setting and the three results are reused from here on, so each case changes the
    // fields it needs and overwrites the earlier results.
    std::tie(spacing, yResolution, rows) =
        CameraUtility::CalcPointCloudTotalRowAndYResolution(trigger, 50, 100, 0.02);
    EXPECT_EQ(spacing, 20u);
    // 0.1f differs from 0.1 by about 1.5e-9, more than this tolerance. The resolution therefore
    // has to follow from the whole spacing of 20, as 20 / 4 * 0.02, and not from the float
    // setting.
    EXPECT_NEAR(yResolution, 0.1, 1e-12);
    EXPECT_EQ(rows, 500);

    trigger.source.triggerSource = 2;
    trigger.external.ySpacing.value = 0.0f;  // no spacing, no rows
    std::tie(spacing, yResolution, rows) =
        CameraUtility::CalcPointCloudTotalRowAndYResolution(trigger, 50, 100, 0.02);
    EXPECT_EQ(rows, 0);
    trigger.source.triggerSource = 0;
    trigger.time.frameRate.value = 0.0f;
    std::tie(spacing, yResolution, rows) =
        CameraUtility::CalcPointCloudTotalRowAndYResolution(trigger, 50, 100, 0.02);
    EXPECT_EQ(spacing, 0u);
    EXPECT_EQ(rows, 0);
}

TEST(CameraUtilityGeometry, SingleProfileExtents) {
    const CameraUtility::MeasureArea area{-5, -4, 5, -4, -5, 4, 5, 4};
    const std::array<double, 5> plain =
        CameraUtility::CalSingleProfileCoordinateInfo(area, 0, 0, 0, 1, 99, 2);
    // The result holds the x minimum and maximum, the z minimum and maximum, and the reach in y.
    // The shifts of 1 and 2 move x and z, while the shift of 99 leaves the last value at 0.
    EXPECT_EQ(plain, (std::array<double, 5>{-4, 6, -2, 6, 0}));
    // A quarter turn about Y swaps the extents.
    const std::array<double, 5> turned =
        CameraUtility::CalSingleProfileCoordinateInfo(area, 0, 90, 0, 0, 0, 0);
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly 0 in
    // floating point.
    EXPECT_NEAR(turned[0], -4, 1e-9);
    EXPECT_NEAR(turned[1], 4, 1e-9);
    EXPECT_NEAR(turned[2], -5, 1e-9);
    EXPECT_NEAR(turned[3], 5, 1e-9);
    const std::array<double, 5> tilted =
        CameraUtility::CalSingleProfileCoordinateInfo(area, 30, 0, 0, 0, 0, 0);
    // Tilted by 30 degrees about X, the height of 8 shrinks by the cosine to about 6.93, and the
    // upper edge at 4 reaches 4 * sin(30) = 2 in y. The constant is pi / 180.
    EXPECT_NEAR(tilted[3] - tilted[2], 8 * std::cos(30 * 0.017453292519943295), 1e-9);
    EXPECT_NEAR(tilted[4], 4 * std::sin(30 * 0.017453292519943295), 1e-9);
}

TEST(CalMainMeasureRange, CombinesAlignedSensors) {
    scan::CalMainMeasureRange one;
    // The area is given as x start, z start, width and height, so x runs from -5 to 5 and z from
    // -4 to 4. The last two values of the first table shift it by 1 in x and 2 in z.
    one.compute({{"a", {0.0, 1.0, 2.0}}}, {{"a", {-5.0, -4.0, 10.0, 8.0}}});
    EXPECT_TRUE(one.result_);
    EXPECT_EQ(one.area_, (std::array<double, 8>{-4, -2, 6, -2, -4, 6, 6, 6}));

    scan::CalMainMeasureRange two;
    two.compute({{"a", {0.0, 0.0, 0.0}}, {"b", {0.0, 20.0, 0.0}}},
                {{"a", {-5.0, -4.0, 10.0, 8.0}}, {"b", {-5.0, -4.0, 10.0, 8.0}}});
    // The second sensor covers 15 to 25. The result is one rectangle around both, including the
    // stretch from 5 to 15 that neither of them covers.
    EXPECT_EQ(two.area_, (std::array<double, 8>{-5, -4, 25, -4, -5, 4, 25, 4}));

    scan::CalMainMeasureRange none;
    // No sensors at all is reported through result_ being false, whereas a sensor without an area
    // throws.
    none.compute({}, {});
    EXPECT_FALSE(none.result_);
    scan::CalMainMeasureRange missing;
    EXPECT_THROW(missing.compute({{"x", {0.0, 0.0, 0.0}}}, {}), std::out_of_range);
}

// A plain TEST that builds no CameraModules itself: without a camera the version is the text "0",
// not an empty string, and the initialisation result is 0.
TEST(CameraUtilityVersion, FirstCallBeforeTheCameraKeepsZero) {
    EXPECT_EQ(CameraUtility::GetCameraSDKVersion(), "0");
    EXPECT_EQ(CameraUtility::GetHardwareInitResult(), 0);
}

}  // namespace
}  // namespace Quorvane
