/*
 * Checks the profile filter on small hand-computed profiles, step by step and then through Filter.
 * Profile builds a uniform input with matching codes, and ExpectHeights compares the heights with
 * a small tolerance, so the codes are checked separately where they matter. The two
 * selection-based and running medians are also compared with each other on generated data.
 */
#include "Quorvane/recon/ProfileFilter.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <random>

namespace Quorvane::scan {
namespace {

// Stands for a missing point, so the input and expected lists below show gaps at their positions.
constexpr double X = InvalidValue;

// A uniform profile at the given pitch with heights and their codes (0.001 mm).
ProfileData Profile(std::vector<double> heights, double pitch = 1.0) {
    // X starts at 2.0 rather than 0, so a calculation that forgets x_begin shows up in the
    // expected positions.
    ProfileData profile;
    profile.uniform_sampling = true;
    profile.resolution = pitch;
    profile.resolution_z = 0.001;
    profile.x_begin = 2.0;
    profile.x_end = 2.0 + heights.size() * pitch;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        profile.profile_data_x32.push_back(2.0 + i * pitch);
    }
    // The move comes after the last use of heights.size(), and EncodeData16 comes after both the
    // heights and resolution_z are set.
    profile.profile_data_z32 = std::move(heights);
    profile.EncodeData16();
    return profile;
}

void ExpectHeights(const ProfileData& profile, const std::vector<double>& expected) {
    // ASSERT_EQ leaves this helper on a size mismatch, which keeps the loop from reading past the
    // shorter list; the calling test carries on.
    ASSERT_EQ(profile.profile_data_z32.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(profile.profile_data_z32[i], expected[i], 1e-9) << i;
    }
}

TEST(ProfileFilter, WindowsBecomePointCounts) {
    struct Case {
        double window, spacing;
        std::int32_t count;
    };
    // The quotients are 1.5, rounded to 2, and 1.4, rounded to 1; a zero or negative spacing gives
    // 0. The filter still counts as valid in all four cases, because valid follows the switches.
    for (const Case& c : {Case{0.75, 0.5, 2}, Case{0.7, 0.5, 1}, Case{1.0, 0.0, 0}, Case{1.0, -0.1, 0}}) {
        ProfileFilter filter;
        ProfileFilter::FilterMethod method;
        method.mean_on = true;
        method.mean_window = c.window;
        filter.SetFilterMethod(method, c.spacing);
        EXPECT_EQ(filter.WindowCount(ProfileFilter::MeanStep), c.count) << c.window << " / " << c.spacing;
        EXPECT_TRUE(filter.IsFilterValid());
    }
    ProfileFilter off;
    off.SetFilterMethod({}, 0.1);
    EXPECT_FALSE(off.IsFilterValid());
}

TEST(ProfileFilter, GapFillingFillsShortInnerGapsOnly) {
    // The valid neighbours are 2, 3 and 4 positions apart. A window of 3 fills the first two gaps
    // and leaves the third, as well as the missing points at both ends.
    ProfileData profile = Profile({X, 1, X, 2, X, X, 3, X, X, X, 4, X});
    ProfileFilter::GapFull(profile, 3);
    ExpectHeights(profile, {X, 1, 1.5, 2, 2 + 1.0 / 3, 2 + 2.0 / 3, 3, X, X, X, 4, X});
    EXPECT_EQ(profile.profile_data_z[2], 1500);
    // The left code 2000 plus one third of 1000, cut to 333.
    EXPECT_EQ(profile.profile_data_z[4], 2333);
    EXPECT_EQ(profile.profile_data_z[7], SInvalidValue16);
}

TEST(ProfileFilter, GapBetweenDistantHeightsIsFilledFlatAtTheLowerSide) {
    ProfileData profile = Profile({2.0, X, X, 1.5}, 0.1);  // 0.5 mm, more than 3 pitches
    ProfileFilter::GapFull(profile, 5);
    ExpectHeights(profile, {2.0, 1.5, 1.5, 1.5});
    // The filled points take the code of the lower end along with its height.
    EXPECT_EQ(profile.profile_data_z[1], 1500);
}

TEST(ProfileFilter, MedianAndMeanUseOddWindowsOfValidPoints) {
    ProfileData median = Profile({1, 5, 2, 8, 3, X, 7});
    ProfileFilter::MedianFiler(median, 2);  // three points
    // The first point has only 1 and 5 in its window, giving 3. Index 4 sees 8, 3 and a missing
    // point, giving 5.5, and the last point sees only itself.
    ExpectHeights(median, {3, 2, 5, 3, 5.5, X, 7});
    EXPECT_EQ(median.profile_data_z[4], 5500);

    ProfileData mean = Profile({1, 2, 3, X, 5});
    ProfileFilter::MeanFilter(mean, 2);
    // Index 2 averages 2 and 3 because its right neighbour is missing; the last point has no valid
    // neighbour and keeps 5.
    ExpectHeights(mean, {1.5, 2, 2.5, X, 5});
    EXPECT_EQ(mean.profile_data_z[2], 2500);

    ProfileData unchanged = Profile({1, 9, 1});
    ProfileFilter::MeanFilter(unchanged, 1);
    ProfileFilter::MedianFiler(unchanged, 0);
    ExpectHeights(unchanged, {1, 9, 1});
}

TEST(ProfileFilter, SelectionMedianAgreesWithTheRunningOne) {
    // The fixed seed repeats the same heights on each run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> height(-5.0, 5.0);
    std::vector<double> heights;
    for (int i = 0; i < 200; ++i) {
        // Every 17th point, starting with the first, is missing, so windows with odd and even
        // numbers of valid heights both occur.
        heights.push_back(i % 17 == 0 ? X : height(random));
    }
    // Windows 2 and 3 both reach one point to each side; 6 and 11 reach three and five.
    for (std::int32_t window : {2, 3, 6, 11}) {
        ProfileData running = Profile(heights), selection = Profile(heights);
        ProfileFilter::MedianFiler1(running, window);
        ProfileFilter::MedianFiler2(selection, window);
        ExpectHeights(selection, running.profile_data_z32);
        EXPECT_EQ(running.profile_data_z, Profile(heights).profile_data_z);  // codes untouched
    }
    std::vector<double> even{10, 13, 4, 20};
    std::int32_t mid = 0;
    // Sorted, the list is 4, 10, 13, 20; the median is the mean of 10 and 13.
    EXPECT_DOUBLE_EQ(ProfileFilter::getmid(even, 0, 3, mid), 11.5);
}

TEST(ProfileFilter, DecimationKeepsEveryFthPointWithItsArrays) {
    ProfileData profile = Profile({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.5);
    profile.has_intensity = true;
    profile.intensity = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    profile.has_exposure_index = true;
    profile.exposure_index = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    ProfileFilter::Decimation(profile, 3);
    // Ten points give three whole groups, so the point at index 9 is dropped from all the arrays.
    ExpectHeights(profile, {0, 3, 6});
    EXPECT_EQ(profile.profile_data_z, (std::vector<std::int16_t>{0, 3000, 6000}));
    EXPECT_DOUBLE_EQ(profile.resolution, 1.5);
    EXPECT_DOUBLE_EQ(profile.x_end, 2.0 + 3 * 1.5);
    EXPECT_EQ(profile.profile_data_x32, (std::vector<double>{2.0, 3.5, 5.0}));
    EXPECT_EQ(profile.y_values, std::vector<double>(3, 0.0));
    EXPECT_TRUE(profile.has_intensity);
    EXPECT_EQ(profile.intensity, (std::vector<std::uint8_t>{10, 13, 16}));
    EXPECT_TRUE(profile.has_exposure_index);
    // Exposure indexes 0, 3 and 6 of the repeating 0, 1, 2 pattern all hold 0.
    EXPECT_EQ(profile.exposure_index, (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST(ProfileFilter, FilterRunsTheStepsInOrderOnACopy) {
    ProfileFilter filter;
    ProfileFilter::FilterMethod method;
    method.gap_filling_on = true;
    method.gap_filling_window = 2.0;
    method.decimation_on = true;
    method.decimation_window = 2.0;
    filter.SetFilterMethod(method, 1.0);

    const ProfileData in = Profile({1, X, 3, 4});
    ProfileData out;
    filter.Filter(in, out);
    // The gap spans two pitches and is filled with 2, giving 1, 2, 3, 4; decimation by 2 then
    // keeps indexes 0 and 2.
    ExpectHeights(out, {1, 3});
    ExpectHeights(in, {1, X, 3, 4});

    ProfileData withExposures = in;  // never gap-filled, still decimated
    withExposures.has_exposure_index = true;
    withExposures.exposure_index = {0, 0, 1, 1};
    filter.Filter(withExposures, out);
    ExpectHeights(out, {1, 3});
    // The exposure indexes are picked at the same positions as the heights, 0 and 2.
    EXPECT_EQ(out.exposure_index, (std::vector<std::uint32_t>{0, 1}));
    ProfileData gap = withExposures;
    gap.profile_data_z32 = {1, X, X, X, 4};
    gap.exposure_index.push_back(1);
    filter.Filter(gap, out);
    // Five points at a factor of 2 keep indexes 0 and 2, and the second of these is still missing.
    ExpectHeights(out, {1, X});

    ProfileData columns = in;
    columns.uniform_sampling = false;
    filter.Filter(columns, out);
    // A profile that is not uniformly spaced passes through whole, without decimation, although
    // the filter is valid.
    ExpectHeights(out, {1, X, 3, 4});
}

}  // namespace
}  // namespace Quorvane::scan
