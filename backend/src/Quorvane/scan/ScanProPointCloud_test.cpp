/*
 * Checks preparation of the scattered and grid forms, then the 16-bit encoding and its way back to
 * doubles. RangeCloud supplies a prepared scattered cloud whose x offset of -30 differs from its x
 * centre of 0, so a conversion that uses the wrong origin is off by 30. Tests that need coarser or
 * zero pitches overwrite the public fields after preparation, since preparing again would derive
 * them anew.
 */
#include "Quorvane/scan/ScanProPointCloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

// Uses EXPECT because ASSERT works only in functions returning void. The ranges span 60, 120 and
// 60, which over 60000 steps gives pitches 0.001, 0.002 and 0.001, with 4 x 3 = 12 slots.
ScanProPointCloud RangeCloud(bool intensity = false) {
    ScanProPointCloud cloud;
    EXPECT_TRUE(cloud.InitialSet16Type(-30.0, 30.0, 4, -60.0, 60.0, 3, -10.0, 50.0, intensity, 0.0, 0.0, 0.0,
                                       -30.0, 0.0, -10.0));
    return cloud;
}

TEST(ProCloudPreparation, TheRangeFormDerivesPitchesFromTheCountLimits) {
    const ScanProPointCloud cloud = RangeCloud(true);
    EXPECT_FALSE(cloud.is_grid_);
    EXPECT_DOUBLE_EQ(cloud.x_pitch_, 0.001);
    EXPECT_DOUBLE_EQ(cloud.y_pitch_, 0.002);
    EXPECT_DOUBLE_EQ(cloud.z_pitch_, 0.001);
    ASSERT_EQ(cloud.points16_.size(), 12u);
    // Fresh slots must read as empty, not as index 0, which would decode to a real position.
    EXPECT_EQ(cloud.points16_[5].z_, SInvalidValue16);
    EXPECT_EQ(cloud.intensity_, std::vector<std::uint8_t>(12, 0));

    ScanProPointCloud tiny;
    ASSERT_TRUE(
        tiny.InitialSet16Type2(0.0, 1.0, 1, 0.0, 0.0, 1, 5.0, 5.0, false, 0, 0, 0, 0, 0, 0, 0.25, 0.5));
    // 1 / 60000 is about 0.0000167, so the minimum takes over. The z range is empty, giving 0 and
    // then the z minimum, equal to 1/5120.
    EXPECT_DOUBLE_EQ(tiny.x_pitch_, 0.0001);  // at least the smallest pitch
    EXPECT_DOUBLE_EQ(tiny.z_pitch_, 1.0 / 5120);
    EXPECT_DOUBLE_EQ(tiny.nominal_y_pitch_, 0.5);
}

TEST(ProCloudPreparation, CountsBeyondTheLimitsOrNegativeLeaveTheCloudEmpty) {
    // Starts with 12 slots, so the first refusal also shows that the old ones are dropped.
    ScanProPointCloud cloud = RangeCloud();
    // One above the limit of 60000 on either axis, and a negative count. The negative one must be
    // caught before it is widened to an unsigned size, where it would become enormous.
    for (const auto& [x, y] : {std::pair{60001, 1}, std::pair{1, 60001}, std::pair{-1, 2}}) {
        EXPECT_FALSE(cloud.InitialSet16Type(0.0, 1.0, x, 0.0, 1.0, y, 0, 1, false, 0, 0, 0, 0, 0, 0));
        EXPECT_TRUE(cloud.points16_.empty());
        EXPECT_EQ(cloud.x_count_, 0);
        // The integers in second and fourth place select the grid overload; the call above has
        // them third and sixth.
        EXPECT_FALSE(cloud.InitialSet16Type(0.0, x, 0.0, y, 0.0, 1.0, 0.1, 0.1, false, 0, 0, 0, 0, 0, 0));
        EXPECT_TRUE(cloud.heights16_.empty());
    }
}

TEST(ProCloudPreparation, TheGridFormSizesHeightsOrRotatedPoints) {
    ScanProPointCloud cloud;
    // x_max_ is -5 + 4 * 0.5 = -3 and y_max_ is 2 + 3 * 0.25 = 2.75.
    ASSERT_TRUE(
        cloud.InitialSet16Type(-5.0, 4, 2.0, 3, -10.0, 50.0, 0.5, 0.25, true, 0, 0, 0, -5.0, 0.0, 20.0));
    EXPECT_TRUE(cloud.is_grid_);
    EXPECT_DOUBLE_EQ(cloud.x_max_, -3.0);
    EXPECT_DOUBLE_EQ(cloud.y_max_, 2.75);
    EXPECT_DOUBLE_EQ(cloud.z_pitch_, 0.001);  // 60000 / 60 = 1000 per mm
    EXPECT_EQ(cloud.heights16_, std::vector<std::int16_t>(12, SInvalidValue16));
    EXPECT_EQ(cloud.intensity_.size(), 12u);

    // Same object, now with a z rotation. The heights and intensities of the first preparation
    // must be gone, and none are allocated although intensity is requested.
    ASSERT_TRUE(cloud.InitialSet16Type(-5.0, 4, 2.0, 3, 0.0, 1.0, 0.5, 0.25, true, 0, 0, 0.5, 0, 0, 0));
    EXPECT_EQ(cloud.points64_.size(), 12u);
    EXPECT_TRUE(cloud.heights16_.empty());
    EXPECT_TRUE(cloud.intensity_.empty());
    EXPECT_DOUBLE_EQ(cloud.z_pitch_, 1.0 / 5120);  // q = 60000 is above 5120
}

TEST(ProCloudEncoding, HeightsEncodeWithinTheSixteenBitRange) {
    ScanProPointCloud cloud;
    cloud.z_pitch_ = 0.01;
    cloud.offset_z_ = 3.0;
    struct Case {
        double units;  // (z - offset_z_) / z_pitch_
        std::int16_t code;
    };
    // 31999.5 would truncate to 31999 but is refused because the limit applies before truncation.
    // 12.7 and -12.7 give 12 and -12: the fraction is dropped toward zero, not rounded down.
    const Case cases[] = {{31999.5, SInvalidValue16},  {31999.0, 31999}, {-31999.0, -31999},
                          {-32000.0, SInvalidValue16}, {12.7, 12},       {-12.7, -12}};
    for (const Case& c : cases) {
        EXPECT_EQ(cloud.Trans2Point16(3.0 + c.units * 0.01), c.code) << c.units;
    }
    EXPECT_EQ(cloud.Trans2Point16(std::numeric_limits<double>::quiet_NaN()), SInvalidValue16);
}

TEST(ProCloudEncoding, PointsEncodeFromTheXOffsetAndTheYCentre) {
    const ScanProPointCloud cloud = RangeCloud();  // x from -30 at 0.001, y centre 0 at 0.002
    struct Case {
        const char* what;
        double x, y, z;
        bool accepted;
        std::int16_t ix, iy, iz;
    };
    // For the first case y is 0.0101 / 0.002 = 5.05, stored as 5, and z is 10.0005 / 0.001 =
    // 10000.5, stored as 10000. The refused cases give a y quotient of -5, a z quotient of -500
    // and an x quotient of 33000.
    const Case cases[] = {
        {"inside", -29.9995, 0.0101, 0.0005, true, 0, 5, 10000},
        {"below the y centre", -29.0, -0.01, 0.0, false, 0, 0, 0},
        {"below offset_z_", -29.0, 0.0, -10.5, false, 0, 0, 0},
        {"x index beyond 16 bits", 3.0, 0.0, 0.0, false, 0, 0, 0},  // 33000 fits the count limit only
        {"largest x index", -30.0 + 31.999, 0.0, 0.0, true, 31998, 0, 10000},
    };
    for (const Case& c : cases) {
        const ScanPoint16Type p = cloud.Trans2Point16(c.x, c.y, c.z);
        if (!c.accepted) {
            EXPECT_EQ(p.x_, SInvalidValue16) << c.what;
            EXPECT_EQ(p.z_, SInvalidValue16) << c.what;
            continue;
        }
        // Subtracting the offset can leave x just under a whole step, and truncation then drops
        // one index, so one step either way is accepted.
        EXPECT_NEAR(p.x_, c.ix, 1) << c.what;
        EXPECT_EQ(p.y_, c.iy) << c.what;
        EXPECT_EQ(p.z_, c.iz) << c.what;
    }
}

TEST(ProCloudEncoding, ScatteredPointsRoundTripWithinOneStep) {
    ScanProPointCloud cloud = RangeCloud();
    // At 0.01 the x index reaches 319.99 from the centre, so 400 (index 40000) cannot be held,
    // while the first two points fit on all axes.
    cloud.x_pitch_ = 0.01;
    cloud.y_pitch_ = 0.02;
    cloud.z_pitch_ = 0.005;
    cloud.points64_ = {{1.234, -5.678, 7.89}, {-29.5, 59.0, -9.9}, {}, {0.0, 0.0, 1e9}, {400.0, 0.0, 0.0}};
    ASSERT_TRUE(cloud.TransToPoint16());
    EXPECT_TRUE(cloud.x_centred_);
    ASSERT_EQ(cloud.points16_.size(), 5u);
    for (std::size_t empty : {2u, 3u, 4u}) {  // no value, no height, x index beyond 16 bits
        EXPECT_EQ(cloud.points16_[empty].x_, SInvalidValue16) << empty;
    }
    // Copied because the next call overwrites points64_.
    const std::vector<ScanPoint> original = cloud.points64_;
    ASSERT_TRUE(cloud.TransToPoints64());
    for (std::size_t i = 0; i < 2; ++i) {
        // Truncation loses less than one step: 1.234 becomes index 123 and returns as 1.23.
        // Decoding from offset_x_ instead would give -28.77.
        EXPECT_NEAR(cloud.points64_[i].x_, original[i].x_, cloud.x_pitch_) << i;
        EXPECT_NEAR(cloud.points64_[i].y_, original[i].y_, cloud.y_pitch_) << i;
        EXPECT_NEAR(cloud.points64_[i].z_, original[i].z_, cloud.z_pitch_) << i;
    }
    EXPECT_EQ(cloud.points64_[2].z_, InvalidValue);
    EXPECT_EQ(cloud.points16_.size(), 5u);  // kept
}

TEST(ProCloudEncoding, UncentredPointsDecodeFromTheXOffset) {
    ScanProPointCloud cloud = RangeCloud();
    // Written directly, without TransToPoint16, so x_centred_ is still false and x decodes from
    // -30 to -29.9. y counts from its centre in either case, so index -50 gives -0.1.
    cloud.points16_[0] = {100, -50, 2000};
    ASSERT_TRUE(cloud.TransToPoints64());
    EXPECT_DOUBLE_EQ(cloud.points64_[0].x_, -30.0 + 100 * 0.001);
    EXPECT_DOUBLE_EQ(cloud.points64_[0].y_, -50 * 0.002);
    EXPECT_DOUBLE_EQ(cloud.points64_[0].z_, -10.0 + 2000 * 0.001);
    EXPECT_EQ(cloud.points64_[1].z_, InvalidValue);
}

TEST(ProCloudEncoding, GridConversionsAndTheirRefusals) {
    ScanProPointCloud grid;
    ASSERT_TRUE(grid.InitialSet16Type(0.0, 2, 0.0, 1, 0.0, 60.0, 1.0, 1.0, false, 0, 0, 0, 0, 0, 5.0));
    // Points are present, so the refusal comes from is_grid_ and not from an empty list.
    grid.points64_ = {{1, 1, 1}};
    EXPECT_FALSE(grid.TransToPoint16());
    EXPECT_TRUE(grid.x_centred_);  // set before the refusal
    grid.heights16_ = {100, 32000};
    ASSERT_TRUE(grid.TransToPoints64());
    // The z range of 60 gives pitch 0.001, so code 100 is 5.1. Code 32000 must become 1e9 and not
    // 5 + 32 = 37.
    EXPECT_EQ(grid.heights64_, (std::vector<double>{5.0 + 100 * 0.001, InvalidValue}));
    EXPECT_TRUE(grid.heights16_.empty());
    // The first call emptied heights16_, so nothing is left to convert.
    EXPECT_FALSE(grid.TransToPoints64());

    ScanProPointCloud scattered = RangeCloud();
    scattered.points64_ = {{0, 0, 0}};
    scattered.z_pitch_ = 0.0;
    EXPECT_FALSE(scattered.TransToPoint16());
    // Only the height step refuses; a zero x pitch leaves each point empty.
    scattered.z_pitch_ = 0.5;
    scattered.x_pitch_ = 0.0;
    // The first point divides 1 by a zero pitch and the infinite index is refused; the second is
    // caught by its 1e9 marker before any division. The call still returns true, so success does
    // not mean that a point was stored.
    scattered.points64_ = {{1.0, 0.0, 0.0}, {InvalidValue, 0.0, 0.0}};
    ASSERT_TRUE(scattered.TransToPoint16());
    ASSERT_EQ(scattered.points16_.size(), 2u);
    EXPECT_EQ(scattered.points16_[0].x_, SInvalidValue16);
    EXPECT_EQ(scattered.points16_[1].z_, SInvalidValue16);
    scattered.points16_.clear();
    EXPECT_FALSE(scattered.TransToPoints64());
}

}  // namespace
}  // namespace Quorvane::scan
