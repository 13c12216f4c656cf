/*
 * Checks the filter first as a plain function on made-up profiles, then as a tool inside a running
 * job. BlankedBy turns a list of heights into a profile and reports which indexes were lost, which
 * lets the table of cases state its results as index lists. The fixture instead calls the provider
 * that the tool registered, in the way another tool would. The last test follows the filtered
 * profile through frames with and without data and into a line tool that measures it.
 */
#include "Quorvane/Tools/profile/FeaturePointFilterTool.h"

#include "Quorvane/Tools/profile/LineTool.h"
#include "Quorvane/Tools/profile/LineToolsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr const char* kFilterToolGuid = "342EE384-E984-4DD2-83C2-47A8AE489055";
constexpr double kGone = scan::InvalidValue;

// Heights on X = index; which indexes the filter blanks.
std::vector<int> BlankedBy(const std::vector<double>& zs, double step) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        xs.push_back(static_cast<double>(i));
    }
    const auto input = testing::PointProfile(xs, zs);
    scan::ProfileData output;
    FeaturePointFilterTool::gap_data(input, step, output);
    EXPECT_EQ(output.profile_data_x32, input.profile_data_x32);
    std::vector<int> blanked;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        // A point missing from the start is not reported as blanked; it goes to the other branch,
        // which checks that it is still missing.
        if (output.profile_data_z32[i] == kGone && zs[i] != kGone) {
            blanked.push_back(static_cast<int>(i));
        } else {
            EXPECT_EQ(output.profile_data_z32[i], zs[i]) << i;
        }
    }
    return blanked;
}

// A bend: up 0, 1, 2, ... then down, n points from `from`.
std::vector<double> Bend(int n, double from) {
    std::vector<double> zs;
    for (int i = 0; i < n; ++i) {
        // The factors cancel, so neighbours differ by 1 or, at the top of an even n, by 0.
        // Bend(10, 0.0) is 0, 1, 2, 3, 4, 4, 3, 2, 1, 0. With step 1 a bend therefore holds no gap
        // of its own, yet spreads wider than the step.
        zs.push_back(from + 2.0 * std::min(i, n - 1 - i) * 0.5);
    }
    return zs;
}

std::vector<double> Join(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Both ends are included: Range(10, 19) gives ten indexes.
std::vector<int> Range(int from, int to) {
    std::vector<int> indexes;
    for (int i = from; i <= to; ++i) {
        indexes.push_back(i);
    }
    return indexes;
}

TEST(FeaturePointFilterTest, BlanksTheShortSparseAndStraightPiecesBetweenGaps) {
    struct Case {
        const char* what;
        std::vector<double> zs;
        double step;
        std::vector<int> blanked;
    };
    const std::vector<double> flat(10, 0.0);
    // Most cases have 20 heights, so a piece must be longer than 5 to be fitted at all. In the
    // jump between the first two points, piece 0..0 has length 0 and is blanked, while 1..19 is
    // long and bent and stays. With step zero the gaps (0, 1), (1, 2) and (2, 3) leave four pieces
    // of length 0.
    const Case cases[] = {
        {"no gap: an exact copy", Join({Bend(10, 0.0), flat}), 1.0, {}},
        // A jump between 9 and 10: a bent piece 0..9 kept, a straight one 10..19 blanked.
        {"one jump", Join({Bend(10, 0.0), std::vector<double>(10, 20.0)}), 1.0, Range(10, 19)},
        {"jump between the first two points", Join({{30.0}, Bend(19, 0.0)}), 1.0, {0}},
        {"difference equal to the step is no gap",
         Join({Bend(10, 0.0), std::vector<double>(10, 1.0)}),
         1.0,
         {}},
        // A hole right after point 0 is not opened: no gap, an exact copy.
        {"hole after the first point", Join({{40.0, kGone, kGone}, Bend(17, 0.0)}), 1.0, {}},
        {"missing points at the start are no gap", Join({{kGone, kGone}, Bend(18, 0.0)}), 1.0, {}},
        {"a hole reaching the end is no gap", Join({Bend(17, 0.0), {kGone, kGone, kGone}}), 1.0, {}},
        // Step 0: every change is a gap, every piece a single point.
        {"step zero", Join({{0.0, 1.0, 3.0, 6.0}}), 0.0, Range(0, 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlankedBy(c.zs, c.step), c.blanked) << c.what;
    }
}

TEST(FeaturePointFilterTest, SpreadIsMeasuredSquareToThePrincipalAxisUprightPiecesIncluded) {
    // A wall of 200 points climbing 0.01 a point, then a jump to a flat
    // piece. The wall bulges 0.5 sideways in its middle, or stands straight.
    for (const auto& [bulge, kept] : {std::make_pair(0.5, true), std::make_pair(0.0, false)}) {
        std::vector<double> xs;
        std::vector<double> zs;
        for (int i = 0; i < 200; ++i) {
            // The bulge peaks at 0.495, about ten times the step of 0.05, and the wall is nearly 2
            // high, so its principal axis is upright. Measured in z, the straight wall would also
            // spread by nearly 2 and be kept; measured across the axis its spread is 0.
            xs.push_back(bulge * std::min(i, 199 - i) / 100.0);
            zs.push_back(0.01 * i);
        }
        for (int i = 0; i < 200; ++i) {
            xs.push_back(10.0 + 0.01 * i);
            // The height jumps from 1.99 to 50, the one gap in the profile. Both pieces hold 200
            // of the 400 points, so length and point count do not decide here.
            zs.push_back(50.0);
        }
        scan::ProfileData output;
        FeaturePointFilterTool::gap_data(testing::PointProfile(xs, zs), 0.05, output);
        // Index 100 lies in the middle of the wall, index 300 in the flat piece.
        EXPECT_EQ(output.profile_data_z32[100] != kGone, kept) << bulge;
        EXPECT_EQ(output.profile_data_z32[300], kGone) << "the flat piece";
    }
}

TEST(FeaturePointFilterTest, OutputTakesTheGridOfTheInputAndDropsItsPerPointExtras) {
    // Eight points from 2.0 at a pitch of 0.5. Neighbouring heights differ by 0.5, far below the
    // step of 10 used here, so there is no gap and the heights must come back unchanged.
    auto input = testing::UniformProfile(2.0, 0.5, 8, [](double x) { return x; });
    input.has_intensity = true;
    input.intensity.assign(8, 100);
    input.has_exposure_index = true;
    input.exposure_index.assign(8, 3);
    input.profile_data_x.assign(8, 1);
    scan::ProfileData output;
    output.name = "kept";
    FeaturePointFilterTool::gap_data(input, 10.0, output);
    EXPECT_TRUE(output.uniform_sampling);
    EXPECT_EQ(output.resolution, 0.5);
    EXPECT_EQ(output.x_begin, 2.0);
    // The end lies one pitch past the last point: 2.0 + 8 * 0.5 = 6.0, while the last point is at
    // 5.5.
    EXPECT_EQ(output.x_end, 6.0);
    EXPECT_FALSE(output.has_intensity);
    EXPECT_TRUE(output.intensity.empty());
    EXPECT_FALSE(output.has_exposure_index);
    EXPECT_TRUE(output.profile_data_x.empty());
    EXPECT_EQ(output.y_values, std::vector<double>(8, 0.0));
    EXPECT_EQ(output.profile_data_z32, input.profile_data_z32);
    // gap_data does not write the name, so a reused output keeps its own.
    EXPECT_EQ(output.name, "kept");
    EXPECT_TRUE(input.has_intensity) << "the input is left alone";
}

class FeaturePointFilterToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<FeaturePointFilterTool>(kFilterToolGuid); }

    // Asks the registered provider for a profile and returns what it wrote: null, the address of a
    // profile, or the address of unchanged_ when it left the slot alone.
    scan::ProfileData* Provide(const std::string& request) {
        // Its address marks the slot as untouched. It dies with this call, so unchanged_ is
        // returned in its place.
        scan::ProfileData sentinel;
        scan::ProfileData* slot = &sentinel;
        std::string text = request;
        const auto& shared = ToolParameterShareManager::Instance().GetSharedParameters();
        const auto entry = shared.find(
            tool_->GetInputParameterByIndex(FeaturePointFilterTool::kSharedProfileInput)->GetRunTimeGuid());
        EXPECT_NE(entry, shared.end());
        if (entry == shared.end()) {
            return nullptr;
        }
        // The provider casts its arguments back to a std::string and a ProfileData pointer, so the
        // text must be passed as a std::string object and not as characters.
        std::get<3>(entry->second)(&text, &slot);
        return slot == &sentinel ? &unchanged_ : slot;
    }

    testing::LineToolsJob job_;
    std::shared_ptr<FeaturePointFilterTool> tool_;
    scan::ProfileData unchanged_;
};

TEST_F(FeaturePointFilterToolTest, OffersItsFilteredProfileToTheOtherTools) {
    const auto shared = tool_->GetInputParameterByIndex(FeaturePointFilterTool::kSharedProfileInput);
    EXPECT_EQ(shared->GetName(), "Profile Feature Point Filter toolFilter Profile");
    EXPECT_EQ(shared->GetTag(), 2048U);
    // InitTool leaves the parameter inactive, so this shows that CacheParamers has run since.
    EXPECT_TRUE(shared->IsActive());
    EXPECT_EQ(Provide("Filter"), nullptr) << "nothing before the first frame";
    // A flat piece, a jump, a bent piece.
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 1.0, 20, [](double x) { return x < 10.0 ? -5.0 : 0.5 * std::min(x - 10.0, 19.0 - x); })));
    // At the default step of 1, the jump from -5 to 0 between 9 and 10 is the gap. Piece 0..9 is
    // long enough but has no spread; piece 10..19 rises to 2 and falls back, and stays.
    ASSERT_TRUE(tool_->HasOutput());
    EXPECT_EQ(Provide("Filter"), &tool_->OutputProfile());
    EXPECT_EQ(Provide("Other"), &unchanged_);
    EXPECT_EQ(tool_->OutputProfile().profile_data_z32[3], kGone) << "the straight piece is blanked";
    job_.Frame(nullptr);
    // The object still exists after the empty frame, but its address is no longer given out.
    EXPECT_EQ(Provide("Filter"), nullptr);

    // A line tool that takes the filtered profile measures only what is left of it.
    auto line = job_.Add<LineTool>("293494BC-9B60-4D42-9278-AC7F86D991D9");
    std::dynamic_pointer_cast<parameter::GroupParameter>(
        line->GetInputParameterByIndex(LineTool::kRegionInput))
        ->SetChecked(false);
    job_.Edited(*line);
    const auto cross = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        line->GetReferenceParameters().at(1));
    // The source is chosen by the runtime guid of the filter's shared parameter, the same key
    // under which Provide finds the registration.
    ASSERT_TRUE(cross->ActiveListItemByKey(shared->GetRunTimeGuid()));
    RunConfluence(job_.job);
    job_.Frame(std::make_shared<scan::ProfileData>(testing::UniformProfile(
        0.0, 1.0, 20, [](double x) { return x < 10.0 ? -5.0 : 0.5 * std::min(x - 10.0, 19.0 - x); })));
    EXPECT_EQ(testing::OutputOf(*line, LineTool::MinErrorX).second, 0);
    // The flat piece covers x from 0 to 9, so a result below 10 would mean that its points had
    // reached the line tool.
    EXPECT_GE(testing::OutputOf(*line, LineTool::MinErrorX).first, 10.0)
        << "the blanked points are not measured";
}

}  // namespace
}  // namespace Quorvane::tools
