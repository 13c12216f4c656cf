/*
 * Feeds hand-made frames to MergeProfile and reads the merged heights back by x position. The
 * helpers build profiles with known heights, and the fixture supplies a merge whose area spans x
 * 0.0 to 10.0. Row 0 results are read from the first output group, row 1 results from the second.
 * At the 0.1 step the area gives 101 grid points, which explains the expected sizes and indexes.
 */
#include "Quorvane/camera/MergeProfile.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

using testing::MergeTestArea;

// A decoded uniform profile: point i at xBegin + i * step with the given height.
ProfileDataPtr Uniform(double xBegin, double step, std::vector<double> heights) {
    auto profile = std::make_shared<ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = step;
    profile->resolution_z = 0.001;
    profile->x_begin = xBegin;
    // x_end lies one step past the last point: 41 points from 0.0 at 0.1 end at 4.0, with x_end at
    // 4.1.
    profile->x_end = xBegin + heights.size() * step;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        profile->profile_data_x32.push_back(xBegin + i * step);
    }
    profile->profile_data_z32 = std::move(heights);
    return profile;
}

ProfileDataPtr Flat(double xBegin, double xEnd, double step, double height) {
    // Both ends count, hence the extra point: 3.0 to 5.0 at 0.1 is 20 steps and 21 points. The
    // quotient can land just below a whole number, where a plain cast would lose a point.
    const auto count = static_cast<std::size_t>(std::llround((xEnd - xBegin) / step)) + 1;
    return Uniform(xBegin, step, std::vector<double>(count, height));
}

// Height of the merged grid point at x.
double At(const ProfileData& merged, double x) {
    const auto index = static_cast<std::size_t>(std::llround((x - merged.x_begin) / merged.resolution));
    return merged.profile_data_z32.at(index);
}

// The reference points into a profile held by the group, so read it before the output is written
// again.
const ProfileData& Only(const ProfileGroup& group) {
    EXPECT_TRUE(std::get<0>(group));
    EXPECT_EQ(std::get<1>(group).size(), 1u);
    return *std::get<1>(group).front();
}

class MergeProfileTest : public ::testing::Test {
protected:
    MergeProfileTest() { merge_.SetCoordinate(MergeTestArea(0.0, 10.0)); }
    MergeProfile merge_;
    ProfileGroups output_;
};

TEST_F(MergeProfileTest, OverlapTakesTheLeftProfileAndGapsStayEmpty) {
    // B is listed first although A starts further left: the overlap from 3.0 to 4.0 must be
    // settled by x_begin, not by this order.
    SensorProfileMap frame{{"B", {0, 1, Flat(3.0, 5.0, 0.1, 2.0)}},
                           {"A", {0, 0, Flat(0.0, 4.0, 0.1, 1.0)}},
                           {"C", {0, 2, Flat(7.0, 9.0, 0.1, 3.0)}}};
    ASSERT_TRUE(merge_.Compute(frame, output_));
    const ProfileData& merged = Only(std::get<0>(output_));
    EXPECT_FALSE(std::get<0>(std::get<1>(output_)));
    ASSERT_EQ(merged.profile_data_z32.size(), 101u);
    EXPECT_DOUBLE_EQ(merged.x_end, 10.1);
    EXPECT_NEAR(At(merged, 0.0), 1.0, 1e-12);
    EXPECT_NEAR(At(merged, 3.5), 1.0, 1e-12);  // overlap: A has the smaller x_begin
    EXPECT_NEAR(At(merged, 4.5), 2.0, 1e-12);
    EXPECT_EQ(At(merged, 6.0), InvalidValue);  // gap between B and C
    // Index 60 is x 6.0, the same gap in the 16-bit form, which has its own marker for an empty
    // point.
    EXPECT_EQ(merged.profile_data_z[60], SInvalidValue16);
    EXPECT_EQ(merged.profile_data_z[0], 1000);  // 1.0 mm at 0.001 mm per code
    EXPECT_EQ(At(merged, 10.0), InvalidValue);
}

TEST_F(MergeProfileTest, StepsAboveTwoAreNotBridged) {
    // Heights jump by 2.5 between x 1.0 and 1.2 (no fill at 1.1) and by
    // exactly 2.0 between 3.0 and 3.2 (filled at 3.1).
    auto left = Uniform(1.0, 0.2, {0.0, 2.5});
    auto right = Uniform(3.0, 0.2, {0.0, 2.0});
    // The samples stay 0.2 apart, so the grid points 1.1 and 3.1 fall midway between two of them
    // and need interpolation: heights 0.0 and 2.0 give 1.0 at 3.1.
    left->resolution = right->resolution = 0.1;  // the grid step of the merge
    ASSERT_TRUE(merge_.Compute({{"L", {1, 0, left}}, {"R", {1, 1, right}}}, output_));
    const ProfileData& merged = Only(std::get<1>(output_));
    EXPECT_EQ(At(merged, 1.1), InvalidValue);
    EXPECT_NEAR(At(merged, 3.1), 1.0, 1e-9);
}

TEST_F(MergeProfileTest, LastGridPointCanBeFilled) {
    // A runs past the area's right edge, so the point at 10.0 has data and must not be lost to an
    // exclusive bound.
    ASSERT_TRUE(merge_.Compute({{"A", {0, 0, Flat(9.0, 10.5, 0.1, 4.0)}}, {"B", {1, 0, Flat(0, 1, 0.1, 1.0)}}},
                               output_));
    EXPECT_NEAR(At(Only(std::get<0>(output_)), 10.0), 4.0, 1e-9);
    EXPECT_NEAR(At(Only(std::get<1>(output_)), 0.5), 1.0, 1e-9);
}

TEST_F(MergeProfileTest, GroupsAbsentFromTheFrameAreCleared) {
    struct Case {
        const char* name;
        SensorProfileMap frame;
        bool upper, lower;
    };
    const auto profile = Flat(0.0, 1.0, 0.1, 1.0);
    // Row 2 belongs to neither group: Compute still succeeds, and both groups come back absent and
    // empty.
    const Case cases[] = {
        {"one sensor in row 1", {{"A", {1, 0, profile}}}, false, true},
        {"one sensor in row 0", {{"A", {0, 0, profile}}}, true, false},
        {"two sensors in row 2", {{"A", {2, 0, profile}}, {"B", {2, 1, profile}}}, false, false},
        {"one sensor in row 2", {{"A", {2, 0, profile}}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the previous frame left in the output must not survive.
        output_ = {{true, {profile, profile}}, {true, {profile}}};
        ASSERT_TRUE(merge_.Compute(c.frame, output_));
        EXPECT_EQ(std::get<0>(std::get<0>(output_)), c.upper);
        EXPECT_EQ(std::get<1>(std::get<0>(output_)).size(), c.upper ? 1u : 0u);
        EXPECT_EQ(std::get<0>(std::get<1>(output_)), c.lower);
        EXPECT_EQ(std::get<1>(std::get<1>(output_)).size(), c.lower ? 1u : 0u);
    }
    // A single sensor's profile goes through as it is.
    merge_.Compute({{"A", {1, 0, profile}}}, output_);
    EXPECT_EQ(std::get<1>(std::get<1>(output_)).front(), profile);
}

TEST_F(MergeProfileTest, NonUniformProfilesAreSortedNotMerged) {
    auto right = Flat(5.0, 6.0, 0.1, 1.0);
    auto left = Flat(1.0, 2.0, 0.1, 1.0);
    right->uniform_sampling = left->uniform_sampling = false;
    ASSERT_TRUE(merge_.Compute({{"R", {0, 1, right}}, {"L", {0, 0, left}}}, output_));
    const auto& upper = std::get<1>(std::get<0>(output_));
    ASSERT_EQ(upper.size(), 2u);
    EXPECT_EQ(upper[0], left);
    EXPECT_EQ(upper[1], right);
}

TEST_F(MergeProfileTest, RefusesWhatGivesNoGrid) {
    MergeProfile disabled;
    const SensorProfileMap two{{"A", {0, 0, Flat(0, 1, 0.1, 1)}}, {"B", {0, 1, Flat(1, 2, 0.1, 1)}}};
    // The upper flag serves as a trace: a Compute that cleared the output before refusing would
    // turn it to false.
    output_ = {{true, {}}, {false, {}}};
    EXPECT_FALSE(disabled.Compute(two, output_));
    EXPECT_TRUE(std::get<0>(std::get<0>(output_)));  // untouched
    EXPECT_FALSE(merge_.Compute({}, output_));
    EXPECT_FALSE(disabled.SetCoordinate({false, {}}));

    // Both sensors share the zero-step profile, so no grid can be built whichever of them sets the
    // step.
    auto zeroStep = Flat(0, 1, 0.1, 1);
    zeroStep->resolution = 0.0;
    EXPECT_FALSE(merge_.Compute({{"A", {0, 0, zeroStep}}, {"B", {0, 1, zeroStep}}}, output_));
}

TEST_F(MergeProfileTest, ArraysOfUnequalLengthAreReadOnlyAsFarAsBothGo) {
    auto shortZ = Flat(0.0, 5.0, 0.1, 1.0);
    // 51 X values but 10 heights remain, so the usable points end at x 0.9.
    shortZ->profile_data_z32.resize(10);
    auto shortX = Flat(5.0, 9.0, 0.1, 2.0);
    // The reverse case: 3 X values (5.0, 5.1, 5.2) against 41 heights, so the data stops after
    // 5.2.
    shortX->profile_data_x32.resize(3);
    ASSERT_TRUE(merge_.Compute({{"A", {0, 0, shortZ}}, {"B", {0, 1, shortX}}}, output_));
    const ProfileData& merged = Only(std::get<0>(output_));
    EXPECT_NEAR(At(merged, 0.9), 1.0, 1e-9);
    EXPECT_EQ(At(merged, 1.0), InvalidValue);
    EXPECT_NEAR(At(merged, 5.2), 2.0, 1e-9);
    EXPECT_EQ(At(merged, 5.3), InvalidValue);
}

}  // namespace
}  // namespace Quorvane::scan
