#include "Quorvane/Tools/profile/CircleTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/CircleToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kCircleToolGuid = "03147DFF-DEBE-410F-9999-CF4E0E021801";
using testing::CircleArc;
using testing::kArcR;
using testing::kArcX;
using testing::kArcZ;

class CircleToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<CircleTool>(kCircleToolGuid);
        testing::ActivateFeature(*tool_, 0);
        testing::ActivateFeature(*tool_, 1);
        job_.Edited(*tool_);
    }
    std::shared_ptr<parameter::GroupParameter> Regions() const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(CircleTool::RegionInput));
    }
    void ChooseRegions(int count) {
        ASSERT_TRUE(testing::ChooseKey(Regions()->GetParameter(0), count));
        job_.Edited(*tool_);
    }
    void ChooseType(int key) {
        ASSERT_TRUE(testing::ChooseKey(tool_->GetInputParameterByIndex(CircleTool::TypeInput), key));
        job_.Edited(*tool_);
    }
    void Activate(std::uint32_t index, bool on = true) {
        OutputValue(*tool_, index).SetActive(on);
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    std::pair<double, int> CircleFeatureValue(std::uint32_t parameter) const {
        const auto circle = std::dynamic_pointer_cast<CircleFeature>(tool_->GetOutputFeatures().at(0));
        const auto handle = parameter == 0
                                ? circle->GetCenterxValue()
                                : (parameter == 1 ? circle->GetCenterzValue() : circle->GetRadiusValue());
        return {std::get<1>(*handle.Get()), *std::get<0>(*handle.Get())};
    }
    void ExpectNoResult(const char* what) {
        for (std::uint32_t index = 0; index < CircleTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << what << " output " << index;
            EXPECT_TRUE(std::isnan(Value(index))) << what << " output " << index;
        }
        for (std::uint32_t parameter = 0; parameter < 3; ++parameter) {
            EXPECT_TRUE(std::isnan(CircleFeatureValue(parameter).first)) << what;
            EXPECT_EQ(CircleFeatureValue(parameter).second, 1) << what;
        }
        EXPECT_TRUE(std::isnan(testing::PointFeatureX(*tool_, 1).first)) << what;
        EXPECT_EQ(testing::PointFeatureX(*tool_, 1).second, 1) << what;
    }

    testing::EdgeToolJob job_;
    std::shared_ptr<CircleTool> tool_;
};

TEST_F(CircleToolTest, LeastSquaresArcGivesCentreRadiusAndFeatures) {
    job_.Frame(CircleArc());
    for (std::uint32_t index : {CircleTool::X, CircleTool::Z, CircleTool::Radius}) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    EXPECT_NEAR(Value(CircleTool::X), kArcX, 1e-6);
    EXPECT_NEAR(Value(CircleTool::Z), kArcZ, 1e-6);
    EXPECT_NEAR(Value(CircleTool::Radius), kArcR, 1e-6);
    // Statistics not asked for stay without value.
    EXPECT_EQ(Valid(CircleTool::StandardDeviation), 1);
    EXPECT_TRUE(std::isnan(Value(CircleTool::MinError)));
    EXPECT_FALSE(tool_->Fitter().compute_errors);
    EXPECT_NEAR(CircleFeatureValue(2).first, kArcR, 1e-6);
    EXPECT_EQ(CircleFeatureValue(2).second, 0);
    EXPECT_NEAR(testing::PointFeatureX(*tool_, 1).first, kArcX, 1e-6);
}

// A frame whose anchoring fails: every output and feature without value,
// while the display keeps showing the last circle of the features.
TEST_F(CircleToolTest, AFailedAnchoringLeavesNoValueButTheLastCircleOnDisplay) {
    testing::XAnchoredTool anchored(job_, *tool_);
    ASSERT_EQ(anchored.Frame(0.0, CircleArc()), kStatusOk);
    ASSERT_EQ(Valid(CircleTool::X), 0);
    EXPECT_EQ(anchored.Frame(std::nan(""), CircleArc()), kStatusAnchoringFailed);
    ExpectNoResult("failed anchoring");
    const std::string circleGuid = tool_->GetOutputFeatures().at(0)->GetRunTimeGuid();
    bool shown = false;
    const auto batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        const auto circle = std::dynamic_pointer_cast<primitive::CirclePrimitive>(item);
        if (circle && item->GetTargetRunTimeGuid() == circleGuid) {
            shown = true;
            EXPECT_NEAR(circle->radius, kArcR, 1e-5);
        }
    }
    EXPECT_TRUE(shown);
}

TEST_F(CircleToolTest, OneOutputOfAnErrorGroupComputesItsWholeGroup) {
    Activate(CircleTool::MinErrorZ);
    EXPECT_TRUE(tool_->Fitter().compute_errors);
    job_.Frame(CircleArc(0.05, -0.3));
    for (std::uint32_t index : {CircleTool::MinError, CircleTool::MinErrorX, CircleTool::MinErrorZ}) {
        EXPECT_EQ(Valid(index), 0) << index;
    }
    EXPECT_LT(Value(CircleTool::MinError), -0.1);
    EXPECT_GE(Value(CircleTool::MinErrorX), 18.0);
    EXPECT_LE(Value(CircleTool::MinErrorX), 19.0);
    for (std::uint32_t index : {CircleTool::StandardDeviation, CircleTool::MaxError, CircleTool::MaxErrorX}) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
}

TEST_F(CircleToolTest, RegionsLimitTheFitAndComeBackWithTheirLastRectangle) {
    ChooseRegions(3);
    for (std::uint32_t region = 1; region <= 3; ++region) {
        ASSERT_TRUE(Regions()->IsParameterIndexExisted(region));
        EXPECT_TRUE(tool_->IsRectDraggerExisted(region + 2));
    }
    // Region 1 over X 10 .. 17.5 holds the clean arc; regions 2 and 3 sit
    // where no point lies.
    testing::PlaceRegionGroup(Regions()->GetParameter(1), 10.0, -10.0, 7.5, 20.0);
    testing::PlaceRegionGroup(Regions()->GetParameter(2), 25.0, 8.0, 1.0, 1.0);
    testing::PlaceRegionGroup(Regions()->GetParameter(3), 26.0, 8.0, 1.0, 1.0);
    job_.Edited(*tool_);
    ASSERT_EQ(tool_->Fitter().fit_regions.size(), 3u);
    job_.Frame(CircleArc(0.05, 2.0));
    ASSERT_EQ(Valid(CircleTool::Radius), 0);
    EXPECT_NEAR(Value(CircleTool::Radius), kArcR, 1e-6);

    ChooseRegions(1);
    EXPECT_FALSE(Regions()->IsParameterIndexExisted(2));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(4));
    EXPECT_FALSE(tool_->IsRectDraggerExisted(5));
    ChooseRegions(3);
    const auto region2 = std::dynamic_pointer_cast<parameter::GroupParameter>(Regions()->GetParameter(2));
    ASSERT_TRUE(region2);
    EXPECT_DOUBLE_EQ(RawValueOf(*region2->GetParameter(0)), 25.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*region2->GetParameter(1)), 8.0);
}

TEST_F(CircleToolTest, RansacInputsFollowTheTypeAndKeepTheirValues) {
    ChooseType(1);
    const auto outlier = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
        tool_->GetInputParameterByIndex(CircleTool::OutlierInput));
    ASSERT_TRUE(outlier);
    EXPECT_EQ(outlier->GetInt32Value(), 20);
    EXPECT_EQ(outlier->GetUnitFlag(), "%");
    ASSERT_NE(tool_->GetInputParameterByIndex(CircleTool::ErrorThresholdInput), nullptr);
    std::get<0>(outlier->Value()) = 10;
    job_.Edited(*tool_);
    job_.Frame(CircleArc(0.05, 3.0));
    ASSERT_EQ(Valid(CircleTool::X), 0);
    EXPECT_NEAR(Value(CircleTool::X), kArcX, 1e-3);
    EXPECT_NEAR(Value(CircleTool::Radius), kArcR, 1e-3);

    ChooseType(0);
    EXPECT_EQ(tool_->GetInputParameterByIndex(CircleTool::OutlierInput), nullptr);
    EXPECT_EQ(tool_->GetInputParameterByIndex(CircleTool::ErrorThresholdInput), nullptr);
    ChooseType(1);
    EXPECT_EQ(std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
                  tool_->GetInputParameterByIndex(CircleTool::OutlierInput))
                  ->GetInt32Value(),
              10);
}

TEST_F(CircleToolTest, NoResultCasesLeaveOutputsAndFeaturesWithoutValue) {
    for (std::uint32_t index = 0; index < CircleTool::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(true);
    }
    job_.Edited(*tool_);
    struct Case {
        const char* what;
        int type;
        std::shared_ptr<scan::ProfileData> profile;
    };
    const auto twoPoints = std::make_shared<scan::ProfileData>(testing::PointProfile({1.0, 2.0}, {0.0, 1.0}));
    const auto line = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 100, [](double x) { return 0.5 * x; }));
    const Case cases[] = {
        {"no profile", 0, nullptr},
        {"two points", 0, twoPoints},
        {"straight line", 0, line},
        {"RANSAC without profile", 1, nullptr},
        {"RANSAC on a grid finer than a thousandth", 1, CircleArc(0.0004)},
        {"RANSAC off a grid", 1, twoPoints},
    };
    for (const Case& item : cases) {
        ChooseType(0);
        job_.Frame(CircleArc());
        ASSERT_EQ(Valid(CircleTool::X), 0) << item.what;
        ChooseType(item.type);
        job_.Frame(item.profile);
        ExpectNoResult(item.what);
    }
}

TEST_F(CircleToolTest, StoredRegionNumberAboveSixteenOrRegionWithoutValuesIsRefused) {
    ChooseRegions(2);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    {
        auto loaded = std::make_shared<CircleTool>(kCircleToolGuid, utility::UUID::GenerateUUID());
        EXPECT_TRUE(loaded->ConvertFromJsonValue(stored));
    }
    // Region Num offered and set to 17 by hand.
    {
        auto edited = std::make_shared<CircleTool>(kCircleToolGuid, utility::UUID::GenerateUUID());
        ASSERT_TRUE(edited->ConvertFromJsonValue(stored));
        const auto regions = std::dynamic_pointer_cast<parameter::GroupParameter>(
            edited->GetInputParameterByIndex(CircleTool::RegionInput));
        const auto count =
            std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(regions->GetParameter(0));
        count->AddListValue(17, "17", "17 Region");
        ASSERT_TRUE(count->ActiveListItemByKey(17));
        Json::Value tooMany;
        ASSERT_TRUE(edited->ConvertToJsonValue(tooMany));
        auto loaded = std::make_shared<CircleTool>(kCircleToolGuid, utility::UUID::GenerateUUID());
        EXPECT_FALSE(loaded->ConvertFromJsonValue(tooMany));
    }
    // Region 2 without its Height.
    {
        auto edited = std::make_shared<CircleTool>(kCircleToolGuid, utility::UUID::GenerateUUID());
        ASSERT_TRUE(edited->ConvertFromJsonValue(stored));
        const auto regions = std::dynamic_pointer_cast<parameter::GroupParameter>(
            edited->GetInputParameterByIndex(CircleTool::RegionInput));
        std::dynamic_pointer_cast<parameter::GroupParameter>(regions->GetParameter(2))->RemoveParameter(3);
        Json::Value partial;
        ASSERT_TRUE(edited->ConvertToJsonValue(partial));
        auto loaded = std::make_shared<CircleTool>(kCircleToolGuid, utility::UUID::GenerateUUID());
        EXPECT_FALSE(loaded->ConvertFromJsonValue(partial));
    }
}

TEST_F(CircleToolTest, DrawsOneCirclePerActiveOutputAndOnlyTextsWithoutResult) {
    for (std::uint32_t index = 0; index < CircleTool::OutputCount; ++index) {
        OutputValue(*tool_, index).SetActive(true);
    }
    job_.Edited(*tool_);
    job_.Frame(CircleArc(0.05, 0.2));
    auto batch = testing::DrawnBatch(*tool_);
    int fittedCircles = 0;
    int texts = 0;
    int featureShapes = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (item->GetTarget() == 1) {
            ++featureShapes;
            continue;
        }
        if (auto circle = std::dynamic_pointer_cast<primitive::CirclePrimitive>(item)) {
            EXPECT_TRUE(std::isfinite(circle->radius));
            fittedCircles += circle->dashed ? 0 : 1;
        }
        if (auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            EXPECT_TRUE(std::isfinite(line->start_point[0]) && std::isfinite(line->end_point[1]));
        }
        if (auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            ++texts;
            if (text->value_tag == "StdDev:") {
                EXPECT_DOUBLE_EQ(text->text_center_position[0], Value(CircleTool::X));
                EXPECT_DOUBLE_EQ(text->text_center_position[1], Value(CircleTool::Z));
            } else if (text->value_tag == "X:") {
                EXPECT_NEAR(text->text_center_position[0], Value(CircleTool::X) + 0.1, 1e-9);
                EXPECT_NEAR(text->text_center_position[1], Value(CircleTool::Z) - 0.1, 1e-9);
            }
        }
    }
    EXPECT_EQ(fittedCircles, 10);
    EXPECT_EQ(texts, 10);
    EXPECT_EQ(featureShapes, 3);  // circle marker and circle, point marker

    // No result: a text per output at the centre of the measuring field, nothing else.
    job_.Frame(nullptr);
    batch = testing::DrawnBatch(*tool_);
    int count = 0;
    for (const auto& item : batch->GetPrimitives()) {
        ASSERT_NE(item->GetTarget(), 1);
        if (item->GetTarget() != 2) {
            continue;
        }
        ++count;
        const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->qualitifiled, 2);
        EXPECT_DOUBLE_EQ(text->text_center_position[0], 15.0);
        EXPECT_DOUBLE_EQ(text->text_center_position[1], 0.0);
    }
    EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace Quorvane::tools
