/*
 * Checks the sensor and system area models against the core settings: sensors without an entry,
 * separation between sensors, arrays that are too long or too short, and an area that is not in
 * use. Tests change the corner array in the tree in place and then run the transfers.
 */
#include "Quorvane/scan/MeasurementAreaModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::MainMeasurementAreaModel;
using Quorvane::scan::MeasurementAreaModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

// Returns a reference into the model's tree, so an assignment through it acts like an edit of the
// parameter.
std::vector<float>& Area(const Quorvane::scan::ScanParameterModel& model, std::uint32_t key) {
    return ValueOf(*Leaf<FloatArrayValueParameter>(model.GetRootParameter(), {key}));
}

TEST(MeasurementArea, SensorWithoutAnAreaChangesNothing) {
    ScanModules modules;
    MeasurementAreaModel model(ScanCommonGuid::MeasurementAreaGuid_, "gone");
    Area(model, 0)[0] = 1.0f;
    // A copy, not a reference; otherwise the later comparison would set the array against itself.
    const auto before = Area(model, 0);
    EXPECT_NO_THROW(model.UpdateParameterToSetting());
    EXPECT_NO_THROW(model.UpdateSettingToParameter());
    EXPECT_NO_THROW(model.UpdateModelToSetting());
    EXPECT_EQ(Area(model, 0), before);
    // Uses count because indexing the table would itself create the entry.
    EXPECT_EQ(ScanModules::Settings().MeasurementAreaTable.count("gone"), 0u);
}

TEST(MeasurementArea, EachSensorWritesItsOwnEntry) {
    ScanModules modules;
    auto& table = ScanModules::Settings().MeasurementAreaTable;
    // Both entries must exist beforehand, as the model fills entries but never adds them.
    table["a"] = {};
    table["b"] = {};
    MeasurementAreaModel a(ScanCommonGuid::MeasurementAreaGuid_, "a");
    MeasurementAreaModel b(ScanCommonGuid::MeasurementAreaGuid_, "b");
    // Ten numbers for eight places: 9 and 10 must be dropped.
    Area(a, 0) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    a.UpdateParameterToSetting();
    EXPECT_EQ(table["a"], (Quorvane::setting::MeasurementAreaSetting{1, 2, 3, 4, 5, 6, 7, 8}));
    b.UpdateModelToSetting();
    EXPECT_EQ(table["a"][0], 1.0) << "b's defaults did not touch a";
    EXPECT_EQ(table["b"][0], -19.2);
    a.UpdateSettingToParameter();
    // The repeated call shows that the array is replaced, not appended to; it ends with 8 numbers,
    // not 16.
    a.UpdateSettingToParameter();
    EXPECT_EQ(Area(a, 0).size(), 8u);
}

TEST(MeasurementArea, MainAreaIsStoredWhetherOrNotInUse) {
    ScanModules modules;
    MainMeasurementAreaModel model(ScanCommonGuid::MainMeasurementAreaGuid_);
    Area(model, 1)[2] = 30.0f;
    model.UpdateParameterToSetting();
    const auto& stored = ScanModules::Settings().MainMeasurementArea;
    EXPECT_FALSE(stored.first);
    EXPECT_EQ(stored.second[2], 30.0);
    // The value passed through a float on its way; -12.5 survives that exactly, whereas -19.2
    // would not.
    EXPECT_EQ(stored.second[1], static_cast<double>(-12.5f));
}

// A shorter array cannot reach the tree through JSON; should a control leave
// one there, the stored area is kept.
TEST(MeasurementArea, ShortArrayIsNotStored) {
    ScanModules modules;
    MainMeasurementAreaModel model(ScanCommonGuid::MainMeasurementAreaGuid_);
    // Puts the default corners in first, so a partly written array would show up as 1 in place of
    // -19.2.
    model.UpdateModelToSetting();
    Area(model, 1) = {1, 2, 3};
    model.UpdateParameterToSetting();
    EXPECT_EQ(ScanModules::Settings().MainMeasurementArea.second[0], -19.2);
}

}  // namespace
