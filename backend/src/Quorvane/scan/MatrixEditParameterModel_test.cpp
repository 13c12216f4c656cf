/*
 * Checks the sensor matrix model against the real core settings: duplicate devices, an emptied
 * sensor list, a round trip through the table and the reset that leaves the matrix alone. Each
 * test edits the tree or the settings directly, runs a transfer and looks at the other side.
 */
#include "Quorvane/scan/MatrixEditParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::MatrixEditParameterModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::setting::MatrixEditEntry;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

// Builds a sensor group with the same nesting as the model's own. Only id and row vary, so the row
// tells which of two entries for a device was stored.
std::shared_ptr<GroupParameter> Sensor(const std::string& id, int row) {
    return MakeGroup({MakeWith<StringValueParameter>(id),
                      MakeGroup({MakeWith<BooleanValueParameter>(true), MakeWith<Int32ValueParameter>(row),
                                 MakeWith<Int32ValueParameter>(0), MakeWith<BooleanValueParameter>(false),
                                 MakeWith<Int32ValueParameter>(0)})});
}

// The modules are declared before the model, so they are constructed before it and destroyed after
// it.
class MatrixModel : public ::testing::Test {
protected:
    MatrixModel() : model_(ScanCommonGuid::MatrixEditGuid_) {}
    std::shared_ptr<GroupParameter> Sensors() { return Leaf<GroupParameter>(model_.GetRootParameter(), {2}); }
    static Quorvane::setting::CoreSettingManager& Settings() { return ScanModules::Settings(); }

    ScanModules modules_;
    MatrixEditParameterModel model_;
};

// Device "a" appears under keys 5 and 7 with rows 1 and 2; the entry under 5 is met first, so row
// 1 is stored and the table holds two devices, not three.
TEST_F(MatrixModel, FirstEntryOfADeviceWins) {
    Sensors()->AddParameter(Sensor("a", 1), 5);
    Sensors()->AddParameter(Sensor("a", 2), 7);
    Sensors()->AddParameter(Sensor("b", 3), 6);
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Settings().MatrixEditTable.size(), 2u);
    EXPECT_EQ(Settings().MatrixEditTable.at("a").row_index, 1);
    EXPECT_EQ(Settings().MatrixEditSize.rows, 2);

    // An empty sensor group must empty the table too, not leave the two earlier devices in it.
    Sensors()->ClearAllParameters();
    model_.UpdateParameterToSetting();
    EXPECT_TRUE(Settings().MatrixEditTable.empty());
}

// Starts from the settings, goes to the tree and back, and uses distinct values in "A" so that
// swapped fields would show.
TEST_F(MatrixModel, TableRoundTripAndNoReset) {
    Settings().MatrixEditTable = {{"M", {true, 0, 0, false, 0}}, {"A", {true, 1, 2, true, 3}}};
    Settings().MatrixEditSize = {4, 2};
    model_.UpdateModelToSetting();
    EXPECT_EQ(Settings().MatrixEditTable.size(), 2u) << "initialisation keeps the matrix";
    model_.UpdateSettingToParameter();
    EXPECT_EQ(Sensors()->GetParameters().size(), 2u);
    // Child 1 is the column count, which is the first member of the size, hence 4 and not 2.
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(model_.GetRootParameter(), {1})), 4);
    // Clearing the table here proves that the entries checked below come from the tree.
    Settings().MatrixEditTable.clear();
    model_.UpdateParameterToSetting();
    ASSERT_EQ(Settings().MatrixEditTable.size(), 2u);
    const MatrixEditEntry& a = Settings().MatrixEditTable.at("A");
    EXPECT_TRUE(a.reversed);
    EXPECT_EQ(a.column_index, 2);
    EXPECT_EQ(a.master_id, 3);

    Settings().MatrixEditTable.clear();
    model_.UpdateSettingToParameter();
    EXPECT_TRUE(Sensors()->GetParameters().empty());
}

}  // namespace
