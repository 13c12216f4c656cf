/*
 * Checks the models of a single sensor against live core settings. The tests build a model for a
 * device name, change either its tree or the table entry of that name, run one of the update
 * methods and look at the other side. Values cross between float parameters and double settings,
 * so several expectations compare with a widened float instead of the decimal literal.
 */
#include "Quorvane/scan/SensorParameterModel.h"

#include "Quorvane/scan/ActiveAreaModel.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "Quorvane/scan/SensorTransformationParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::ActiveAreaModel;
using Quorvane::scan::PointSpacingParamModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::scan::SensorTransformationParameterModel;
using Quorvane::scan::SubSamplingParamModel;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class SensorModels : public ::testing::Test {
protected:
    static Quorvane::setting::CoreSettingManager& Settings() { return ScanModules::Settings(); }
    // Lives as long as the fixture, so the settings exist before a test body builds its model and
    // are shut down only after that local model is gone.
    ScanModules modules_;
};

// Nothing is stored for "new" beforehand, so the refresh replaces the model's own defaults (0.05,
// active) with the zeros of a fresh entry.
TEST_F(SensorModels, PointSpacingOfANewSensor) {
    PointSpacingParamModel model(ScanCommonGuid::SensorPointSpacing_, "new");
    model.UpdateSettingToParameter();
    const auto spacing = Leaf<FloatValueParameter>(model.GetRootParameter(), {0});
    EXPECT_EQ(ValueOf(*spacing), 0.0f);
    // The limits come from the empty entry, but the refresh turns the range on regardless.
    EXPECT_EQ(RangeOf(*spacing), (Quorvane::parameter::ValueRange<float>{true, 0.0f, 0.0f, false}));
    EXPECT_FALSE(spacing->IsActive());
    // The lookup during the refresh has itself added the entry.
    EXPECT_EQ(Settings().PointSpacingTable.count("new"), 1u);
}

TEST_F(SensorModels, PointSpacingIsStoredAsItsFloat) {
    PointSpacingParamModel model(ScanCommonGuid::SensorPointSpacing_, "dev");
    model.UpdateModelToSetting();
    // Constructing the model stores nothing; this one entry comes from UpdateModelToSetting.
    EXPECT_EQ(Settings().PointSpacingTable.size(), 1u);
    EXPECT_EQ(Settings().PointSpacingTable["dev"].limits.second, static_cast<double>(0.17f));
    const auto spacing = Leaf<FloatValueParameter>(model.GetRootParameter(), {0});
    ValueOf(*spacing) = 0.1f;
    // With the first element false, the limits 0.01 and 1.0 must not reach the table, so the lower
    // limit stays at the default 0.05f stored above.
    RangeOf(*spacing) = {false, 0.01f, 1.0f, false};
    model.UpdateParameterToSetting();
    EXPECT_EQ(Settings().PointSpacingTable["dev"].spacing, 0.10000000149011612);
    EXPECT_EQ(Settings().PointSpacingTable["dev"].limits.first, static_cast<double>(0.05f))
        << "range not in use";
}

// Both models share one guid and differ only in the device name, which has to keep their entries
// apart.
TEST_F(SensorModels, SubSamplingPerSensor) {
    SubSamplingParamModel a(ScanCommonGuid::SubSamplingGuid_, "a");
    SubSamplingParamModel b(ScanCommonGuid::SubSamplingGuid_, "b");
    ValueOf(*Leaf<BooleanValueParameter>(a.GetRootParameter(), {0})) = true;
    a.UpdateParameterToSetting();
    b.UpdateParameterToSetting();
    EXPECT_TRUE(Settings().SubSamplingTable["a"].enabled);
    EXPECT_FALSE(Settings().SubSamplingTable["b"].enabled);
}

TEST_F(SensorModels, TransformationFlagsAndRounding) {
    SensorTransformationParameterModel model(ScanCommonGuid::SensorTransformationGuid_, "dev");
    // Children 2 and 3 stand for the two groups: a refresh leaves the active flag of child 2 alone
    // but switches child 3 on again.
    for (std::uint32_t k : {2u, 3u}) {
        Leaf<FloatValueParameter>(model.GetRootParameter(), {k})->SetActive(false);
    }
    Settings().SensorTransformationTable["dev"][0] = 0.1;
    model.UpdateSettingToParameter();
    EXPECT_FALSE(Leaf<FloatValueParameter>(model.GetRootParameter(), {2})->IsActive());
    EXPECT_TRUE(Leaf<FloatValueParameter>(model.GetRootParameter(), {3})->IsActive());
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(model.GetRootParameter(), {0})), 0.1f);
    model.UpdateParameterToSetting();
    // The round trip through the tree changes the stored 0.1 to the double nearest to the float,
    // 0.10000000149011612, so comparing with 0.1 would fail.
    EXPECT_EQ(Settings().SensorTransformationTable["dev"][0], static_cast<double>(0.1f));
    model.UpdateModelToSetting();
    EXPECT_EQ(Settings().SensorTransformationTable["dev"], Quorvane::setting::SensorTransformationSetting{});
}

TEST_F(SensorModels, ActiveAreaFlagsFollowTheEntry) {
    ActiveAreaModel model(ScanCommonGuid::ActiveAreaGuid_, "dev");
    model.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(model.GetRootParameter(), {1})), 0.0f)
        << "a new entry is zero";
    EXPECT_FALSE(ValueOf(*Leaf<BooleanValueParameter>(model.GetRootParameter(), {14})));

    // The reference is kept across the model calls below, so the test relies on the entry staying
    // in place in the table.
    auto& area = Settings().ActiveAreaTable["dev"];
    // The first component of XExtent is expected in child 1, its bool as active flag and its
    // number as value.
    area.triples[Quorvane::setting::ActiveAreaSetting::XExtent][0] = {true, 0.1};
    model.UpdateSettingToParameter();
    EXPECT_TRUE(Leaf<FloatValueParameter>(model.GetRootParameter(), {1})->IsActive());
    // The other components of the entry still have their flags off, so these children have to turn
    // inactive.
    for (std::uint32_t k = 2; k <= 12; ++k) {
        EXPECT_FALSE(Leaf<FloatValueParameter>(model.GetRootParameter(), {k})->IsActive()) << k;
    }
    model.UpdateParameterToSetting();
    // Reads back, by plain index, the component set through XExtent above; it now holds the
    // widened float.
    EXPECT_EQ(area.triples[0][0].second, static_cast<double>(0.1f));

    model.UpdateModelToSetting();
    EXPECT_EQ(area.triples[Quorvane::setting::ActiveAreaSetting::ZStart][2], std::make_pair(false, -54.0));
    EXPECT_EQ(area.flags, std::make_pair(false, true));
}

}  // namespace
