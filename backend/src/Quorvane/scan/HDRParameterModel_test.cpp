#include "Quorvane/scan/HDRParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <numeric>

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

TEST_P(HdrRatios, StayUsable) {
    EXPECT_EQ(HDRParameterModel::BalanceRatios(GetParam().previous, GetParam().requested), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HdrRatios,
    ::testing::Values(RatioCase{{30, 40, 30}, {30, 40, 30}, {30, 40, 30}},  // unchanged
                      RatioCase{{30, 40, 30}, {20, 40, 30}, {20, 50, 30}},  // T2 makes up for T1
                      RatioCase{{30, 40, 30}, {30, 60, 30}, {30, 60, 10}},  // T3 makes up for T2
                      RatioCase{{30, 40, 30}, {30, 40, 50}, {10, 40, 50}},  // T1 makes up for T3
                      RatioCase{{30, 40, 30}, {90, 40, 30}, {90, 1, 9}},    // T2 at its minimum, T3 moves
                      RatioCase{{30, 40, 30}, {0, 40, 30}, {1, 69, 30}},    // T1 below range
                      RatioCase{{30, 40, 30}, {150, 40, 30}, {98, 1, 1}},   // T1 above range
                      RatioCase{{30, 40, 30}, {10, 20, 70}, {10, 20, 70}},  // a whole usable triple
                      RatioCase{{0, 0, 0}, {0, 0, 0}, {30, 40, 30}},        // a fresh record
                      RatioCase{{50, 50, 50}, {50, 50, 50}, {30, 40, 30}}));

TEST(HdrRatioRule, EveryRequestEndsInRangeAndSumsToHundred) {
    for (const Ratios previous :
         {Ratios{30, 40, 30}, Ratios{1, 1, 98}, Ratios{0, 0, 0}, Ratios{-5, 200, 9}}) {
        for (int t1 = -10; t1 <= 110; t1 += 7) {
            for (int t3 = -3; t3 <= 103; t3 += 13) {
                const Ratios stored = HDRParameterModel::BalanceRatios(previous, {t1, previous[1], t3});
                EXPECT_EQ(std::accumulate(stored.begin(), stored.end(), 0), 100);
                for (const auto ratio : stored) {
                    EXPECT_GE(ratio, 1);
                    EXPECT_LE(ratio, 99);
                }
            }
        }
    }
}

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
    // Pushing the tree back repairs the ratios instead of sending 0 %.
    model_.UpdateParameterToSetting();
    EXPECT_EQ((Ratios{Record().t1, Record().t2, Record().t3}), (Ratios{30, 40, 30}));
    EXPECT_EQ(Record().kneeValue, 0);
}

}  // namespace
