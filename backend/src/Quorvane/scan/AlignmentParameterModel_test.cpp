/*
 * Checks how an alignment model copies between the stored alignment block and its parameter tree,
 * in both directions. A test prepares one side, either by writing to the stored block or by
 * changing lists on the tree, then calls an update method and reads the result.
 * UpdateSettingToParameter can also correct the stored block, so some tests read back the side
 * they wrote.
 */
#include "Quorvane/scan/AlignmentParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::AlignmentParameterModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class AlignmentModel : public ::testing::Test {
protected:
    AlignmentModel() : model_(ScanCommonGuid::SensorAlignmentGuid_) {}

    // Returns a reference into the shared settings, so a test's writes land in the same block the
    // model reads and updates.
    static Quorvane::setting::AlignmentSetting& Stored() { return ScanModules::Settings().Alignment; }
    std::shared_ptr<Int32ListOneActiveValueParameter> List(std::initializer_list<std::uint32_t> path) {
        return Leaf<Int32ListOneActiveValueParameter>(model_.GetRootParameter(), path);
    }
    std::vector<std::string> ItemNames(std::initializer_list<std::uint32_t> path) {
        std::vector<std::string> names;
        // Element 1 of an item is its text. The names keep the list's order, so comparisons check
        // order as well as content.
        for (const auto& item : List(path)->Value().second) {
            names.push_back(std::get<1>(item));
        }
        return names;
    }
    float TargetValue(std::uint32_t index) {
        return ValueOf(*Leaf<FloatValueParameter>(model_.GetRootParameter(), {5, index}));
    }

    // Members are built in declaration order and destroyed in reverse, so the modules exist before
    // the model's constructor runs and outlive the model.
    ScanModules modules_;
    AlignmentParameterModel model_;
};

TEST_F(AlignmentModel, InitialisationClearsTheBlock) {
    // Non-default values go in first, so the checks prove a reset and not just an untouched block.
    Stored().aligned = true;
    Stored().entries.emplace_back("x", 1.0, 2.0);
    Stored().available = true;
    model_.UpdateModelToSetting();
    EXPECT_FALSE(Stored().aligned);
    EXPECT_TRUE(Stored().entries.empty());
    EXPECT_FALSE(Stored().available) << "although the tree's availability starts true";
    EXPECT_EQ(Stored().statusText, "");
    EXPECT_EQ(Stored().alignmentType, 0);
}

TEST_F(AlignmentModel, MovingTypeOffersOnlyTheHump) {
    Stored().alignmentType = 1;
    // Key 1 is outside the one-item moving list. The update puts the stored key back to 0 and
    // shows 4.5 from movingTarget0, not 9.0 from movingTarget1.
    Stored().movingTargetKey = 1;
    Stored().movingTarget0.value0 = {true, 4.5f};
    Stored().movingTarget0.value2 = {true, 6};
    Stored().movingTarget0.dofKey = 1;
    Stored().movingTarget1.value0 = {true, 9.0f};
    model_.UpdateSettingToParameter();
    EXPECT_EQ(Stored().movingTargetKey, 0);
    EXPECT_EQ(ItemNames({1}), std::vector<std::string>{"Hump"});
    EXPECT_EQ(TargetValue(0), 4.5f);
    const auto value2 = Leaf<Int32ValueParameter>(model_.GetRootParameter(), {5, 2});
    EXPECT_EQ(ValueOf(*value2), 6);
    // The value is still written to the tree while its parameter is inactive.
    EXPECT_FALSE(value2->IsActive());
    EXPECT_EQ(ItemNames({5, 5}), (std::vector<std::string>{"X,Z,Y Angle", "X,Y,Z,Y Angle"}));
    EXPECT_EQ(List({5, 5})->GetActiveItemKey().second, 1);
}

// The target list on the tree belongs to the old type until it is refreshed.
TEST_F(AlignmentModel, TargetKeyIsKeptAcrossATypeChange) {
    Stored().movingTargetKey = 0;
    List({0})->ActiveListItemByKey(1);
    List({1})->ActiveListItemByKey(1);  // "Bar" of the stationary type
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().alignmentType, 1);
    EXPECT_EQ(Stored().movingTargetKey, 0);
    EXPECT_EQ(Stored().stationaryTargetKey, 0);

    // Back to stationary: with the type unchanged the target key is taken.
    Stored().alignmentType = 0;
    // Brings the tree back to type 0 first; otherwise its type would still differ from the stored
    // one and key 2 would not be taken.
    model_.UpdateSettingToParameter();
    List({1})->ActiveListItemByKey(2);
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().stationaryTargetKey, 2);
}

TEST_F(AlignmentModel, UnknownTypeShowsNoTarget) {
    Stored().alignmentType = 2;
    // A non-zero stationary value shows that an unknown type does not fall back to the stationary
    // block.
    Stored().stationary.value0 = {true, 3.0f};
    model_.UpdateSettingToParameter();
    EXPECT_EQ(List({1})->GetListCount(), 0u);
    EXPECT_EQ(List({5, 5})->GetListCount(), 0u);
    EXPECT_EQ(TargetValue(0), 0.0f);
    EXPECT_EQ(TargetValue(4), 0.0f);
}

TEST_F(AlignmentModel, StatusFollowsTheAlignedFlag) {
    Stored().aligned = true;
    Stored().statusText = "whatever was stored";
    model_.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Leaf<StringValueParameter>(model_.GetRootParameter(), {4})), "ALIGNED");
}

TEST_F(AlignmentModel, EntriesAreRebuilt) {
    Stored().entries = {{"a", 1.0, 2.0}, {"b", 3.0, 4.0}};
    model_.UpdateSettingToParameter();
    const auto entries = Leaf<GroupParameter>(model_.GetRootParameter(), {7});
    ASSERT_EQ(entries->GetParameters().size(), 2u);
    EXPECT_EQ(ValueOf(*Leaf<StringValueParameter>(model_.GetRootParameter(), {7, 1, 0})), "b");
    EXPECT_EQ(ValueOf(*Leaf<DoubleValueParameter>(model_.GetRootParameter(), {7, 1, 2})), 4.0);
    // The group pointer from the first update is kept on purpose: the second must empty that same
    // group, not swap in a new one.
    Stored().entries.clear();
    model_.UpdateSettingToParameter();
    EXPECT_TRUE(entries->GetParameters().empty());
}

TEST_F(AlignmentModel, EmptyDegreesOfFreedomListStoresTheByteOfMinusOne) {
    List({5, 5})->RemoveAllItems();
    model_.UpdateParameterToSetting();
    // Converting -1 to an unsigned byte wraps modulo 256, which gives 255.
    EXPECT_EQ(Stored().stationary.dofKey, 255);
}

}  // namespace
