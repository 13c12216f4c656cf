/*
 * Runs the tool through edits and frames as a job would and checks its outputs, its selected slot
 * and the files of the master store. Order matters throughout: a save needs a usable frame before
 * the edit that requests it and another frame after it to write the master. The fixture gives the
 * tests a temporary working directory and makes the store forget its state before and after, so
 * masters do not carry over between tests.
 */
#include "Quorvane/Tools/profile/TemplateMatchingTool.h"

#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;
using MatchTool = TemplateMatchingTool;

constexpr const char* kTemplateMatchingGuid = "D0258448-DF76-407A-B0C4-989FC94DB264";

// The sine repeats after about 8.98 in x, where the slope has added about 0.45 in z. A shift by
// one period with that z offset would fit as well, and it lies beyond the 5.0 shift window set in
// SetUp.
std::shared_ptr<scan::ProfileData> Master() {
    return std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.05, 600, [](double x) { return 2.0 * std::sin(x * 0.7) + 0.05 * x; }));
}

// A temporary data root with an empty master store, given back afterwards.
class TemplateMatchingToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = utility::filesystem::GetWorkingDirectory();
        utility::filesystem::SetWorkingDirectory(root_.Path());
        // Has to come before the tool is added, because the tool scans the store and would
        // otherwise see masters remembered from another folder.
        TemplateMasterStore::Forget();
        tool_ = job_.Add<MatchTool>(kTemplateMatchingGuid);
        // Whole profile, coarse and fine alignment, differences on.
        Group(3)->SetChecked(false);
        for (std::uint32_t group : {4u, 5u, 9u}) {
            Group(group)->SetChecked(true);
        }
        // The children of the checked groups are created during this edit, so their values can be
        // set only after it. The second edit below carries those values into the match settings.
        job_.Edited(*tool_);
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(Group(4)->GetParameter(0))
                        ->Value()
                        .first) = 5.0F;
        std::get<0>(
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(Group(5)->GetParameter(0))->Value()) =
            10;
        job_.Edited(*tool_);
    }
    void TearDown() override {
        TemplateMasterStore::Forget();
        utility::filesystem::SetWorkingDirectory(previous_);
    }
    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t index) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetInputParameterByIndex(index));
    }
    // The tool returns to Normal during the edit, so one call stands for one operation.
    void Operate(int operation) {
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
            tool_->GetInputParameterByIndex(2))
            ->ActiveListItemByKey(operation);
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    // The tests meet three states: 0 for a valid value, 1 for no result and 2 for a value out of
    // range.
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    // Declared first and so destroyed last, after the job and the tool that work in this folder.
    Quorvane::testing::TestFolder root_;
    std::string previous_;
    testing::EdgeToolJob job_;
    std::shared_ptr<MatchTool> tool_;
};

TEST_F(TemplateMatchingToolTest, TaughtMasterGivesBackTheMotionOfLaterFrames) {
    job_.Frame(Master());
    EXPECT_EQ(Valid(MatchTool::TransformX), 1);  // nothing taught yet
    Operate(MatchTool::Save);
    // The slot is reserved by the edit itself; the file does not appear until the next frame.
    EXPECT_EQ(tool_->SelectedSlot(), 0);
    job_.Frame(Master());  // writes the master and compares with it
    ASSERT_TRUE(std::filesystem::exists(TemplateMasterStore::Folder() + "TemplateMatch_0.pdat"));
    ASSERT_TRUE(tool_->Match().master_valid);
    EXPECT_EQ(Valid(MatchTool::TransformX), 0);
    EXPECT_NEAR(Value(MatchTool::TransformX), 0.0, 1e-9);
    EXPECT_NEAR(Value(MatchTool::MatchingScore), 1.0, 1e-9);

    auto moved = std::make_shared<scan::ProfileData>();
    // The tool passes true to lay a frame onto the master. Passing false with the same numbers
    // builds a frame for which exactly that transform, 0.25 and -0.3, is expected back.
    TemplateMatch::TransProfile(*Master(), *moved, 0.0, 0.25, -0.3, false);
    job_.Frame(moved);
    EXPECT_NEAR(Value(MatchTool::TransformX), 0.25, 1e-6);
    EXPECT_NEAR(Value(MatchTool::TransformZ), -0.3, 1e-6);
    EXPECT_NEAR(Value(MatchTool::TransformAngle), 0.0, 1e-6);
    EXPECT_EQ(Valid(MatchTool::MaxHeightDifference), 0);
    ASSERT_NE(tool_->ProvideProfile("Aligned"), nullptr);
    ASSERT_NE(tool_->ProvideProfile("Difference"), nullptr);

    // A second tool after a store restart finds the master in the folder.
    TemplateMasterStore::Forget();
    auto second = job_.Add<MatchTool>(kTemplateMatchingGuid);
    EXPECT_EQ(second->SelectedSlot(), 0);
    EXPECT_TRUE(second->Match().master_valid);
}

TEST_F(TemplateMatchingToolTest, CorruptMasterOrDeleteLeavesNoneActive) {
    job_.Frame(Master());
    Operate(MatchTool::Save);
    job_.Frame(Master());
    ASSERT_TRUE(tool_->Match().master_valid);

    // The JSON breaks off before its closing brace, so the file name claims slot 5 while the
    // content cannot be read.
    std::ofstream(TemplateMasterStore::Folder() + "TemplateMatch_5.pdat") << "{\"x_profile_data\": [1, 2]";
    TemplateMasterStore::Forget();
    auto other = job_.Add<MatchTool>(kTemplateMatchingGuid);
    // The new tool takes the highest named slot, 5 rather than 0, and does not fall back to the
    // readable master.
    EXPECT_EQ(other->SelectedSlot(), 5);
    EXPECT_FALSE(other->Match().master_valid);
    job_.Frame(Master());
    EXPECT_EQ(OutputValue(*other, MatchTool::TransformX).GetValid(), 1);
    EXPECT_EQ(other->ProvideProfile("Aligned"), nullptr);

    Operate(MatchTool::Delete);  // the first tool deletes its slot 0
    EXPECT_FALSE(std::filesystem::exists(TemplateMasterStore::Folder() + "TemplateMatch_0.pdat"));
    // With slot 0 gone the selection moves to slot 5, which cannot be read, so this tool ends up
    // without a master too.
    EXPECT_FALSE(tool_->Match().master_valid);
}

TEST_F(TemplateMatchingToolTest, SaveAndDeleteLeaveOneChangeNoticeEach) {
    // A save before any frame does nothing, and says nothing.
    Operate(MatchTool::Save);
    EXPECT_TRUE(tool_->ToolDataChanges().empty());
    job_.Frame(Master());
    Operate(MatchTool::Save);
    ASSERT_EQ(tool_->ToolDataChanges().size(), 1u);
    EXPECT_EQ(tool_->ToolDataChanges()[0].type, MatchTool::kToolType);
    EXPECT_TRUE(tool_->ToolDataChanges()[0].first);
    EXPECT_TRUE(tool_->ToolDataChanges()[0].second);
    // This frame writes the pending master, which gives the later delete something to remove.
    job_.Frame(Master());
    // Any other update starts the list afresh.
    job_.Edited(*tool_);
    EXPECT_TRUE(tool_->ToolDataChanges().empty());
    Operate(MatchTool::Delete);
    EXPECT_EQ(tool_->ToolDataChanges().size(), 1u);
    EXPECT_EQ(tool_->SelectedSlot(), -1);
}

TEST_F(TemplateMatchingToolTest, FarTransformIsOutOfRangeAndFlatProfilesMatchFully) {
    auto flat = std::make_shared<scan::ProfileData>(
        testing::UniformProfile(0.0, 0.05, 600, [](double) { return 1.0; }));
    job_.Frame(flat);
    Operate(MatchTool::Save);
    job_.Frame(flat);
    EXPECT_EQ(Valid(MatchTool::TransformZ), 0);
    // A level profile fits equally well at different x shifts, so the test asks for a finite value
    // and not a particular one.
    EXPECT_TRUE(std::isfinite(Value(MatchTool::TransformX)));
    // The score compares the heights themselves: equal flat profiles match fully.
    EXPECT_EQ(Valid(MatchTool::MatchingScore), 0);
    EXPECT_NEAR(Value(MatchTool::MatchingScore), 1.0, 1e-12);

    auto far = std::make_shared<scan::ProfileData>(*flat);
    for (double& z : far->profile_data_z32) {
        // The frame lies 2200000 below the master, so the shift back is +2200000. Times 1000 that
        // is 2.2e9, more than a signed 32-bit integer holds, which gives state 2.
        z = 1.0 - 2200000.0;
    }
    job_.Frame(far);
    EXPECT_EQ(Valid(MatchTool::TransformZ), 2);
    // The value is still written when it is out of range; just its state tells the difference.
    EXPECT_NEAR(Value(MatchTool::TransformZ), 2200000.0, 1e-3);
}

}  // namespace
}  // namespace Quorvane::tools
