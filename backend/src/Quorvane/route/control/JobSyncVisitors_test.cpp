// A main sensor and one assist sensor at job synchronisation: the y offset the
// assist reports is kept in the core settings and sizes the point cloud's
// trigger limits.

#include "Quorvane/route/control/JobSyncVisitors.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/testing/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

class AssistCurrentInfo : public ::testing::Test {
protected:
    AssistCurrentInfo() {
        APPSettingManager::StartUp();
        APPSettingManager::Instance().device_ser_num_ = "Q2205-tx48-arm_rebuild-SIM0001";
        setting::CoreSettingManager::StartUp();
        if (SeriesStrategyManager::IsStartedUp()) {
            SeriesStrategyManager::ShutDown();
        }
        SeriesStrategyManager::StartUp();
        auto& settings = Settings();
        const auto lock = settings.Lock();
        // "S2" is this main sensor, "S1" its assist: the assist's entry is
        // the table's first, the one the trigger limits take.
        settings.OwnSensorId = "S2";
        settings.YOffsetTable = {{"S1", 0.0}, {"S2", 0.0}};
        settings.MeasurementAreaTable["S1"] = {};
        settings.CurrentImageSizeTable = {{"S1", {1000, 100}}, {"S2", {1000, 100}}};
        settings.ScanModel = 2;
        settings.SampleMethod = 0;
        settings.SurfaceGen.mode = 1;
        settings.SurfaceGen.fixedLength = 50.0;
        settings.TriggerSource.source.triggerSource = 0;
        settings.GlobalMotionCalibrationSetting.speed.value = 100.0;
    }
    ~AssistCurrentInfo() override {
        SeriesStrategyManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
        APPSettingManager::ShutDown();
    }
    static setting::CoreSettingManager& Settings() { return setting::CoreSettingManager::Instance(); }
};

TEST_F(AssistCurrentInfo, TheAssistsYOffsetIsKeptAndSizesTheCloudsTriggerLimits) {
    // 100 mm/s over a 50 mm cloud without margins.
    EXPECT_DOUBLE_EQ(CameraUtility::CalcTriggerLimitInSurfaceMode().min_frame_rate, 2.0);

    SyncAllAssistCurInfoVekVisitor visitor;
    visitor.SetAssistSensorsInfo({{"S1", {-3, 1, 3, 1, -3, 4, 3, 4}}}, {{"S1", {640, 480}}},
                                 {{"S1", 12.5}, {"S9", 4.0}});
    EXPECT_EQ(testing::WalkVisitor(visitor, EModuleTyp_Core), std::vector<EModuleTyp>{EModuleTyp_Core});
    {
        const auto lock = Settings().Lock();
        EXPECT_EQ(Settings().YOffsetTable, (std::map<std::string, double>{{"S1", 12.5}, {"S2", 0.0}}))
            << "a device the settings do not know is not added";
        EXPECT_EQ(Settings().CurrentImageSizeTable.at("S1"), std::make_pair(640, 480));
        EXPECT_DOUBLE_EQ(Settings().MeasurementAreaTable.at("S1")[5], 4.0);
    }
    // The margin before and after the cloud: 100 mm/s over 12.5 + 50 + 12.5 mm.
    EXPECT_DOUBLE_EQ(CameraUtility::CalcTriggerLimitInSurfaceMode().min_frame_rate, 100.0 / 75.0);
}

}  // namespace
}  // namespace Quorvane::route
