#include "Quorvane/scan/ExposureParameterModel.h"

#include "Quorvane/scan/AdvanceMaterialModel.h"
#include "Quorvane/scan/LaserParameterModel.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::AdvanceMaterialModel;
using Quorvane::scan::ExposureParameterModel;
using Quorvane::scan::LaserParameterModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

std::vector<int> Keys(const Int32ListOneActiveValueParameter& list) {
    std::vector<int> keys;
    for (const auto& item : list.Value().second) {
        keys.push_back(std::get<0>(item));
    }
    return keys;
}

TEST(ExposureModel, SeriesWithoutMultipleExposureOffersSingleOnly) {
    ScanModules modules({2});
    ExposureParameterModel model(ScanCommonGuid::ScanExposeSettingGuid_, "dev");
    const auto mode = Leaf<Int32ListOneActiveValueParameter>(model.GetRootParameter(), {0});
    EXPECT_EQ(Keys(*mode), std::vector<int>{0});
    ScanModules::Settings().ExposureSettingTable["dev"].mode = 1;
    model.UpdateSettingToParameter();
    EXPECT_EQ(mode->GetActiveItemKey().second, 0);
    model.UpdateParameterToSetting();
    EXPECT_EQ(ScanModules::Settings().ExposureSettingTable["dev"].mode, 0);
}

TEST(ExposureModel, TreeAndRecordsMapOneToOne) {
    ScanModules modules;
    ExposureParameterModel model(ScanCommonGuid::ScanExposeSettingGuid_, "dev");
    auto& record = ScanModules::Settings().ExposureSettingTable["dev"];
    record.single = {2000, 10, 4000};
    record.multi = {7, 8, 0};
    ScanModules::Settings().GainSettingTable["dev"] = {3, 1, 40};
    model.UpdateSettingToParameter();
    const auto single = Leaf<Int32ValueParameter>(model.GetRootParameter(), {1, 0});
    EXPECT_EQ(ValueOf(*single), 2000);
    EXPECT_EQ(RangeOf(*single), (Quorvane::parameter::ValueRange<int>{true, 10, 4000, false}));
    const auto gain = Leaf<Int32ValueParameter>(model.GetRootParameter(), {4});
    EXPECT_EQ(RangeOf(*gain), (Quorvane::parameter::ValueRange<int>{true, 1, 40, true}));
    EXPECT_EQ(std::get<1>(RangeOf(*Leaf<Int32ValueParameter>(model.GetRootParameter(), {3, 0}))), 5)
        << "the multiple-exposure ranges are the model's own";

    const auto third = Leaf<Int32ValueParameter>(model.GetRootParameter(), {3, 2});
    third->SetActive(true);
    ValueOf(*third) = 900;
    model.UpdateParameterToSetting();
    EXPECT_EQ(record.exposure3, std::make_pair(true, 900));
    EXPECT_EQ(record.exposure2, std::make_pair(false, 0));
    EXPECT_EQ(std::get<0>(record.multi), 7);
    EXPECT_EQ(std::get<1>(record.multi), 8);
}

TEST(ExposureModel, NewSensorShowsAnEmptyRecord) {
    ScanModules modules;
    ExposureParameterModel model(ScanCommonGuid::ScanExposeSettingGuid_, "new");
    model.UpdateSettingToParameter();
    const auto single = Leaf<Int32ValueParameter>(model.GetRootParameter(), {1, 0});
    EXPECT_EQ(ValueOf(*single), 0);
    EXPECT_EQ(std::get<2>(RangeOf(*single)), 0);
    EXPECT_FALSE(Leaf<Int32ValueParameter>(model.GetRootParameter(), {3, 0})->IsActive());
}

// The function-screen and potentiometer queries are installed by the core
// module when its main loop begins; before that these models cannot exist.
TEST(ExposureModel, SeriesQueriesMustBeInstalled) {
    ScanModules modules;
    Quorvane::event::EventManager::Instance().func_screen_query = nullptr;
    Quorvane::event::EventManager::Instance().potentiometer_query = nullptr;
    EXPECT_THROW(ExposureParameterModel(ScanCommonGuid::ScanExposeSettingGuid_, "dev"),
                 std::bad_function_call);
    EXPECT_THROW(AdvanceMaterialModel(ScanCommonGuid::SensorAdvancedGuid_, "dev"), std::bad_function_call);
    EXPECT_THROW(LaserParameterModel(ScanCommonGuid::laserParamGuid_, "dev"), std::bad_function_call);
}

TEST(AdvanceMaterial, FastRulesOnlyWhereTheSeriesOffersThem) {
    ScanModules modules({3, 4});
    AdvanceMaterialModel model(ScanCommonGuid::SensorAdvancedGuid_, "dev");
    EXPECT_EQ(Keys(*Leaf<Int32ListOneActiveValueParameter>(model.GetRootParameter(), {3})),
              (std::vector<int>{0, 1, 2, 3, 4, 8}));
    // A stored fast rule the series does not offer keeps the current one.
    ScanModules::Settings().AdvanceMaterialSettingTable["dev"].spotSelection = 6;
    model.UpdateSettingToParameter();
    model.UpdateParameterToSetting();
    EXPECT_EQ(ScanModules::Settings().AdvanceMaterialSettingTable["dev"].spotSelection, 0);
}

TEST(AdvanceMaterial, ValuesAreEditableForTheCustomMaterialOnly) {
    ScanModules modules;
    AdvanceMaterialModel model(ScanCommonGuid::SensorAdvancedGuid_, "dev");
    const auto material = Leaf<Int32ListOneActiveValueParameter>(model.GetRootParameter(), {0});
    const auto threshold = Leaf<Int32ValueParameter>(model.GetRootParameter(), {1});
    ValueOf(*threshold) = 42;
    material->ActiveListItemByKey(1);
    model.UpdateParameterToSetting();
    EXPECT_EQ(ScanModules::Settings().AdvanceMaterialSettingTable["dev"].material, 1);
    for (std::uint32_t key = 1; key <= 8; ++key) {
        EXPECT_TRUE(Leaf<Quorvane::parameter::Parameter>(model.GetRootParameter(), {key})->IsActive()) << key;
    }
    material->ActiveListItemByKey(0);
    model.UpdateParameterToSetting();
    EXPECT_FALSE(threshold->IsActive());
    EXPECT_EQ(ValueOf(*threshold), 42);

    ScanModules::Settings().AdvanceMaterialSettingTable["dev"].material = 1;
    model.UpdateSettingToParameter();
    EXPECT_TRUE(threshold->IsActive());
    model.UpdateModelToSetting();
    EXPECT_EQ(ScanModules::Settings().AdvanceMaterialSettingTable["dev"].digital,
              static_cast<double>(1.024f));
}

TEST(LaserModel, ResolutionComesFromTheSeries) {
    ScanModules modules({}, 1000);
    LaserParameterModel model(ScanCommonGuid::laserParamGuid_, "dev");
    auto& record = ScanModules::Settings().LaserSettingTable["dev"];
    model.UpdateModelToSetting();
    EXPECT_EQ(record.potResolution, 1000u);
    record.potResolution = 5;
    record.laserPower = 150.0f;
    model.UpdateSettingToParameter();
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(model.GetRootParameter(), {2})), 150.0f) << "not clamped";
    model.UpdateParameterToSetting();
    EXPECT_EQ(record.potResolution, 1000u);
}

}  // namespace
