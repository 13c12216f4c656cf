#include "Quorvane/camera/SeriesStrategyManager.h"

#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"
#include "Quorvane/camera/SeriesStrategy21.h"
#include "Quorvane/camera/SeriesStrategy22.h"
#include "Quorvane/camera/SeriesStrategy23.h"
#include "Quorvane/camera/SeriesStrategy24.h"
#include "Quorvane/camera/SeriesStrategy25.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/series/SeriesModelTable.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace Quorvane {
namespace {

std::set<SeriesStrategy::FuncScreenIndex> ScreenedOut(const SeriesStrategy& strategy) {
    std::set<SeriesStrategy::FuncScreenIndex> screened;
    for (SeriesStrategy::FuncScreenIndex index = 0; index <= 4; ++index) {
        if (strategy.IsFuncScreened(index)) {
            screened.insert(index);
        }
    }
    return screened;
}

struct SelectionCase {
    const char* serial;
    const std::type_info& type;
    bool fpga_rebuild;
    std::set<SeriesStrategy::FuncScreenIndex> screened;
    bool ext_bound;
};

TEST(SeriesStrategyManager, SerialNumberSelectsTheStrategyFromTheSharedTable) {
    const SelectionCase cases[] = {
        {"Q2105-0001", typeid(SeriesStrategy21), true, {3, 4}, false},
        {"Q2106-0001", typeid(SeriesStrategy21), true, {0, 3, 4}, false},
        // The camera library rebuilds series-21 lines in the FPGA whatever the serial says.
        {"Q2105-arm_rebuild", typeid(SeriesStrategy21), true, {3, 4}, false},
        {"Q2205-0001", typeid(SeriesStrategy22), true, {0, 3, 4}, false},
        {"Q2205-tx48-0001", typeid(SeriesStrategy22), true, {0, 3, 4}, false},
        {"Q2205-arm_rebuild", typeid(SeriesStrategy22), true, {0, 3, 4}, false},
        {"Q2205-tx48-arm_rebuild-SIM0001", typeid(ArmRebuildSeriesStrategy22), false, {0, 1, 2, 3, 4}, false},
        {"Q2301", typeid(SeriesStrategy23), true, {3, 4}, false},
        {"Q2301L-7", typeid(SeriesStrategy23L), true, {3, 4}, false},
        {"Q2301l-7", typeid(SeriesStrategy23), true, {3, 4}, false},
        {"Q2320-0001", typeid(SeriesStrategy23), true, {3, 4}, true},
        {"Q2410-0001", typeid(SeriesStrategy24), true, {0, 3, 4}, false},
        {"Q2420-0001", typeid(SeriesStrategy24), true, {0, 3, 4}, true},
        {"Q2420-arm_rebuild", typeid(ArmRebuildSeriesStrategy24), false, {0, 2, 3}, false},
        {"Q2501-0001", typeid(SeriesStrategy25), true, {0, 3, 4}, false},
        {"Q2501-arm_rebuild", typeid(ArmRebuildSeriesStrategy25), false, {0, 2, 3, 4}, false},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.serial);
        const std::shared_ptr<SeriesStrategy> strategy =
            SeriesStrategyManager::CreateSeriesStrategy(c.serial);
        const SeriesStrategy& object = *strategy;
        EXPECT_EQ(typeid(object), c.type);
        EXPECT_EQ(strategy->device_ser_num_, c.serial);
        ASSERT_TRUE(strategy->rebuild_series_strategy_impl_);
        EXPECT_EQ(strategy->rebuild_series_strategy_impl_->IsFpgaRebuild(), c.fpga_rebuild);
        EXPECT_EQ(ScreenedOut(*strategy), c.screened);
        EXPECT_EQ(strategy->IsExtBound(), c.ext_bound);
    }
}

TEST(SeriesStrategyManager, SimulatedHeadModelAgreesWithTheCameraLibrary) {
    const std::string serial(series::kDefaultSimulatedModel);
    const series::SeriesInfo* info = series::FindSeriesInfo(series::SeriesNumberForModel(serial));
    ASSERT_NE(info, nullptr);
    const auto strategy = SeriesStrategyManager::CreateSeriesStrategy(serial);
    EXPECT_EQ(!strategy->rebuild_series_strategy_impl_->IsFpgaRebuild(), info->rebuildOnCpu);
}

TEST(SeriesStrategyManager, UnknownSerialNumbersAreRefused) {
    for (const char* serial : {"", "Q2", "X99-0001", "Q20-0001"}) {
        SCOPED_TRACE(serial);
        try {
            SeriesStrategyManager::CreateSeriesStrategy(serial);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Unsupported device serial number.");
        }
    }
}

struct ValueCase {
    const char* serial;
    bool fpga_sample;
    std::uint32_t cloud_bytes;
    std::uint8_t reverse;
    std::uint32_t queue;
    bool flipping;
    std::int32_t distortion;
    SeriesStrategy::GainRange gain;
    std::uint32_t pot_resolution;
    std::uint32_t pot_default;
    std::uint32_t spot_width_min;
    std::uint32_t transfer;
    SeriesStrategy::CmosSize cmos;
};

TEST(SeriesStrategyManager, PerSeriesValues) {
    const ValueCase cases[] = {
        {"Q2105", false, 80000000, 3, 1024, true, 3, {0, 48}, 1000, 800, 1, 15608337, {1456, 1088}},
        {"Q2205", false, 80000000, 3, 1024, true, 3, {0, 48}, 1000, 800, 1, 20325901, {2064, 1544}},
        {"Q2205-tx48", false, 80000000, 3, 1024, true, 1, {0, 48}, 1000, 800, 1, 14231053, {2064, 1544}},
        {"Q2205-tx48-arm_rebuild",
         false,
         80000000,
         3,
         5120,
         true,
         1,
         {0, 48},
         1000,
         800,
         1,
         14231053,
         {2064, 1544}},
        {"Q2301", false, 80000000, 0, 1024, false, 3, {1, 5}, 1000, 800, 1, 9966856, {4200, 2048}},
        {"Q2301L", false, 80000000, 1, 1024, false, 3, {1, 5}, 1000, 800, 1, 9966856, {4200, 2048}},
        {"Q2410", true, 160000000, 1, 5120, true, 3, {1, 4}, 128, 100, 3, 20325901, {2048, 1152}},
        {"Q2410-arm_rebuild",
         false,
         160000000,
         1,
         5120,
         true,
         4,
         {1, 4},
         128,
         100,
         3,
         20325901,
         {2048, 1152}},
        {"Q2501", true, 320000000, 0, 5120, true, 1, {1, 4}, 128, 100, 1, 20325901, {4096, 1080}},
        {"Q2501-arm_rebuild",
         false,
         320000000,
         0,
         5120,
         true,
         1,
         {1, 4},
         128,
         100,
         1,
         20325901,
         {4096, 1080}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.serial);
        const auto s = SeriesStrategyManager::CreateSeriesStrategy(c.serial);
        EXPECT_EQ(s->GetIsSupportFpgaSample(), c.fpga_sample);
        EXPECT_EQ(s->GetPointCloudBufferMaxBytes(), c.cloud_bytes);
        EXPECT_EQ(s->GetImageReverseMode(), c.reverse);
        EXPECT_EQ(s->GetProfileQueueCapacity(), c.queue);
        EXPECT_EQ(s->FlippingIsNeeded(), c.flipping);
        EXPECT_EQ(s->GetDistortionMethod(), c.distortion);
        EXPECT_EQ(s->GetGainRange().minimum, c.gain.minimum);
        EXPECT_EQ(s->GetGainRange().maximum, c.gain.maximum);
        EXPECT_EQ(s->GetDigitalPOTResolution(), c.pot_resolution);
        EXPECT_EQ(s->GetDigitalPOTPosiDefault(), c.pot_default);
        EXPECT_EQ(s->GetDefaultLightSpotSetting().width_min, c.spot_width_min);
        EXPECT_EQ(s->GetDefaultLightSpotSetting().width_max, 128u);
        EXPECT_EQ(s->GetDefaultLightSpotSetting().rising_threshold, 10u);
        EXPECT_EQ(s->GetTransferMaxFrameValue(), c.transfer);
        EXPECT_EQ(s->GetCmosMaxSize().width, c.cmos.width);
        EXPECT_EQ(s->GetCmosMaxSize().height, c.cmos.height);
    }
}

TEST(SeriesStrategyManager, TwinsThatNoHeadSelectsKeepTheirValues) {
    // The camera library has no processor rebuild for series 21 and 23; the
    // twins still answer as their plain series with the processor's defaults.
    ArmRebuildSeriesStrategy21 arm21;
    arm21.device_ser_num_ = "Q2106-x";
    arm21.InitFuncScreenTable();
    arm21.InitRebuildSeriesStrategyImpl();
    EXPECT_EQ(ScreenedOut(arm21), (std::set<SeriesStrategy::FuncScreenIndex>{0, 1, 2, 3, 4}));
    EXPECT_EQ(arm21.GetProfileQueueCapacity(), 5120u);
    EXPECT_EQ(arm21.GetTransferMaxFrameValue(), 15608337u);
    EXPECT_FALSE(arm21.rebuild_series_strategy_impl_->IsFpgaRebuild());

    ArmRebuildSeriesStrategy23L arm23L;
    arm23L.device_ser_num_ = "Q2320L";
    arm23L.InitFuncScreenTable();
    EXPECT_EQ(ScreenedOut(arm23L), (std::set<SeriesStrategy::FuncScreenIndex>{2, 3, 4}));
    EXPECT_EQ(arm23L.GetImageReverseMode(), 1);
    EXPECT_EQ(arm23L.GetDistortionMethod(), 1);
    EXPECT_TRUE(arm23L.IsExtBound());
}

TEST(SeriesStrategyManager, ScreenQueryForAMissingIndexThrows) {
    const auto strategy = SeriesStrategyManager::CreateSeriesStrategy("Q2501");
    EXPECT_THROW(strategy->IsFuncScreened(5), std::out_of_range);
}

TEST(SeriesStrategyManager, StartUpReadsTheSerialNumberOfTheApplicationSettings) {
    APPSettingManager::StartUp();
    APPSettingManager::Instance().device_ser_num_ = "Q2420-7";
    SeriesStrategyManager::StartUp();
    const auto strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    ASSERT_TRUE(strategy);
    EXPECT_EQ(typeid(*strategy), typeid(SeriesStrategy24));
    EXPECT_TRUE(strategy->IsExtBound());
    SeriesStrategyManager::ShutDown();

    APPSettingManager::Instance().device_ser_num_ = "nope";
    EXPECT_THROW(SeriesStrategyManager::StartUp(), std::runtime_error);
    SeriesStrategyManager::ShutDown();
    APPSettingManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
