/*
 * Drives one area tool through a job and checks what it publishes: an area, a centre and a point
 * feature, with a validity state next to the numbers. The fixture switches the tool's region off
 * and activates feature 0; a test then picks inputs by key, reports the edit to the job, runs
 * synthetic profiles and reads the outputs back. The expected numbers follow from the samples,
 * where each sample counts as a column one pitch wide. The states met here are 0 for a value, 1
 * for none and 2 for a number out of range.
 */
#include "Quorvane/Tools/profile/AreaTool.h"

#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

// Names the kind of tool, not one instance: the stored-tool test passes it again for the reloaded
// tool, with a freshly generated UUID beside it.
constexpr const char* kAreaToolGuid = "6958CA86-EC85-4580-981C-1D9A77DFB7B3";

// X 0 .. 30 at 0.1 mm, a 2 mm bump over X 10.0 .. 11.9.
std::shared_ptr<scan::ProfileData> AreaBump(double base = 0.0) {
    // 301 points put the last sample at X 30.0, since 300 steps of 0.1 follow the first.
    auto profile = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [base](double) { return base; }));
    // The bump is 20 samples, so above the base it covers 20 * 0.1 * 2 = 4.0 mm² whatever the base
    // height is.
    for (int i = 100; i < 120; ++i) {
        profile->profile_data_z32[static_cast<std::size_t>(i)] = base + 2.0;
    }
    return profile;
}

// Holds one job with a single tool in it. The helpers reach the tool through tool_, so a test that
// swaps the tool must reassign tool_ before it calls them again.
class AreaToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = job_.Add<AreaTool>(kAreaToolGuid);
        // Feature 0 is the one FeatureX reads, so it is activated before any frame runs.
        testing::ActivateFeature(*tool_, 0);
        // With the region off the whole profile counts; a test that needs the region turns it on
        // itself.
        Switch(AreaTool::RegionInput, false);
    }
    void Switch(std::uint32_t input, bool on) {
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(input))
            ->SetChecked(on);
        job_.Edited(*tool_);
    }
    // Must return void, because ASSERT_TRUE returns from the function it stands in. A refused key
    // ends this helper before Edited and marks the test as failed.
    void Choose(std::uint32_t input, int key) {
        ASSERT_TRUE(testing::ChooseKey(tool_->GetInputParameterByIndex(input), key));
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }
    std::pair<double, int> FeatureX() const { return testing::PointFeatureX(*tool_, 0); }

    testing::EdgeToolJob job_;
    std::shared_ptr<AreaTool> tool_;
};

TEST_F(AreaToolTest, XAxisAreaWithCentroidOutputsAndFeature) {
    // Key 1 makes the X axis the base line, so heights count from Z 0.
    Choose(AreaTool::BaseLineInput, 1);
    job_.Frame(AreaBump());
    for (std::uint32_t index = 0; index < AreaTool::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    EXPECT_NEAR(Value(AreaTool::Area), 4.0, 1e-9);
    // The bump's samples lie at X 10.0 to 11.9, whose mean is 10.95, and every column reaches from
    // Z 0 to 2, so the centre lies at Z 1.0.
    EXPECT_NEAR(Value(AreaTool::CenterX), 10.95, 1e-9);
    EXPECT_NEAR(Value(AreaTool::CenterZ), 1.0, 1e-9);
    EXPECT_NEAR(FeatureX().first, 10.95, 1e-9);
    EXPECT_EQ(FeatureX().second, 0);

    // "Below Baseline" finds nothing: outputs and feature without value.
    Choose(AreaTool::TypeInput, 1);
    job_.Frame(AreaBump());
    for (std::uint32_t index = 0; index < AreaTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
        EXPECT_TRUE(std::isnan(Value(index))) << index;
    }
    EXPECT_TRUE(std::isnan(FeatureX().first));
    EXPECT_EQ(FeatureX().second, 1);
}

TEST_F(AreaToolTest, FittedLineThroughTwoRegionsAndTheirGroups) {
    // A new tool fits through "Region 1(L)".
    EXPECT_NE(tool_->GetInputParameterByIndex(AreaTool::FitRegion1Input), nullptr);
    // The second group does not exist as a parameter until the line input asks for two regions, so
    // a lookup gives null and not an inactive group.
    EXPECT_EQ(tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input), nullptr);
    EXPECT_TRUE(tool_->IsRectDraggerExisted(AreaTool::FitRegion1Input));

    Choose(AreaTool::LineInput, 2);
    ASSERT_NE(tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input), nullptr);
    // The two regions span X 0 .. 8 and 15 .. 30 at Z -5 .. 5. Neither takes in the bump, so the
    // fitted line runs along the base at Z 1.
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(AreaTool::FitRegion1Input), 0.0, -5.0, 8.0,
                              10.0);
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input), 15.0, -5.0, 15.0,
                              10.0);
    job_.Edited(*tool_);
    job_.Frame(AreaBump(1.0));
    ASSERT_EQ(Valid(AreaTool::Area), 0);
    // Counted from the line at Z 1, the bump still has 20 * 0.1 * 2 = 4.0 mm², and its centre
    // moves to (1 + 3) / 2 = 2.
    EXPECT_NEAR(Value(AreaTool::Area), 4.0, 1e-6);
    EXPECT_NEAR(Value(AreaTool::CenterZ), 2.0, 1e-6);

    // The X axis drops both fit groups; the line brings them back where they were.
    Choose(AreaTool::BaseLineInput, 1);
    EXPECT_EQ(tool_->GetInputParameterByIndex(AreaTool::FitRegion1Input), nullptr);
    EXPECT_EQ(tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input), nullptr);
    EXPECT_FALSE(tool_->IsRectDraggerExisted(AreaTool::FitRegion2Input));
    EXPECT_FALSE(tool_->GetInputParameterByIndex(AreaTool::LineInput)->IsActive());
    Choose(AreaTool::BaseLineInput, 0);
    // Looked up anew after the switch, since the same index gave null while the X axis was chosen.
    const auto back = tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input);
    ASSERT_NE(back, nullptr);
    // Children 0 and 2 hold the X and the width that PlaceRegionGroup was given above.
    EXPECT_DOUBLE_EQ(RawValueOf(*edge::ChildOf(back, 0)), 15.0);
    EXPECT_DOUBLE_EQ(RawValueOf(*edge::ChildOf(back, 2)), 15.0);
}

TEST_F(AreaToolTest, StoredToolMeasuresAsTheOneItWasStoredFrom) {
    Choose(AreaTool::LineInput, 2);
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(AreaTool::FitRegion1Input), 0.0, -5.0, 8.0,
                              10.0);
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(AreaTool::FitRegion2Input), 15.0, -5.0, 15.0,
                              10.0);
    job_.Edited(*tool_);
    job_.Frame(AreaBump(1.0));
    ASSERT_EQ(Valid(AreaTool::Area), 0);
    const double area = Value(AreaTool::Area);
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));

    // The first tool leaves the job before the copy enters, so the next frame is measured by the
    // loaded tool alone.
    job_.job.RemoveTool(tool_);
    auto loaded = std::make_shared<AreaTool>(kAreaToolGuid, utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // The parameters read from JSON are cached and applied before the tool joins the job, and the
    // job is prepared again before its first frame.
    loaded->CacheParamers();
    loaded->UpdateParams();
    job_.job.AppendTool(loaded);
    tools::testing::RunConfluence(job_.job);
    tool_ = loaded;
    EXPECT_TRUE(tool_->IsRectDraggerExisted(AreaTool::FitRegion2Input));
    job_.Frame(AreaBump(1.0));
    ASSERT_EQ(Valid(AreaTool::Area), 0);
    // Equal parameters on an equal profile repeat the same arithmetic, so the areas must agree to
    // the last few bits and not just within a tolerance.
    EXPECT_DOUBLE_EQ(Value(AreaTool::Area), area);
    EXPECT_TRUE(tool_->Math().fit_line->region_enabled);
    EXPECT_EQ(tool_->Math().fit_line->fit_regions.size(), 2u);
}

TEST_F(AreaToolTest, TopAndBottomMeasureBetweenTheProfiles) {
    testing::OfferTopAndBottom(*tool_);
    Choose(0, DataSourceTopAndBottom);
    // With both sources chosen the second profile takes the place of the base line, so the area
    // type is inactive and the fit group is gone.
    EXPECT_FALSE(tool_->GetInputParameterByIndex(AreaTool::TypeInput)->IsActive());
    EXPECT_EQ(tool_->GetInputParameterByIndex(AreaTool::FitRegion1Input), nullptr);
    auto top = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 3.0; }));
    auto bottom = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.1, 301, [](double) { return 1.0; }));
    tools::testing::RunFrame(job_.job, {true, {top}}, {true, {bottom}});
    ASSERT_EQ(Valid(AreaTool::Area), 0);
    // A gap of 3 - 1 = 2 over 301 columns of 0.1 gives 60.2 and not 60.0, because the end samples
    // count as full columns too.
    EXPECT_NEAR(Value(AreaTool::Area), 2.0 * 301 * 0.1, 1e-9);
    EXPECT_NEAR(Value(AreaTool::CenterZ), 2.0, 1e-9);
    // Equal profiles: an area of 0, and a centre without a number, out of range.
    tools::testing::RunFrame(job_.job, {true, {bottom}}, {true, {bottom}});
    ASSERT_EQ(Valid(AreaTool::Area), 0);
    EXPECT_EQ(Value(AreaTool::Area), 0.0);
    EXPECT_EQ(Valid(AreaTool::CenterX), 2);
    EXPECT_EQ(Valid(AreaTool::CenterZ), 2);
    EXPECT_EQ(FeatureX().second, 2);
    EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    // Only one of the two: no value.
    tools::testing::RunFrame(job_.job, {true, {top}}, {false, {}});
    EXPECT_EQ(Valid(AreaTool::Area), 1);
}

TEST_F(AreaToolTest, UnusableFramesLeaveEveryValueAndTheFeatureWithout) {
    Choose(AreaTool::BaseLineInput, 1);
    // Each bad profile starts as the good one and has one property broken, so a failing case
    // points at that property.
    auto notUniform = AreaBump();
    notUniform->uniform_sampling = false;
    auto finePitch = AreaBump();
    finePitch->resolution = 0.0005;
    auto allInvalid = AreaBump();
    for (auto& z : allInvalid->profile_data_z32) {
        z = 1e9;
    }
    auto nanHeights = AreaBump();
    for (auto& z : nanHeights->profile_data_z32) {
        z = std::nan("");
    }
    auto shortX = AreaBump();
    shortX->profile_data_x32.resize(3);
    // A profile refused as a grid returns kStatusNotUniform. A missing profile, or one that is
    // computed but holds no area, returns kStatusOk and just gives no value.
    const std::pair<std::shared_ptr<scan::ProfileData>, std::int32_t> cases[] = {
        {nullptr, kStatusOk},
        {notUniform, kStatusNotUniform},
        {finePitch, kStatusNotUniform},
        {std::make_shared<scan::ProfileData>(), kStatusNotUniform},
        {allInvalid, kStatusOk},
        {nanHeights, kStatusOk},
        {shortX, kStatusOk}};
    for (const auto& [profile, status] : cases) {
        // A good frame opens each round, so there are old values to clear and centreX holds a real
        // number, 10.95.
        job_.Frame(AreaBump());
        ASSERT_EQ(Valid(AreaTool::Area), 0);
        Tool::ProfileGroup top{true, {}};
        if (profile) {
            std::get<1>(top).push_back(profile);
        }
        const double centreX = FeatureX().first;
        EXPECT_EQ(tool_->Vek(top, {false, {}}), status);
        for (std::uint32_t index = 0; index < AreaTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
        EXPECT_EQ(FeatureX().second, 1);
        // A frame that is not measured leaves the centre point's numbers;
        // a computation without area gives it none.
        const bool measured = profile && status == kStatusOk;
        // The missing profile also returns kStatusOk, so the status alone does not tell whether a
        // computation ran.
        if (measured) {
            EXPECT_TRUE(std::isnan(FeatureX().first));
        } else {
            EXPECT_EQ(FeatureX().first, centreX);
        }
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    }
}

TEST_F(AreaToolTest, RegionOutsideTheProfileAndHugeValues) {
    Choose(AreaTool::BaseLineInput, 1);
    Switch(AreaTool::RegionInput, true);
    // The region covers X 40 .. 50 while the profile ends at X 30.0.
    testing::PlaceRegionGroup(tool_->GetInputParameterByIndex(AreaTool::RegionInput), 40.0, -5.0, 10.0, 10.0);
    job_.Edited(*tool_);
    job_.Frame(AreaBump());
    EXPECT_EQ(Valid(AreaTool::Area), 1);

    Switch(AreaTool::RegionInput, false);
    auto tall = AreaBump();
    for (auto& z : tall->profile_data_z32) {
        z = 1.0e5;
    }
    job_.Frame(tall);
    EXPECT_EQ(Valid(AreaTool::Area), 2);  // 3.01e6 mm² does not fit the wire's thousandths
    // States are kept per output: the area is too large, while the centre's X, near 15, still
    // fits.
    EXPECT_EQ(Valid(AreaTool::CenterX), 0);
}

TEST_F(AreaToolTest, DisplayDrawsTheAreaOnlyWithAValue) {
    Choose(AreaTool::BaseLineInput, 1);
    job_.Frame(AreaBump());
    auto batch = testing::DrawnBatch(*tool_);
    int areas = 0;
    int texts = 0;
    for (const auto& item : batch->GetPrimitives()) {
        if (auto area = std::dynamic_pointer_cast<primitive::RectCombinationAreaPrimitive>(item)) {
            ++areas;
            // One point for each of the bump's 20 samples; the flat samples on the base line are
            // not part of the drawn area.
            EXPECT_EQ(area->points.size(), 20u);
            EXPECT_FLOAT_EQ(static_cast<float>(area->sample_resolution), 0.1F);
        }
        if (auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            ++texts;
            EXPECT_EQ(text->value_tag, "Area:");
            EXPECT_NEAR(text->text_center_position[0], 11.05, 1e-9);
        }
    }
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(texts, 1);

    // An empty profile gives no area, so no area may be drawn, and a caption that is drawn must
    // carry state 2 at X 15.0.
    job_.Frame(std::make_shared<scan::ProfileData>());
    batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        EXPECT_EQ(std::dynamic_pointer_cast<primitive::RectCombinationAreaPrimitive>(item), nullptr);
        if (auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            EXPECT_EQ(text->qualitifiled, 2);
            EXPECT_DOUBLE_EQ(text->text_center_position[0], 15.0);
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
