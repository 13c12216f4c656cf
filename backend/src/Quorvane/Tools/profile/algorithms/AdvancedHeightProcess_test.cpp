#include "Quorvane/Tools/profile/algorithms/AdvancedHeightProcess.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::UniformProfile;
using Process = AdvancedHeightProcess;
using Result = Process::AdvanceHeightResult;

constexpr double kPitch = 0.02;
constexpr std::size_t kCount = 1500;  // X 0 .. 30

// A flat surface at Z 5 with a block of height 3 from X 10 to 14.
scan::ProfileData Master() {
    return UniformProfile(0.0, kPitch, kCount, [](double x) { return (x >= 10.0 && x < 14.0) ? 8.0 : 5.0; });
}

Process::AdvanceHeightParam BlockSettings() {
    Process::AdvanceHeightParam param;
    param.z_correction = true;
    param.x_correction = true;
    param.edge_region = {8.0, 4.0, 4.0, 5.0};  // rising edge at the block's left side, mid height 6.5
    param.line_regions_enabled = true;
    param.line_region_count = 2;
    param.line_regions = {{2.0, 3.0, 6.0, 4.0}, {17.0, 3.0, 8.0, 4.0}};
    param.height_regions[0] = {true, Process::kMaximum, {11.0, 6.0, 2.0, 6.0}};
    param.height_regions[3] = {true, Process::kAverage, {11.0, 6.0, 2.0, 6.0}};
    return param;
}

TEST(AdvancedHeightProcess, MovedMasterKeepsItsHeightsAndTheLinesMapOntoEachOther) {
    const double shift = 0.7;
    const double lift = 0.3;
    const double angle = 0.02;
    Process process;
    process.master_profile = Master();
    process.master_valid = true;
    process.SetAdvancedHeightParam(BlockSettings());
    ASSERT_TRUE(process.master_edge_valid);
    ASSERT_TRUE(process.master_line_valid);
    scan::ProfileData moved;
    Process::TransProfile(process.master_profile, moved, shift, lift, angle, true);

    Result result;
    std::pair<bool, scan::ProfileData> difference;
    scan::ProfileData corrected;
    ASSERT_TRUE(process.Compute1(moved, result, difference, corrected));
    ASSERT_TRUE(result.edge_found);
    ASSERT_TRUE(result.line_valid);
    ASSERT_TRUE(result.transform_valid);
    EXPECT_NEAR(result.angle, angle, 1e-9);
    EXPECT_NEAR(result.x_shift, shift, 0.2);  // the edge moves along the tilt
    // Two points of the master's line, carried forward, lie on the profile's line.
    for (double x : {0.0, 25.0}) {
        double px = x;
        double pz = result.master_k * x + result.master_b;
        Process::TransPoint(px, pz, result.x_shift, result.z_shift, result.angle, true);
        EXPECT_NEAR(pz, result.line_k * px + result.line_b, 1e-9) << x;
    }
    for (std::size_t j : {0u, 3u}) {
        ASSERT_TRUE(result.heights[j].valid) << j;
        EXPECT_NEAR(result.heights[j].height, 3.0, 1e-6) << j;
        EXPECT_TRUE(result.region_outlines[j].transformed);
    }
    EXPECT_TRUE(result.master_present);
    EXPECT_TRUE(difference.first);
    EXPECT_TRUE(result.max_difference_valid);
    EXPECT_EQ(difference.second.profile_data_z32.size(), kCount);
}

TEST(AdvancedHeightProcess, WrongGridIsRefusedAndNoMasterGivesAnEmptyDifference) {
    Process process;
    process.SetAdvancedHeightParam(BlockSettings());
    scan::ProfileData profile = Master();
    Result result;
    std::pair<bool, scan::ProfileData> difference;
    scan::ProfileData corrected;
    ASSERT_TRUE(process.Compute1(profile, result, difference, corrected));
    EXPECT_FALSE(result.master_present);
    EXPECT_FALSE(result.max_difference_valid);
    EXPECT_FALSE(result.transform_valid);
    ASSERT_TRUE(result.line_valid);
    EXPECT_NEAR(result.heights[0].height, 3.0, 1e-9);
    EXPECT_EQ(difference.second.profile_data_z32, std::vector<double>(kCount, scan::InvalidValue));

    for (double resolution : {0.0005, 0.0, std::nan("")}) {
        scan::ProfileData bad = profile;
        bad.resolution = resolution;
        Result untouched;
        EXPECT_FALSE(process.Compute1(bad, untouched, difference, corrected)) << resolution;
        EXPECT_FALSE(untouched.line_valid);
    }
    profile.uniform_sampling = false;
    EXPECT_FALSE(process.Compute1(profile, result, difference, corrected));
    process.master_profile = Master();
    process.master_profile.x_begin = 0.01;
    process.master_valid = true;
    process.UpdateCornerParam();
    EXPECT_FALSE(process.Compute1(Master(), result, difference, corrected));
}

// Steps up at X 5 and 15, down at 10: from the left the second rising edge
// is at 15, from the right the second rising edge is at 5.
TEST(AdvancedHeightProcess, EdgeCountsOnlyCrossingsOfItsDirection) {
    const scan::ProfileData profile = UniformProfile(
        0.0, kPitch, kCount, [](double x) { return (x >= 5.0 && x < 10.0) || x >= 15.0 ? 2.0 : 0.0; });
    Process::AdvanceHeightParam param;
    param.x_correction = true;
    param.edge_region = {0.0, -1.0, 30.0, 4.0};
    param.edge_index = 2;
    for (bool fromLeft : {true, false}) {
        param.left_to_right = fromLeft;
        Process process;
        process.SetAdvancedHeightParam(param);
        double x = 0.0;
        double z = 0.0;
        ASSERT_TRUE(process.GetXCorrention(profile, x, z)) << fromLeft;
        EXPECT_NEAR(x, fromLeft ? 14.99 : 4.99, 1e-9);
        EXPECT_EQ(z, 1.0);
    }
    param.edge_index = 3;
    param.left_to_right = true;
    Process process;
    process.SetAdvancedHeightParam(param);
    double x = 0.0;
    double z = 0.0;
    EXPECT_FALSE(process.GetXCorrention(profile, x, z));
}

// A ramp whose samples include the mid level itself: the edge is that
// sample, counted once, in either direction and from either end.
TEST(AdvancedHeightProcess, SampleOnTheMidLevelIsTheEdge) {
    for (bool rising : {true, false}) {
        // Z 0 left of X 10, 4 right of X 12 (rising), steps of 0.04 between.
        const scan::ProfileData profile = UniformProfile(0.0, kPitch, kCount, [rising](double x) {
            const double z = std::clamp((x - 10.0) * 2.0, 0.0, 4.0);
            return rising ? z : 4.0 - z;
        });
        for (bool fromLeft : {true, false}) {
            Process::AdvanceHeightParam param;
            param.x_correction = true;
            param.edge_region = {5.0, 0.0, 10.0, 4.0};  // mid level 2, the sample at X 11
            param.edge_rising = rising;
            param.left_to_right = fromLeft;
            Process process;
            process.SetAdvancedHeightParam(param);
            double x = 0.0;
            double z = 0.0;
            ASSERT_TRUE(process.GetXCorrention(profile, x, z)) << rising << fromLeft;
            EXPECT_NEAR(x, 11.0, 1e-9) << rising << fromLeft;
            EXPECT_EQ(z, 2.0);
            param.edge_index = 2;
            process.SetAdvancedHeightParam(param);
            EXPECT_FALSE(process.GetXCorrention(profile, x, z)) << rising << fromLeft;
        }
    }
}

TEST(AdvancedHeightProcess, MedianAndBaseWithoutLine) {
    // Z rises 0.02 per point inside the window X [1.0, 1.06]: four points.
    const scan::ProfileData profile = UniformProfile(0.0, kPitch, 100, [](double x) { return x; });
    Process::AdvanceHeightParam param;
    param.base_enabled = true;
    param.base_mode = Process::kMinimum;
    param.base_region = {0.2, -1.0, 0.1, 5.0};
    param.height_regions[1] = {true, Process::kMedian, {1.0, -1.0, 0.06, 5.0}};
    param.height_regions[2] = {true, Process::kMaximum, {1.0, 10.0, 0.06, 5.0}};  // band holds no point
    Process process;
    process.SetAdvancedHeightParam(param);
    Result result;
    std::pair<bool, scan::ProfileData> difference;
    ASSERT_TRUE(process.Compute(profile, result, difference));
    ASSERT_TRUE(result.base_valid);
    EXPECT_NEAR(result.base_z, 0.2, 1e-12);
    ASSERT_TRUE(result.heights[1].valid);
    EXPECT_NEAR(result.heights[1].z, 1.02, 1e-12);
    EXPECT_NEAR(result.heights[1].height, 1.02 - 0.2, 1e-12);
    EXPECT_FALSE(result.heights[2].valid);
    EXPECT_FALSE(result.base_line_valid);
}

// Moved one pitch to the left, the first pair reaches before the grid and
// sets nothing; position 0 comes from the next pair. The last position has
// no pair that reaches it.
TEST(AdvancedHeightProcess, TransformFillsGridPositionsAtTheEnds) {
    const scan::ProfileData source = UniformProfile(0.0, kPitch, 50, [](double x) { return 1.0 + x; });
    scan::ProfileData target;
    Process::TransProfile(source, target, -kPitch, 0.0, 0.0, true);
    ASSERT_EQ(target.profile_data_z32.size(), 50u);
    EXPECT_NEAR(target.profile_data_z32[0], 1.02, 1e-12);
    EXPECT_NEAR(target.profile_data_z32[48], 1.98, 1e-12);
    EXPECT_EQ(target.profile_data_z32[49], scan::InvalidValue);
    EXPECT_TRUE(target.uniform_sampling);
    EXPECT_EQ(target.y_values, std::vector<double>(50, 0.0));

    // Points wider apart than the pitch: a pair that reaches over either end
    // of the grid sets nothing, not even its positions inside the grid.
    scan::ProfileData sparse = UniformProfile(0.0, kPitch, 5, [](double x) { return x; });
    sparse.profile_data_x32 = {-0.03, 0.03, 0.05, 0.07, 0.11};
    sparse.profile_data_z32 = {0.97, 1.03, 1.05, 1.07, 1.11};
    Process::TransProfile(sparse, target, 0.0, 0.0, 0.0, true);
    ASSERT_EQ(target.profile_data_z32.size(), 5u);
    EXPECT_EQ(target.profile_data_z32[0], scan::InvalidValue);
    EXPECT_EQ(target.profile_data_z32[1], scan::InvalidValue);
    EXPECT_NEAR(target.profile_data_z32[2], 1.04, 1e-9);
    EXPECT_NEAR(target.profile_data_z32[3], 1.06, 1e-9);
    EXPECT_EQ(target.profile_data_z32[4], scan::InvalidValue);
}

TEST(AdvancedHeightProcess, LineRegionCountIsCappedByTheList) {
    Process::AdvanceHeightParam param = BlockSettings();
    param.line_region_count = 5;
    param.line_regions.resize(1);
    Process process;
    process.master_profile = Master();
    process.master_valid = true;
    process.SetAdvancedHeightParam(param);
    EXPECT_TRUE(process.master_line_valid);
    EXPECT_NEAR(process.master_line.b, 5.0, 1e-12);
}

TEST(AdvancedHeightProcess, CornerRefreshTouchesOnlyWhatItsFlagsAndMasterAllow) {
    // Edge correction on, no master: neither the edge nor the line is refitted.
    Process process;
    process.SetAdvancedHeightParam(BlockSettings());
    process.master_edge_x = 42.0;
    process.master_line.k = 0.5;
    process.UpdateCornerParam();
    EXPECT_FALSE(process.master_edge_valid);
    EXPECT_FALSE(process.master_line_valid);
    EXPECT_EQ(process.master_edge_x, 42.0);
    EXPECT_EQ(process.master_line.k, 0.5);

    // Edge correction off, line on, master present: only the line.
    Process::AdvanceHeightParam lineOnly = BlockSettings();
    lineOnly.x_correction = false;
    Process refit;
    refit.master_profile = Master();
    refit.master_valid = true;
    refit.master_edge_x = 42.0;
    refit.SetAdvancedHeightParam(lineOnly);
    EXPECT_FALSE(refit.master_edge_valid);
    EXPECT_EQ(refit.master_edge_x, 42.0);
    ASSERT_TRUE(refit.master_line_valid);
    EXPECT_NEAR(refit.master_line.k, 0.0, 1e-12);
    EXPECT_NEAR(refit.master_line.b, 5.0, 1e-12);

    // A master off the grid has no edge.
    Process loose;
    loose.master_profile = Master();
    loose.master_profile.uniform_sampling = false;
    loose.master_valid = true;
    loose.SetAdvancedHeightParam(BlockSettings());
    EXPECT_FALSE(loose.master_edge_valid);
}

TEST(AdvancedHeightProcess, VerticalMasterLineStaysNotFitted) {
    // A wall: every point of the line region at X 5.
    std::vector<double> xs(40, 5.0);
    std::vector<double> zs;
    for (int i = 0; i < 40; ++i) {
        zs.push_back(0.25 * i);
    }
    Process::AdvanceHeightParam param;
    param.line_regions_enabled = true;
    param.line_regions = {{4.0, -1.0, 2.0, 20.0}};
    Process process;
    process.master_profile = testing::PointProfile(xs, zs);
    process.master_valid = true;
    process.master_line.k = 0.25;
    process.SetAdvancedHeightParam(param);
    EXPECT_FALSE(process.master_line_valid);
    EXPECT_EQ(process.master_line.k, 0.25);
}

}  // namespace
}  // namespace Quorvane::tools
