/*
 * Runs QuorvaPartTool inside a small test job, feeding it synthetic block profiles and reading
 * back outputs, features and shared profiles. Settings are written straight into the input
 * parameters and take effect through the job's Edited call; Frame then supplies a profile. The
 * cases cover measuring and sharing, resizing of the outputs, the feature list and registration of
 * the shared parameters.
 */
#include "Quorvane/Tools/profile/QuorvaPartTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kPartToolGuid = "5981D23E-6F33-401D-8AA1-32A541FEC23C";

// Blocks on X 0 .. 29.9: each (from, to, height) lifts that span; the rest
// holds no measurement.
std::shared_ptr<scan::ProfileData> Blocks(std::initializer_list<std::array<double, 3>> blocks) {
    // 300 samples at a step of 0.1 end at 29.9. The small tolerance keeps a sample on a block edge
    // inside despite rounding, and where blocks overlap the first one listed wins.
    return std::make_shared<scan::ProfileData>(testing::UniformProfile(0.0, 0.1, 300, [&](double x) {
        for (const auto& b : blocks) {
            if (x >= b[0] - 1e-9 && x <= b[1] + 1e-9) {
                return b[2];
            }
        }
        return scan::InvalidValue;
    }));
}

// Each test starts with a fresh job and tool, so settings and results do not carry over between
// cases.
class QuorvaPartToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<QuorvaPartTool>(kPartToolGuid); }
    // Writes the number without limiting it, so that out-of-range values reach the tool's own
    // clamp, and then reports the edit to the job.
    void SetOutputNum(int count) {
        std::get<0>(
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(tool_->GetInputParameterByIndex(5))
                ->Value()) = count;
        job_.Edited(*tool_);
    }
    // Reads the number whatever its validity, which is why the tests check Valid separately.
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<QuorvaPartTool> tool_;
};

TEST_F(QuorvaPartToolTest, CountsAndLocatesPartsAndSharesTheTwoLongest) {
    // Set before SetOutputNum, whose Edited call then makes the tool take up both changes.
    RawValueOf(*tool_->GetInputParameterByIndex(2)) = 1.0;  // Gap Height
    SetOutputNum(3);
    ASSERT_EQ(tool_->GetOutputParameters().size(), 7u);
    ASSERT_EQ(tool_->GetOutputFeatures().size(), 3u);
    // Four parts: a gap splits the first two, a height jump the last two.
    job_.Frame(Blocks({{1, 4, 2.0}, {6, 14, 1.0}, {16, 18, 3.0}, {18.1, 24, 5.0}}));
    // All four parts are counted although only three have outputs.
    EXPECT_EQ(Value(0), 4.0);
    EXPECT_EQ(Valid(0), 0);
    // The expected X values are the left edges of the first three blocks.
    const double xs[3] = {1.0, 6.0, 16.0};
    const double zs[3] = {2.0, 1.0, 3.0};
    for (std::uint32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(Valid(2 * k - 1), 0) << k;
        EXPECT_NEAR(Value(2 * k - 1), xs[k - 1], 1e-9) << k;
        EXPECT_NEAR(Value(2 * k), zs[k - 1], 1e-9) << k;
        auto& featureX = *tool_->GetOutputFeatures().at(k - 1)->GetSpecialParmeterByIndex(0);
        EXPECT_NEAR(RawValueOf(featureX), xs[k - 1], 1e-9);
    }
    const scan::ProfileData* longest = tool_->ProvideProfile("Aligned");
    const scan::ProfileData* second = tool_->ProvideProfile("Difference");
    ASSERT_NE(longest, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(longest->profile_data_z32.size(), 300u);
    EXPECT_EQ(longest->profile_data_z32[100], 1.0);  // X 10, the 6..14 block
    // Index 20 is X 2, which lies in the measured 1..4 block. It is invalid here because the
    // shared profile holds the longest part only.
    EXPECT_EQ(longest->profile_data_z32[20], scan::InvalidValue);
    // Index 200 is X 20. This block is 5.9 wide and so ranks ahead of the first one with 3.
    EXPECT_EQ(second->profile_data_z32[200], 5.0);  // the 18.1..24 block
    EXPECT_EQ(tool_->ProvideProfile("other"), nullptr);

    // Fewer parts: no stale outputs, features or second profile.
    job_.Frame(Blocks({{2, 9, 4.0}}));
    EXPECT_EQ(Value(0), 1.0);
    EXPECT_EQ(Valid(1), 0);
    // Outputs 3 and 5 are the X values of parts 2 and 3, which this frame does not have.
    EXPECT_EQ(Valid(3), 1);
    EXPECT_EQ(Valid(5), 1);
    EXPECT_EQ(tool_->GetOutputFeatures().at(1)->GetSpecialParmeterByIndex(0)->GetValid(), 1);
    ASSERT_NE(tool_->ProvideProfile("Aligned"), nullptr);
    EXPECT_EQ(tool_->ProvideProfile("Difference"), nullptr);

    // No profile: nothing shared, everything marked.
    job_.Frame(nullptr);
    EXPECT_EQ(Valid(0), 1);
    EXPECT_EQ(tool_->ProvideProfile("Aligned"), nullptr);
}

TEST_F(QuorvaPartToolTest, OutputNumberGrowsShrinksAndIsClampedToItsRange) {
    SetOutputNum(3);
    // Outputs and features of part 2 on carry the part number as a placeholder.
    EXPECT_EQ(OutputValue(*tool_, 5).GetName(), "X {0}");
    EXPECT_EQ(OutputValue(*tool_, 5).GetShowName(), "X 3");
    EXPECT_EQ(OutputValue(*tool_, 4).GetShowName(), "Z 2");
    EXPECT_EQ(OutputValue(*tool_, 1).GetName(), "X 1");
    EXPECT_EQ(tool_->GetOutputFeatures().at(2)->GetName(), "Point 3");
    SetOutputNum(1);
    EXPECT_EQ(tool_->GetOutputParameters().size(), 3u);
    EXPECT_EQ(tool_->GetOutputFeatures().size(), 1u);
    SetOutputNum(500);
    // 500 is limited to 200 parts, so 2 * 200 + 1 outputs; -4 is raised to 1 and leaves 3.
    EXPECT_EQ(tool_->GetOutputParameters().size(), 401u);
    SetOutputNum(-4);
    EXPECT_EQ(tool_->GetOutputParameters().size(), 3u);
}

TEST_F(QuorvaPartToolTest, FeatureTypeOffersItsThreeItems) {
    const auto list = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(
        tool_->GetInputParameterByIndex(4));
    ASSERT_NE(list, nullptr);
    // Of each item, field 0 is the key, field 1 the shown text and field 3 the second text given
    // to AddListValue.
    const auto& items = list->Value().second;
    ASSERT_EQ(items.size(), 3u);
    const char* expected[3][2] = {{"Max Z", " MaxValueZ"}, {"Min Z", " MinValueZ"}, {"Mean", "Mean"}};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(std::get<0>(items[index]), static_cast<int>(index));
        EXPECT_EQ(std::get<1>(items[index]), expected[index][0]);
        EXPECT_EQ(std::get<3>(items[index]), expected[index][1]);
    }
    EXPECT_EQ(list->GetActiveItemKey().second, 0);
}

TEST_F(QuorvaPartToolTest, SharedProfilesAreRegisteredForOtherTools) {
    // Registration comes before any frame here, and the profile still becomes available once a
    // frame has found a part.
    tool_->UpdateToolsConfluence();
    auto& shares = ToolParameterShareManager::Instance();
    const auto parameter = tool_->GetInputParameterByIndex(QuorvaPartTool::kLongestInput);
    ASSERT_TRUE(shares.IsParameterRegisted(parameter->GetRunTimeGuid()));
    job_.Frame(Blocks({{1, 4, 2.0}}));
    EXPECT_NE(tool_->ProvideProfile("Aligned"), nullptr);
}

}  // namespace
}  // namespace Quorvane::tools
