/*
 * Builds synthetic bar profiles of known tilt and height and checks that the calibration returns
 * the rotation and shift that lay a bar on z = 0. Bar() makes the profiles; the tests hand them to
 * compute, which fills a tuple of angle, x and z per sensor, and to the two line fits, which
 * report failure through their return value.
 */
#include "Quorvane/recon/CalPlaneParam.h"

#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

using testing::kRadian;

// A bar z = tan(tilt) x + height seen by one sensor, in codes of 0.001 mm,
// with the profile's range x -10 .. 10, z -20 .. 20.
std::shared_ptr<ProfileData> Bar(double tiltDegrees, double height, int points = 401) {
    auto profile = std::make_shared<ProfileData>();
    profile->resolution_x = 0.001;
    profile->resolution_z = 0.001;
    profile->x_begin = -10.0, profile->x_end = 10.0, profile->z_bottom = -20.0, profile->z_top = 20.0;
    // 401 points at a step of 0.05 end at x = 10; a smaller count shortens the bar at its right
    // end.
    for (int i = 0; i < points; ++i) {
        const double x = -10.0 + i * 0.05;
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(std::tan(tiltDegrees * kRadian) * x + height);
    }
    profile->EncodeData16();
    profile->profile_data_x32.clear();  // only the codes travel
    profile->profile_data_z32.clear();
    return profile;
}

// Tolerance 0.01 degrees and 0.01 mm: the codes are 1 um.
TEST(CalPlaneParam, LevelsEachSensorsBar) {
    CalPlaneParam::Input input{{"level", {1, 0, 0, Bar(0, 0)}},
                               {"diagonal", {1, 0, 1, Bar(45, 10)}},
                               {"tilted", {1, 1, 0, Bar(-8, 3.5)}}};
    CalPlaneParam::Output output{{"tilted", {9, 9, 9}}};  // an earlier result stays
    CalPlaneParam::compute(input, output);
    ASSERT_EQ(output.size(), 3u);
    const auto [a0, x0, z0] = output.at("level");
    EXPECT_NEAR(a0, 0.0, 0.01);
    EXPECT_NEAR(x0, 0.0, 0.01);
    EXPECT_NEAR(z0, 0.0, 0.01);
    // The bar passes through (0, 10). Turned by -45 degrees that point goes to (7.07, 7.07), so a
    // shift of -7.07 in both x and z puts it on the origin.
    const auto [a1, x1, z1] = output.at("diagonal");
    EXPECT_NEAR(a1, -45.0, 0.01);
    EXPECT_NEAR(x1, -10 * std::sin(45 * kRadian), 0.01);
    EXPECT_NEAR(z1, -10 * std::cos(45 * kRadian), 0.01);
    EXPECT_EQ(output.at("tilted"), (std::tuple<double, double, double>{9, 9, 9}));
}

TEST(CalPlaneParam, SixUsablePointsAreNeeded) {
    double k = 0, m = 0;
    EXPECT_FALSE(CalPlaneParam::fitline16(Bar(3, 1, 5), k, m));
    EXPECT_TRUE(CalPlaneParam::fitline16(Bar(3, 1, 6), k, m));
    EXPECT_NEAR(k, std::tan(3 * kRadian), 5e-3);  // six points over 0.25 mm at 1 um codes

    auto outside = Bar(0, 1, 200);
    // The limit is lowered after encoding, so the codes still stand for z = 1. With 200 points the
    // count cannot cause the refusal.
    outside->z_top = 0.5;  // every point lies above the range
    EXPECT_FALSE(CalPlaneParam::fitline16(outside, k, m));
    CalPlaneParam::Output output;
    CalPlaneParam::compute({{"s", {0, 0, 0, outside}}}, output);
    // A failed fit still leaves an entry for the sensor, with all three values zero.
    EXPECT_EQ(output.at("s"), (std::tuple<double, double, double>{0, 0, 0}));
    EXPECT_FALSE(CalPlaneParam::fitline16(nullptr, k, m));
}

TEST(CalPlaneParam, PointsOnOneXGiveNoLine) {
    auto vertical = std::make_shared<ProfileData>();
    vertical->x_begin = -1, vertical->x_end = 1, vertical->z_bottom = -1, vertical->z_top = 1;
    // Ten heights share x = 0.5: the spread in x is zero, so no finite slope exists.
    for (int i = 0; i < 10; ++i) {
        vertical->profile_data_x32.push_back(0.5);
        vertical->profile_data_z32.push_back(i * 0.1);
    }
    double k = 0, m = 0;
    EXPECT_FALSE(CalPlaneParam::fitline2(vertical, k, m));
}

}  // namespace
}  // namespace Quorvane::scan
