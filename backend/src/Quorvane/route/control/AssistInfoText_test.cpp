/*
 * Exercises the sensor texts by round trips and malformed JSON, and then the visitor and the job
 * reset that work on the shared settings. The settings tests create a RouteTestHub first, start
 * the managers they use, fill the tables, run the code and read the tables back. Their locks sit
 * in small scopes, so none is held while the code under test or a ShutDown runs. A test that
 * leaves a manager running would hand its state to the next one.
 */
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/assist/AssistScanParamsVisitor.h"
#include "Quorvane/route/control/JobControlUtility.h"
#include "Quorvane/route/states/SyncInitInfoVisitors.h"
#include "Quorvane/route/testing/RouteTestHub.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using Area = AssistInfoText::Area;

// The area values are all exact in single precision (1.5 and -2.25 are sums of powers of two).
// That is why the round trip can be compared with plain equality although the reader narrows the
// initial area to float.
TEST(AssistInfoText, WhatTheAssistWritesTheMainSensorReads) {
    const Area area{1.5, -2.25, 3, 4, 5, 6, 7, 8};
    const auto initial = AssistInfoText::ReadInitial(AssistInfoText::WriteInitial("A", area, 640, 480));
    // ASSERT leaves the test here when a part is missing, so the dereferences below never touch an
    // empty optional.
    ASSERT_TRUE(initial.base_area && initial.image_size);
    EXPECT_EQ(initial.base_area->first, "A");
    EXPECT_EQ(initial.base_area->second, area);
    EXPECT_EQ(*initial.image_size, std::make_pair(640, 480));

    const auto current = AssistInfoText::ReadCurrent(AssistInfoText::WriteCurrent(area, 320, 200, 2.5));
    ASSERT_TRUE(current.measure && current.image_size && current.y_offset);
    EXPECT_EQ(*current.measure, area);
    // The current size is a pair of unsigned numbers, the initial size a pair of signed ones,
    // hence 320u here and plain 640 above.
    EXPECT_EQ(*current.image_size, std::make_pair(320u, 200u));
    EXPECT_EQ(*current.y_offset, 2.5);
}

TEST(AssistInfoText, InitialInformationFromOutsideIsCheckedKeyByKey) {
    struct Case {
        const char* text;
        bool area;
        bool size;
    };
    // Each row breaks one thing. 1e300 is a finite double but overflows a float, so the area is
    // refused and takes the valid 3 by 2 size with it. An empty value list still counts as an area
    // of eight zeros, which lets the last four rows test the size alone: -1 is negative, 1e12
    // exceeds 32 bits, 1.5 is not whole, 3 by 2 passes.
    const Case cases[] = {
        {"not json", false, false},
        {"[1,2]", false, false},
        {R"({"init_image_size":{"init_w":1,"init_h":1}})", false, false},
        {R"({"base_measure_area":{"device_id":7,"values":[1]}})", false, false},
        {R"({"base_measure_area":{"device_id":"A","values":[1]}})", true, false},
        {R"({"base_measure_area":{"device_id":"A","values":[1e300]},"init_image_size":{"init_w":3,"init_h":2}})",
         false, false},
        {R"({"base_measure_area":{"device_id":"A","values":[]},"init_image_size":{"init_w":-1,"init_h":2}})",
         true, false},
        {R"({"base_measure_area":{"device_id":"A","values":[]},"init_image_size":{"init_w":1e12,"init_h":2}})",
         true, false},
        {R"({"base_measure_area":{"device_id":"A","values":[]},"init_image_size":{"init_w":1.5,"init_h":2}})",
         true, false},
        {R"({"base_measure_area":{"device_id":"A","values":[]},"init_image_size":{"init_w":3,"init_h":2}})",
         true, true},
    };
    for (const Case& c : cases) {
        const auto read = AssistInfoText::ReadInitial(c.text);
        EXPECT_EQ(read.base_area.has_value(), c.area) << c.text;
        EXPECT_EQ(read.image_size.has_value(), c.size) << c.text;
    }
    const auto tenValues = AssistInfoText::ReadInitial(
        R"({"base_measure_area":{"device_id":"A","values":[0.1,2,3,4,5,6,7,8,9,10]}})");
    ASSERT_TRUE(tenValues.base_area);
    // 0.1 has no exact binary form, and its float neighbour differs from its double one. Comparing
    // with plain 0.1 would fail, so the expectation goes through 0.1f as well.
    EXPECT_EQ(tenValues.base_area->second[0], static_cast<double>(0.1f)) << "read at single precision";
    EXPECT_EQ(tenValues.base_area->second[7], 8.0) << "the first eight are taken";
    const auto short_ =
        AssistInfoText::ReadInitial(R"({"base_measure_area":{"device_id":"A","values":[1,"x"]}})");
    ASSERT_TRUE(short_.base_area);
    EXPECT_EQ(short_.base_area->second, (Area{1, 0, 0, 0, 0, 0, 0, 0})) << "missing and foreign values are 0";
}

// An absent key leaves its optional empty, so a caller can tell "not sent" from a sent 0 and keep
// the value it has.
TEST(AssistInfoText, ACurrentAnswerWithOnlySomeKeysChangesOnlyThose) {
    const auto onlyOffset = AssistInfoText::ReadCurrent(R"({"y_offset":-1.25})");
    EXPECT_FALSE(onlyOffset.measure || onlyOffset.image_size);
    ASSERT_TRUE(onlyOffset.y_offset);
    EXPECT_EQ(*onlyOffset.y_offset, -1.25);
    // One bad extent refuses the pair: the height of 3 is not kept beside the width of -4. The
    // text "2" is not converted to a number either.
    const auto badSize = AssistInfoText::ReadCurrent(
        R"({"cur_img_size":{"cur_img_width":-4,"cur_img_height":3},"y_offset":"2"})");
    EXPECT_FALSE(badSize.image_size || badSize.y_offset || badSize.measure);
    // The 5000 opening brackets are matched by 5000 closing ones, so the text is well formed and
    // the test is about its depth, not its syntax.
    const std::string deep = R"({"current_measure":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_FALSE(AssistInfoText::ReadCurrent(deep).measure) << "nesting beyond the reader's limit is refused";
}

// Every assist's initial data go to the core settings; the report comes once
// all of them have a measuring area there.
TEST(SyncAllAssistInitInfoVekVisitor, ReportsOnceEveryAssistIsPresent) {
    testing::RouteTestHub hub;
    setting::CoreSettingManager::StartUp();
    const std::vector<std::string> assists{"A", "B"};
    // Stands in for the module loop: it enters the core module and runs one PreUpdate. Each call
    // builds a new visitor, so what sensor A delivered can reach the second call only through the
    // core settings.
    auto run = [&](const std::string& id) {
        SyncAllAssistInitInfoVekVisitor visitor(AssistInfoText::WriteInitial(id, Area{1}, 64, 32), assists,
                                                id);
        visitor.EntranceModule(EModuleTyp_Core);
        visitor.PreUpdate();
    };
    run("A");
    // Sensor B is still missing, so no report may come. Proving the absence costs the full second
    // when the test passes.
    EXPECT_FALSE(hub.NextNotify(SyncInitInfoNotifyName::sync_all_assist_init_info_vek_finished_notify_,
                                std::chrono::seconds(1)));
    run("B");
    EXPECT_TRUE(hub.NextNotify(SyncInitInfoNotifyName::sync_all_assist_init_info_vek_finished_notify_));
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        EXPECT_EQ(settings.CurrentImageSizeTable.at("B"), std::make_pair(64, 32));
        // Area{1} is a 1 followed by seven zeros. A's entry must still be there after B's run.
        EXPECT_EQ(settings.MeasurementAreaTable.at("A")[0], 1.0);
    }
    setting::CoreSettingManager::ShutDown();
}

TEST(JobControlUtility, TheMainAreaTakesTheValueOfLargestMagnitude) {
    // With no areas to combine the result is all zeros.
    EXPECT_EQ(JobControlUtility::CombineMainMeasurementArea({}), Area{});
    const Area own{0, 0, 5, 5, 0, 0, 0, 0};
    const Area first{1, -5, 0, 0, 0, 0, 0, 0};
    const Area second{-3, 2, -5, 0, 0, 0, 0, 0};
    // Traced by index: 0, 1, -3 gives -3 with its sign kept; 0, -5, 2 gives -5; 5, 0, -5 is a tie
    // in magnitude, which the 5 wins by coming first.
    const Area combined = JobControlUtility::CombineMainMeasurementArea({own, first, second});
    EXPECT_EQ(combined[0], -3);
    EXPECT_EQ(combined[1], -5);
    EXPECT_EQ(combined[2], 5) << "of equal magnitudes the first counted stays";
}

// After a new job every device works on its base area again, the main area
// counts this device (a matrix member) and the layout's enabled assists, and
// every device shows this sensor's point spacing.
TEST(JobControlUtility, ANewJobResetsTheMainAreaAndThePointSpacing) {
    testing::RouteTestHub hub;
    APPSettingManager::StartUp();
    setting::CoreSettingManager::StartUp();
    {
        auto& app = APPSettingManager::Instance();
        const auto lock = app.Lock();
        app.device_id_ = "M";
        // The application settings' values are not the ones a new job takes.
        app.point_space_min_ = 0.1;
        app.point_space_max_ = 0.3;
        app.point_space_value_ = 0.1;
    }
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        // These values differ from the application's 0.1 to 0.3 above and from the 0.3 and 0.2
        // stored per device below, so the checks show which source was used and whether an entry
        // was left untouched.
        settings.DevicePointSpacing.spacing = 0.05;
        settings.DevicePointSpacing.limits = {0.05, 0.17};
        settings.MainEntry.device_id = "M";
        settings.MainEntry.enabled = true;
        settings.DataSourceLayout["S1"].enabled = true;
        settings.DataSourceLayout["S2"].enabled = true;
        settings.DataSourceLayout["S3"].enabled = false;
        // The sensors' base areas; M and S1 work on a smaller area, S4 has
        // no base area.
        settings.FullAreaTable["M"] = Area{0, 0};
        // S2 has a base area but no working area, and its -3 must still reach the main area. S3
        // has the largest values, -30 and 20, so counting a disabled sensor by mistake would show
        // at once.
        settings.FullAreaTable["S1"] = Area{1, -5};
        settings.FullAreaTable["S2"] = Area{-3, 2};
        settings.FullAreaTable["S3"] = Area{-30, 20};
        settings.MeasurementAreaTable["M"] = Area{0.5, 0.5};
        settings.MeasurementAreaTable["S1"] = Area{0.5, -2};
        settings.MeasurementAreaTable["S4"] = Area{7, 7};
        settings.PointSpacingTable["S1"].spacing = 0.3;
        settings.PointSpacingTable["M"].spacing = 0.2;
    }
    JobControlUtility::PostProcessAfterNewJobInCoreModule();
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        EXPECT_EQ(settings.MeasurementAreaTable.at("M"), (Area{0, 0}));
        EXPECT_EQ(settings.MeasurementAreaTable.at("S1"), (Area{1, -5}));
        EXPECT_EQ(settings.MeasurementAreaTable.at("S4"), (Area{7, 7})) << "without a base area it stays";
        EXPECT_TRUE(settings.MainMeasurementArea.first);
        EXPECT_EQ(settings.MainMeasurementArea.second[0], -3) << "the disabled S3 does not count";
        // The -5 is S1's base value. Its working value was -2, so this also shows that the areas
        // are reset before they are combined.
        EXPECT_EQ(settings.MainMeasurementArea.second[1], -5);
        for (const char* device : {"M", "S1"}) {
            const auto& spacing = settings.PointSpacingTable.at(device);
            EXPECT_EQ(spacing.spacing, 0.05) << device;
            EXPECT_EQ(spacing.limits, std::make_pair(0.05, 0.17)) << device;
        }
    }
    setting::CoreSettingManager::ShutDown();
    APPSettingManager::ShutDown();
}

// A camera entry of a device without a base area ends the reset there: the
// areas already reset stay, the main area and the point spacing do not follow.
TEST(JobControlUtility, ADeviceWithoutABaseAreaEndsTheResetAtItsCameraWindow) {
    testing::RouteTestHub hub;
    APPSettingManager::StartUp();
    setting::CoreSettingManager::StartUp();
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.MainEntry.device_id = "M";
        settings.MainEntry.enabled = true;
        settings.FullAreaTable["M"] = Area{0, 0};
        settings.MeasurementAreaTable["M"] = Area{0.5, 0.5};
        // Naming the key is enough to create the entry. X now has a camera entry but no base area,
        // which is the case under test.
        settings.CameraImageTable["X"];
        settings.PointSpacingTable["M"].spacing = 0.3;
    }
    // The reset ends early without letting an exception out to its caller.
    EXPECT_NO_THROW(JobControlUtility::PostProcessAfterNewJobInCoreModule());
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        EXPECT_EQ(settings.MeasurementAreaTable.at("M"), (Area{0, 0}));
        // The flag still reads false, so no main area was stored, and M keeps its 0.3 spacing
        // because that step comes later still.
        EXPECT_FALSE(settings.MainMeasurementArea.first);
        EXPECT_EQ(settings.PointSpacingTable.at("M").spacing, 0.3);
    }
    setting::CoreSettingManager::ShutDown();
    APPSettingManager::ShutDown();
}

TEST(AssistAllScanParamsVistor, TheExposureListFollowsTheMode) {
    command::AssistSensorScanSettings settings;
    settings.exposure_single_value = 90;
    settings.exposure_value = {10, 20, 30, -40, 50};
    settings.exposure_active = {false, true, false, true, false};
    struct Case {
        std::uint8_t mode;
        std::vector<std::uint64_t> expected;
    };
    // A value is taken as it comes: -40 becomes 2^64 - 40 in the unsigned list.
    const std::uint64_t minus40 = std::numeric_limits<std::uint64_t>::max() - 39;
    // Mode 0 takes the single value 90. Mode 1 takes the list entries whose flag is set, here
    // indexes 1 and 3, so 20 and -40. Mode 7 stands for a mode without a rule and gives an empty
    // list.
    for (const Case& c : {Case{0, {90}}, Case{1, {20, minus40}}, Case{7, {}}}) {
        settings.exposure_mode = c.mode;
        EXPECT_EQ(AssistAllScanParamsVistor::ExposureList(settings), c.expected) << int(c.mode);
    }
}

}  // namespace
}  // namespace Quorvane::route
