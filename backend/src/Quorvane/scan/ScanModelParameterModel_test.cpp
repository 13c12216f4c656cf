/*
 * Checks how the small job-wide models carry values between their parameter trees and the core
 * settings, with weight on the uneven cases: values that pass unchecked, round trips that lose
 * information, and initialisation that overrides the tree. Tests write through Leaf with a child
 * path, call an update method, then read the other side.
 */
#include "Quorvane/scan/ScanModelParameterModel.h"

#include "Quorvane/scan/JobStateParameterModel.h"
#include "Quorvane/scan/MotionCalibrationModel.h"
#include "Quorvane/scan/PartDetectionParameterModel.h"
#include "Quorvane/scan/ScanIntensityParameterModel.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "Quorvane/scan/ScanUniformSpacingParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class JobModels : public ::testing::Test {
protected:
    static Quorvane::setting::CoreSettingManager& Settings() { return ScanModules::Settings(); }
    ScanModules modules_;
};

TEST_F(JobModels, ScanModeIsNotRangeChecked) {
    Quorvane::scan::ScanModelParameterModel model(ScanCommonGuid::ScanModeGuid_);
    Settings().ScanModel = 0;
    model.UpdateModelToSetting();
    EXPECT_EQ(Settings().ScanModel, 1);
    // 9 is no known mode, yet it must arrive in the setting unchanged; the step before showed a
    // stored 0 being replaced by the model's own 1.
    ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {})) = 9;
    model.UpdateParameterToSetting();
    EXPECT_EQ(Settings().ScanModel, 9);
}

TEST_F(JobModels, OnlyMethodOneIsUniformSpacing) {
    Quorvane::scan::ScanUniformSpacingParameterModel model(ScanCommonGuid::ScanUniformSpacingGuid_);
    Settings().SampleMethod = 2;
    model.UpdateSettingToParameter();
    EXPECT_FALSE(ValueOf(*Leaf<BooleanValueParameter>(model.GetRootParameter(), {})));
    // 2 was read as false, and writing false stores 0, so a pass through the model does not bring
    // method 2 back.
    model.UpdateParameterToSetting();
    EXPECT_EQ(Settings().SampleMethod, 0);
}

TEST_F(JobModels, IntensityDefaultComesFromTheSeries) {
    // Set before the model is built, because the tree is inspected before an update method has
    // run.
    Quorvane::event::EventManager::Instance().intensity_flag = true;
    Quorvane::scan::ScanIntensityParameterModel model(ScanCommonGuid::ScanCollectIntensity_);
    EXPECT_TRUE(ValueOf(*Leaf<BooleanValueParameter>(model.GetRootParameter(), {})));
    Settings().CollectIntensity = true;
    model.UpdateModelToSetting();
    // The tree still holds true here; initialisation is expected to store false regardless of it.
    EXPECT_FALSE(Settings().CollectIntensity);
}

TEST_F(JobModels, JobStateIsPutBackAtInitialisation) {
    Quorvane::scan::JobStateParameterModel model(ScanCommonGuid::JobStateModeGuid_);
    ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {})) = 4;
    model.UpdateParameterToSetting();
    EXPECT_EQ(Settings().JobState, 4);
    // Overwrites the stored 4, so the read that follows brings 1 into the tree.
    model.UpdateModelToSetting();
    model.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {})), 1);
}

TEST_F(JobModels, PartDetectionUnsignedElementsKeepTheirBits) {
    Quorvane::scan::PartDetectionParameterModel model(ScanCommonGuid::PartDetectionGuid_);
    ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {1})) = -1;
    model.UpdateParameterToSetting();
    // -1 has all 32 bits set, which read as unsigned is 2^32 - 1 = 4294967295.
    EXPECT_EQ(std::get<1>(Settings().PartDetection), 4294967295u);
    // Cleared so that the -1 expected next can come only from the stored setting.
    ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {1})) = 0;
    model.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {1})), -1);
    model.UpdateModelToSetting();
    EXPECT_EQ(Settings().PartDetection, Quorvane::setting::DefaultPartDetectionSetting());
}

TEST_F(JobModels, MotionCalibrationFlagStaysInTheTree) {
    Quorvane::scan::MotionCalibrationModel model(ScanCommonGuid::MotionCalibration_);
    model.UpdateModelToSetting();
    const auto before = Settings().JobMotionCalibrationSetting;
    ValueOf(*Leaf<BooleanValueParameter>(model.GetRootParameter(), {0})) = true;
    auto resolution = Leaf<DoubleValueParameter>(model.GetRootParameter(), {1});
    // Element 0 is switched off while element 2, the upper limit, is changed, to show that the
    // limit is stored even when the flag is false.
    std::get<0>(RangeOf(*resolution)) = false;
    std::get<2>(RangeOf(*resolution)) = 5.0;
    model.UpdateParameterToSetting();
    EXPECT_EQ(Settings().JobMotionCalibrationSetting.resolution.max, 5.0) << "limits travel without use";
    EXPECT_EQ(Settings().JobMotionCalibrationSetting.speed.value, before.speed.value);
    EXPECT_EQ(Settings().JobMotionCalibrationSetting.speed.max, before.speed.max);
    model.UpdateSettingToParameter();
    EXPECT_TRUE(ValueOf(*Leaf<BooleanValueParameter>(model.GetRootParameter(), {0})));
    EXPECT_FALSE(std::get<0>(RangeOf(*resolution)));
}

}  // namespace
