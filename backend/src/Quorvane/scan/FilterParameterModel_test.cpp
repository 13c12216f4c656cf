#include "Quorvane/scan/FilterParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::FilterGapFillingXParameterModel;
using Quorvane::scan::FilterMedianYParamsModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class FilterModels : public ::testing::Test {
protected:
    FilterModels()
        : gap_(ScanCommonGuid::FilterGapFillingXGuid_), median_(ScanCommonGuid::FilterMedianYGuid_) {}

    static std::shared_ptr<BooleanValueParameter> Switch(const Quorvane::scan::ScanParameterModel& model) {
        return Leaf<BooleanValueParameter>(model.GetRootParameter(), {0});
    }
    static std::shared_ptr<FloatValueParameter> Number(const Quorvane::scan::ScanParameterModel& model) {
        return Leaf<FloatValueParameter>(model.GetRootParameter(), {1});
    }
    static Quorvane::setting::CoreSettingManager& Settings() { return ScanModules::Settings(); }

    ScanModules modules_;
    FilterGapFillingXParameterModel gap_;
    FilterMedianYParamsModel median_;
};

TEST_F(FilterModels, SwitchingOnStoresTheNumber) {
    ValueOf(*Switch(median_)) = true;
    ValueOf(*Number(median_)) = 5.0f;
    median_.UpdateParameterToSetting();
    EXPECT_TRUE(Settings().FilterMedianY_.Enabled);
    EXPECT_EQ(Settings().FilterMedianY_.Value, 5.0);
    EXPECT_TRUE(Number(median_)->IsActive());
    EXPECT_FALSE(Settings().FilterMedianX_.Enabled) << "each model owns its own record";
}

TEST_F(FilterModels, OnlyGapFillingCarriesAvailabilityAndShowsTheNumberActive) {
    for (auto* record : {&Settings().FilterGapFillingX_, &Settings().FilterMedianY_}) {
        record->Enabled = true;
        record->Active = true;
    }
    gap_.UpdateSettingToParameter();
    median_.UpdateSettingToParameter();
    EXPECT_TRUE(Number(gap_)->IsActive());
    EXPECT_FALSE(Number(median_)->IsActive());

    Switch(gap_)->SetActive(false);
    Switch(median_)->SetActive(false);
    gap_.UpdateParameterToSetting();
    median_.UpdateParameterToSetting();
    EXPECT_FALSE(Settings().FilterGapFillingX_.Active);
    EXPECT_TRUE(Settings().FilterMedianY_.Active);
}

TEST_F(FilterModels, InitialisationSwitchesTheFilterOff) {
    Settings().FilterGapFillingX_ = {10.0, 2.0, false, 4.0, true, false};
    gap_.UpdateModelToSetting();
    const auto& record = Settings().FilterGapFillingX_;
    EXPECT_EQ(record.Max, 30.0);
    EXPECT_EQ(record.Min, 0.0);
    EXPECT_TRUE(record.UseRange);
    EXPECT_EQ(record.Value, 0.0);
    EXPECT_FALSE(record.Enabled);
    EXPECT_TRUE(record.Active);
}

TEST_F(FilterModels, NumbersAreShownAsFloats) {
    Settings().FilterMedianY_.Value = 0.1;
    median_.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Number(median_)), 0.1f);
    EXPECT_EQ(std::get<2>(RangeOf(*Number(median_))), 30.0f);
}

}  // namespace
