#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace Quorvane::tools {
namespace {

// A profile that has been used: every per-point list filled, its flags set.
scan::ProfileData UsedProfile(std::size_t count) {
    scan::ProfileData profile;
    profile.has_intensity = true;
    profile.has_exposure_index = true;
    for (std::size_t i = 0; i < count; ++i) {
        profile.profile_data_x32.push_back(100.0 + static_cast<double>(i));
        profile.profile_data_z32.push_back(7.0);
        profile.profile_data_x.push_back(3);
        profile.profile_data_z.push_back(4);
        profile.y_values.push_back(5.0);
        profile.exposure_index.push_back(6);
        profile.intensity.push_back(8);
    }
    return profile;
}

// Reset over a used profile of fewer, as many and more points: the grid's
// X at every point, every Z missing, Y 0, nothing else kept.
TEST(ResetToEmptyGrid, WritesTheGridOverWhateverTheProfileHeld) {
    for (const std::size_t before : {0U, 3U, 5U, 9U}) {
        SCOPED_TRACE(before);
        scan::ProfileData profile = UsedProfile(before);
        ResetToEmptyGrid(profile, -1.5, 0.25, 5);
        EXPECT_TRUE(profile.uniform_sampling);
        EXPECT_EQ(profile.resolution, 0.25);
        EXPECT_EQ(profile.x_begin, -1.5);
        EXPECT_EQ(profile.x_end, -0.25);
        EXPECT_EQ(profile.profile_data_x32, (std::vector<double>{-1.5, -1.25, -1.0, -0.75, -0.5}));
        EXPECT_EQ(profile.profile_data_z32, std::vector<double>(5, scan::InvalidValue));
        EXPECT_EQ(profile.y_values, std::vector<double>(5, 0.0));
        EXPECT_TRUE(profile.profile_data_x.empty());
        EXPECT_TRUE(profile.profile_data_z.empty());
        EXPECT_TRUE(profile.exposure_index.empty());
        EXPECT_TRUE(profile.intensity.empty());
        EXPECT_FALSE(profile.has_intensity);
        EXPECT_FALSE(profile.has_exposure_index);
        ResetToEmptyGrid(profile, 0.0, 1.0, 0);
        EXPECT_TRUE(profile.profile_data_x32.empty());
        EXPECT_TRUE(profile.profile_data_z32.empty());
    }
}

}  // namespace
}  // namespace Quorvane::tools
