/*
 * Runs the trigger model against the TriggerSource record of live core settings. The tests change
 * either the tree or the stored record, call one update method and check the opposite side, with
 * emphasis on the cases that are not plain copies: limits of an unused range, a stored source the
 * list does not know, and a list without items.
 */
#include "Quorvane/scan/TriggerParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::scan::TriggerParameterModel;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class TriggerModel : public ::testing::Test {
protected:
    TriggerModel() : model_(ScanCommonGuid::TriggleSourceGuid_) {}

    static Quorvane::setting::TriggerSourceSetting& Stored() { return ScanModules::Settings().TriggerSource; }
    // Looks the list up in the tree on each call, so it also finds the right object after the tree
    // has been read from JSON.
    std::shared_ptr<Int32ListOneActiveValueParameter> Sources() {
        return Leaf<Int32ListOneActiveValueParameter>(model_.GetRootParameter(), {0});
    }

    // Declared before model_ so that the modules start first and shut down last; swapping the two
    // members would build the model before the settings exist.
    ScanModules modules_;
    TriggerParameterModel model_;
};

TEST_F(TriggerModel, LimitsFollowOnlyARangeInUse) {
    auto frameRate = Leaf<FloatValueParameter>(model_.GetRootParameter(), {2, 0});
    ValueOf(*frameRate) = 50.0f;
    RangeOf(*frameRate) = {false, 1.0f, 60.0f, false};
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().time.frameRate.value, 50.0f);
    // The defaults of the record itself, since nothing has written limits yet; 1 and 60 were
    // ignored with the range off.
    EXPECT_EQ(Stored().time.frameRate.min, 0.001f);
    EXPECT_EQ(Stored().time.frameRate.max, 241.362f);

    // Flips only the use flag; the limits 1 and 60 set above are still in the parameter and are
    // stored this time.
    std::get<0>(RangeOf(*frameRate)) = true;
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().time.frameRate.max, 60.0f);
}

TEST_F(TriggerModel, CameraSideValuesReachTheTree) {
    Stored().source.maxFrameRate = 241.0f;
    Stored().time.frameRate = {30.0f, 0.5f, 120.0f};
    model_.UpdateSettingToParameter();
    const auto maxRate = Leaf<FloatValueParameter>(model_.GetRootParameter(), {1});
    EXPECT_EQ(ValueOf(*maxRate), 241.0f);
    EXPECT_FALSE(maxRate->IsActive());
    const auto frameRate = Leaf<FloatValueParameter>(model_.GetRootParameter(), {2, 0});
    EXPECT_EQ(RangeOf(*frameRate), (Quorvane::parameter::ValueRange<float>{true, 0.5f, 120.0f, false}));
}

TEST_F(TriggerModel, UnknownStoredSourceLeavesTheList) {
    Sources()->ActiveListItemByKey(2);
    // The list has the keys 0 to 3, so 7 matches none and the earlier choice of 2 has to remain.
    Stored().source.triggerSource = 7;
    model_.UpdateSettingToParameter();
    EXPECT_EQ(Sources()->GetActiveItemKey().second, 2);
}

TEST_F(TriggerModel, EmptiedSourceListStoresMinusOne) {
    // Empties the list by way of JSON: the tree is exported, the value of the child with index 0
    // is swapped for that of a newly made list, and the result is read back.
    Json::Value json;
    model_.ConvertParameterToJson(json);
    Json::Value emptyList;
    Make<Int32ListOneActiveValueParameter>()->ConvertToJsonValue(emptyList);
    for (auto& element : json["value"]["group"]) {
        if (element["index"].asUInt() == 0) {
            element["value"] = emptyList;
        }
    }
    ASSERT_TRUE(model_.ConvertJsonToParameter(json));
    ASSERT_EQ(Sources()->GetListCount(), 0u);
    // Preset to a real source so that the -1 below can only come from the update.
    Stored().source.triggerSource = 1;
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().source.triggerSource, -1);
}

TEST_F(TriggerModel, DefaultsComeBackAfterChanges) {
    // Moves the stored source away from the default 0 first, so that the return to 0 proves that
    // UpdateModelToSetting wrote the record.
    Sources()->ActiveListItemByKey(3);
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().source.triggerSource, 3);
    model_.UpdateModelToSetting();
    EXPECT_EQ(Stored().source.triggerSource, 0);
    EXPECT_EQ(Stored().encoder.traceMode, 2);
    EXPECT_EQ(Stored().encoder.reverseDistance.max, 196605.0f);
}

}  // namespace
