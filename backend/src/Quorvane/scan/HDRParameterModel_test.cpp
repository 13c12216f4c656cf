#include "Quorvane/scan/HDRParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::HDRParameterModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;
using Ratios = HDRParameterModel::Ratios;

struct RatioCase {
    Ratios previous;
    Ratios requested;
    Ratios stored;
};

class HdrRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(HdrRatios, AreTakenInTheOrderT1T2T3) {
    EXPECT_EQ(HDRParameterModel::BalanceRatios(GetParam().previous, GetParam().requested), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HdrRatios,
    ::testing::Values(RatioCase{{30, 40, 30}, {30, 40, 30}, {30, 40, 30}},  // unchanged: no step
                      RatioCase{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},           // unchanged, even when unusable
                      RatioCase{{30, 40, 30}, {20, 50, 30}, {20, 50, 30}},  // T1 step: t2 = 100 - 30 - 20
                      RatioCase{
                          {30, 40, 30}, {50, 30, 20}, {50, 30, 20}},  // T1 step gives t2 20, T2 step t3 20
                      RatioCase{{30, 40, 30}, {30, 40, 50}, {10, 40, 50}},  // T3 step: t1 = 100 - 40 - 50
                      RatioCase{{30, 40, 30}, {30, 60, 30}, {10, 60, 30}},  // T2 step t3 10, T3 step t1 10
                      RatioCase{{30, 40, 30}, {40, 40, 30}, {30, 40, 30}},  // all three steps fire
                      RatioCase{{0, 0, 0}, {30, 40, 30}, {30, 40, 30}}));   // a fresh record set whole

class HdrModel : public ::testing::Test {
protected:
    HdrModel() : model_(ScanCommonGuid::HDRParameterGuid_, "dev") {}

    Quorvane::setting::HdrSettingRecord& Record() { return ScanModules::Settings().HdrSettingTable["dev"]; }
    int& IntChild(std::uint32_t key) {
        return ValueOf(*Leaf<Int32ValueParameter>(model_.GetRootParameter(), {key}));
    }

    ScanModules modules_;
    HDRParameterModel model_;
};

TEST_F(HdrModel, KneeValueIsHandedOnAsGiven) {
    model_.UpdateModelToSetting();
    for (const int knee : {1000, -3, 5, 500}) {
        IntChild(2) = knee;
        model_.UpdateParameterToSetting();
        EXPECT_EQ(Record().kneeValue, knee);
    }
}

TEST_F(HdrModel, KneeSettingsAloneLeaveTheRatios) {
    model_.UpdateModelToSetting();
    Record().t1 = 25;
    Record().t2 = 50;
    Record().t3 = 25;
    model_.UpdateSettingToParameter();
    ValueOf(*Leaf<BooleanValueParameter>(model_.GetRootParameter(), {0})) = true;
    Leaf<Int32ListOneActiveValueParameter>(model_.GetRootParameter(), {1})->ActiveListItemByKey(2);
    IntChild(2) = 40;
    model_.UpdateParameterToSetting();
    EXPECT_TRUE(Record().enable);
    EXPECT_EQ(Record().kneePosition, 2);
    EXPECT_EQ(Record().kneeValue, 40);
    EXPECT_EQ((Ratios{Record().t1, Record().t2, Record().t3}), (Ratios{25, 50, 25}));
}

TEST_F(HdrModel, RecordIsShownAsStored) {
    Record() = {false, 5, 0, 0, 0, 0};
    model_.UpdateSettingToParameter();
    EXPECT_EQ(
        Leaf<Int32ListOneActiveValueParameter>(model_.GetRootParameter(), {1})->GetActiveItemKey().second, 0)
        << "no such knee position";
    EXPECT_EQ(IntChild(3), 0);
    // Pushing the unchanged tree back changes no ratio.
    model_.UpdateParameterToSetting();
    EXPECT_EQ((Ratios{Record().t1, Record().t2, Record().t3}), (Ratios{0, 0, 0}));
    EXPECT_EQ(Record().kneeValue, 0);
}

}  // namespace
