#include "Quorvane/scan/PartMatchingParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::PartMatchingParameterModel;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;

class PartMatchingModel : public ::testing::Test {
protected:
    PartMatchingModel() : model_(ScanCommonGuid::PartMatchingSettingGuid_) {}

    static Quorvane::setting::PartMatchingSetting& Stored() { return ScanModules::Settings().PartMatching; }
    std::shared_ptr<FloatValueParameter> Side(std::uint32_t group, std::uint32_t key) {
        return Leaf<FloatValueParameter>(model_.GetRootParameter(), {group, key});
    }
    void Match(bool shortInRange, double shortSide, bool longInRange, double longSide) {
        model_.ModelResult_.shortSideInRange = shortInRange;
        model_.ModelResult_.shortSide = shortSide;
        model_.ModelResult_.longSideInRange = longInRange;
        model_.ModelResult_.longSide = longSide;
        model_.UpdateModelResultToSetting();
        model_.UpdateSettingToParameter();
    }

    ScanModules modules_;
    PartMatchingParameterModel model_;
};

TEST_F(PartMatchingModel, AcceptedResultIsShownInTheAlgorithmsGroup) {
    EXPECT_EQ(model_.ModelResult_.corners.size(), 4u);
    model_.UpdateModelToSetting();
    Match(true, 12.5, true, 40.0);
    EXPECT_EQ(ValueOf(*Side(2, 2)), 12.5f);
    EXPECT_EQ(ValueOf(*Side(2, 3)), 40.0f);
    for (const auto& side : {Side(2, 2), Side(2, 3)}) {
        EXPECT_EQ(side->GetValid(), 1);
        EXPECT_TRUE(side->IsQualified());
    }
    EXPECT_EQ(Side(3, 2)->GetValid(), 0) << "the ellipse group is untouched";

    Match(false, 99.0, true, 99.0);
    EXPECT_EQ(ValueOf(*Side(2, 2)), 12.5f) << "sides of a refused part stay";
    EXPECT_EQ(Side(2, 2)->GetValid(), 0);
    EXPECT_EQ(Side(2, 3)->GetValid(), 0);

    Stored().algorithm = 2;
    const auto before = Stored().boundingBox.shortSide;
    Match(true, 1.0, true, 2.0);
    EXPECT_EQ(Stored().boundingBox.shortSide, before);
    EXPECT_FALSE(Stored().ellipse.resultValid);

    model_.UpdateModelToSetting();
    EXPECT_EQ(Stored().boundingBox.shortSide, 0.0f);
    EXPECT_FALSE(Stored().boundingBox.resultValid);
}

TEST_F(PartMatchingModel, SideOnItsLimitIsNotQualified) {
    Stored().boundingBox.shortSide = 1000.0f;
    Stored().boundingBox.longSide = 999.0f;
    model_.UpdateSettingToParameter();
    EXPECT_FALSE(Side(2, 2)->IsQualified());
    EXPECT_TRUE(Side(2, 3)->IsQualified());
}

TEST_F(PartMatchingModel, LimitsTravelWhateverTheUseFlag) {
    RangeOf(*Side(2, 2)) = {false, 5.0f, 50.0f, false};
    model_.UpdateParameterToSetting();
    EXPECT_EQ(Stored().boundingBox.shortMin, 5.0f);
    EXPECT_EQ(Stored().boundingBox.shortMax, 50.0f);
    model_.UpdateSettingToParameter();
    EXPECT_TRUE(std::get<0>(RangeOf(*Side(2, 2))));
}

TEST_F(PartMatchingModel, ResultParametersAreTheTreesOwn) {
    const auto [shortSide, longSide] = model_.GetBoundingBoxResultParam();
    ValueOf(*shortSide) = 7.0f;
    EXPECT_EQ(ValueOf(*Side(2, 2)), 7.0f);
    EXPECT_EQ(model_.GetEllipseResultParam().second, Side(3, 3));
    EXPECT_EQ(model_.GetResultParameterGuids()[0], shortSide->GetRunTimeGuid());

    // The GUIDs follow a tree read from JSON at the next result.
    Json::Value json;
    model_.ConvertParameterToJson(json);
    for (auto& element : json["value"]["group"]) {
        if (element["index"].asUInt() == 2) {
            element["value"]["run_time_guid"] = "box";
        }
    }
    ASSERT_TRUE(model_.ConvertJsonToParameter(json));
    model_.UpdateModelResultToSetting();
    EXPECT_EQ(model_.GetBoundingBoxGroupGuid(), "box");
}

}  // namespace
