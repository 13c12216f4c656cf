/*
 * Checks the conversions of ProfileData in both directions, and what Clear and copying leave
 * alone. The cases lean on the code limit of 30000, on the invalid markers and on X data shorter
 * than Z. They read the output vectors directly, because the calls themselves return only whether
 * there was something to convert.
 */
#include "Quorvane/records/ProfileData.h"

#include "Quorvane/records/LightPoint.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::scan {
namespace {

TEST(ProfileData, DefaultProfileHasNothingToDecode) {
    ProfileData profile;
    EXPECT_TRUE(profile.order_);
    // A zero resolution and an empty source would each be enough for false, and both hold here.
    EXPECT_FALSE(profile.DecodeData32());
    EXPECT_FALSE(profile.EncodeData16());
    EXPECT_TRUE(profile.profile_data_z32.empty());
    EXPECT_TRUE(profile.profile_data_x32.empty());
}

TEST(ProfileData, UniformDecodeKeepsOnlyCodesInRangeAndLeavesX) {
    ProfileData profile;
    profile.uniform_sampling = true;
    profile.resolution_z = 0.001;
    profile.alignment_shift_z = 5.0;
    profile.profile_data_z = {0, 30000, -30001, 32000};
    profile.profile_data_x32 = {7.0};
    ASSERT_TRUE(profile.DecodeData32());
    // 5 + 30000 * 0.001 = 35 comes from the last code in range; -30001 is one past it and 32000 is
    // the marker.
    EXPECT_EQ(profile.profile_data_z32, (std::vector<double>{5.0, 35.0, InvalidValue, InvalidValue}));
    // Still one element against four Z values, since uniform decoding does not touch X.
    EXPECT_EQ(profile.profile_data_x32, std::vector<double>{7.0});
}

TEST(ProfileData, NonUniformPointNeedsBothCodes) {
    ProfileData profile;
    profile.resolution_x = 0.01;
    profile.resolution_z = 0.002;
    profile.alignment_shift_x = -1.0;
    profile.profile_data_z = {100, 200, 300};
    profile.profile_data_x = {10, SInvalidValue16};  // shorter than Z on purpose
    ASSERT_TRUE(profile.DecodeData32());
    // 0 + 100 * 0.002 = 0.2 is rounded through float, and that float widened again is too far from
    // the double 0.2 for EXPECT_DOUBLE_EQ, hence the casts.
    EXPECT_DOUBLE_EQ(profile.profile_data_z32[0], static_cast<float>(0.2));
    EXPECT_DOUBLE_EQ(profile.profile_data_x32[0], static_cast<float>(-0.9));
    // Z code 200 alone would give 0.4, but the X marker voids both coordinates.
    EXPECT_EQ(profile.profile_data_z32[1], InvalidValue);
    EXPECT_EQ(profile.profile_data_x32[1], InvalidValue);
    EXPECT_EQ(profile.profile_data_z32[2], InvalidValue);
}

TEST(ProfileData, EncodeRangeEdges) {
    struct Case {
        double z;
        std::int16_t code;
    };
    // With shift 2 and resolution 0.001 the edges of the range are 32.0 and -28.0; 32.001 rounds
    // to code 30001 and becomes the marker.
    const Case cases[] = {{InvalidValue, SInvalidValue16},
                          {2.0 + 30000 * 0.001, 30000},
                          {2.0 - 30000 * 0.001, -30000},
                          {2.0 + 30001 * 0.001, SInvalidValue16},
                          {std::numeric_limits<double>::quiet_NaN(), SInvalidValue16},
                          {2.0, 0}};
    for (const Case& c : cases) {
        ProfileData profile;
        profile.uniform_sampling = true;
        profile.resolution_z = 0.001;
        profile.alignment_shift_z = 2.0;
        profile.profile_data_z32 = {c.z};
        ASSERT_TRUE(profile.EncodeData16());
        EXPECT_EQ(profile.profile_data_z[0], c.code) << c.z;
    }
}

TEST(ProfileData, NonUniformEncodeDropsPointWhenEitherCodeIsOutOfRange) {
    ProfileData profile;
    profile.resolution_x = 0.01;
    profile.resolution_z = 0.01;
    // 500 / 0.01 = 50000 exceeds 30000: point 1 fails on X, point 2 on Z, and each loses both
    // codes.
    profile.profile_data_z32 = {1.0, 1.0, 500.0};
    profile.profile_data_x32 = {2.0, 500.0, 2.0};
    ASSERT_TRUE(profile.EncodeData16());
    EXPECT_EQ(profile.profile_data_z, (std::vector<std::int16_t>{100, SInvalidValue16, SInvalidValue16}));
    EXPECT_EQ(profile.profile_data_x, (std::vector<std::int16_t>{200, SInvalidValue16, SInvalidValue16}));
    // Round trip through the codes.
    ASSERT_TRUE(profile.DecodeData32());
    EXPECT_DOUBLE_EQ(profile.profile_data_z32[0], 1.0);
    EXPECT_DOUBLE_EQ(profile.profile_data_x32[0], 2.0);
}

TEST(ProfileData, ClearKeepsSetupAndCopiesAreDeep) {
    ProfileData source;
    source.x_begin = -3.0;
    source.resolution_z = 0.5;
    source.alignment_shift_z = 1.5;
    source.has_intensity = true;
    source.intensity = {1, 2};
    source.profile_data_z = {1, 2};
    source.name = "left";

    ProfileData copy = source;
    copy.Clear();
    EXPECT_FALSE(copy.has_intensity);
    EXPECT_TRUE(copy.profile_data_z.empty());
    EXPECT_DOUBLE_EQ(copy.x_begin, -3.0);
    EXPECT_DOUBLE_EQ(copy.resolution_z, 0.5);
    EXPECT_DOUBLE_EQ(copy.alignment_shift_z, 1.5);
    EXPECT_EQ(copy.name, "left");
    // The source keeps its two elements although the copy was cleared, so the vectors are not
    // shared.
    EXPECT_EQ(source.profile_data_z.size(), 2u);
    EXPECT_EQ(source.intensity.size(), 2u);
}

}  // namespace
}  // namespace Quorvane::scan
