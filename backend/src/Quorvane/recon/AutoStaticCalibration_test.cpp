#include "Quorvane/recon/AutoStaticCalibration.h"

#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

using testing::kRadian;
const std::array<double, 4> kBounds{-10.0, 10.0, -5.0, 15.0};

// z = tan(tilt) x + height on x -10 .. 10 at 0.05 mm.
ProfileData Line(double tiltDegrees, double height, double from = -10.0, double to = 10.0) {
    ProfileData profile;
    for (double x = from; x <= to + 1e-9; x += 0.05) {
        profile.profile_data_x32.push_back(x);
        profile.profile_data_z32.push_back(std::tan(tiltDegrees * kRadian) * x + height);
    }
    return profile;
}

// Tolerance: 1e-6 degrees and 1e-6 mm on exact lines.
TEST(AutoStaticCalibration, LevelsAKnownLine) {
    struct Case {
        double tilt, height;
    };
    for (const Case& c : {Case{0, 10}, Case{5, 3}, Case{-12, -2}}) {
        SCOPED_TRACE(::testing::Message() << "tilt " << c.tilt << " height " << c.height);
        const ProfileData profile = Line(c.tilt, c.height);
        double angle = 0, xShift = 0, zShift = 0;
        ASSERT_TRUE(AutoStaticCalibration::FitLevellingLine(profile, kBounds, angle, xShift, zShift));
        EXPECT_NEAR(angle, -c.tilt, 1e-6);
        // The calibration rotates by the angle and then shifts: the line lands on z = 0, its x = 0 point on x = 0.
        const double ca = std::cos(angle * kRadian), sa = std::sin(angle * kRadian);
        for (std::size_t i = 0; i < profile.profile_data_x32.size(); i += 50) {
            const double x = profile.profile_data_x32[i], z = profile.profile_data_z32[i];
            EXPECT_NEAR(x * sa + z * ca + zShift, 0.0, 1e-6);
        }
        EXPECT_NEAR(-c.height * sa + xShift, 0.0, 1e-6);
    }
}

TEST(AutoStaticCalibration, OnlyPointsInsideTheBoundsCount) {
    ProfileData profile = Line(0, 4);
    for (std::size_t i = 0; i < 100; ++i) {
        profile.profile_data_z32[i] = 50.0;  // above the bounds
    }
    profile.profile_data_z32[150] = InvalidValue;
    double angle = 1, xShift = 1, zShift = 1;
    ASSERT_TRUE(AutoStaticCalibration::FitLevellingLine(profile, kBounds, angle, xShift, zShift));
    EXPECT_NEAR(angle, 0.0, 1e-9);
    EXPECT_NEAR(zShift, -4.0, 1e-9);

    // Five usable points are no surface: no values, not zeros.
    ProfileData five = Line(7, 4, 0.0, 0.2);
    ASSERT_EQ(five.profile_data_x32.size(), 5u);
    angle = 99, zShift = 99;
    EXPECT_FALSE(AutoStaticCalibration::FitLevellingLine(five, kBounds, angle, xShift, zShift));
    EXPECT_EQ(angle, 99.0);
    EXPECT_EQ(zShift, 99.0);
    // A NaN point is left out like one outside the bounds.
    ProfileData withNan = Line(3, 4);
    withNan.profile_data_z32[10] = std::nan("");
    ASSERT_TRUE(AutoStaticCalibration::FitLevellingLine(withNan, kBounds, angle, xShift, zShift));
    EXPECT_NEAR(angle, -3.0, 1e-6);
}

TEST(AutoStaticCalibration, PointsOnOneXGiveNoLine) {
    ProfileData vertical;
    for (int i = 0; i < 20; ++i) {
        vertical.profile_data_x32.push_back(1.0);
        vertical.profile_data_z32.push_back(i * 0.1);
    }
    double angle = 7, xShift = 7, zShift = 7;
    EXPECT_FALSE(AutoStaticCalibration::FitLevellingLine(vertical, kBounds, angle, xShift, zShift));
    EXPECT_EQ(angle, 7.0);
}

// A reconstruction without camera over x -10 .. 10, z -5 .. 15.
std::unique_ptr<ReconstructionImgLightLine> Bare() {
    auto r = std::make_unique<ReconstructionImgLightLine>(0, 0);
    r->measuring_area_ = {-10.0, 10.0, -5.0, 15.0};
    r->factory_measuring_area_ = {{{-10.0, -5.0}, {10.0, -5.0}, {-10.0, 15.0}, {10.0, 15.0}}};
    r->rotated_bounds_ = r->measuring_area_;
    return r;
}

TEST(AutoStaticCalibration, FpgaPointsOfATiltedSurfaceSetTheCalibration) {
    auto r = Bare();
    std::vector<LightPointFPGA> points;
    for (std::uint16_t column = 0; column < 2000; ++column) {
        LightPointFPGA p;
        p.column = column;
        p.row = 100;
        p.x = static_cast<float>(-9.99 + column * 0.01);
        p.z = static_cast<float>(std::tan(4 * kRadian) * p.x + 6.0);
        p.x_code = static_cast<std::int16_t>(std::lround(p.x / r->x_resolution_));
        p.z_code = static_cast<std::int16_t>(std::lround(p.z / r->z_resolution_));
        p.brightness = 100;
        points.push_back(p);
    }
    const std::vector<FpgaLinePointPacket> frames{{1, 1, 0, points}};
    double angle = 0, xShift = 0, zShift = 0;
    ASSERT_TRUE(AutoStaticCalibration::SetAutoStaticCalibration(*r, frames, 2048, 0.05, angle, xShift, zShift));
    EXPECT_NEAR(angle, -4.0, 0.01);
    EXPECT_NEAR(zShift, -6.0 * std::cos(4 * kRadian), 0.01);
    EXPECT_DOUBLE_EQ(r->angle_y_, angle);
    EXPECT_DOUBLE_EQ(r->shift_z_, zShift);

    // Two points are too few: the calibration is cleared, the outputs stay.
    const std::vector<FpgaLinePointPacket> two{{1, 1, 0, {points[0], points[1]}}};
    double kept = 99;
    EXPECT_FALSE(AutoStaticCalibration::SetAutoStaticCalibration(*r, two, 2048, 0.05, kept, kept, kept));
    EXPECT_EQ(kept, 99.0);
    EXPECT_EQ(r->angle_y_, 0.0);
}

// Pixel (column, row) lands on x = 0.01 column - 10, z = 0.01 row through
// every cell of the affine grid.
void UniformGrid(ReconstructionImgLightLine& r) {
    r.affine_columns_ = 2048 / 16 + 1;
    r.affine_rows_ = 2048 / 16 + 1;
    r.affine_grid_.assign(static_cast<std::size_t>(r.affine_columns_ * r.affine_rows_),
                          ReconstructionImgLightLine::AffineCell{0.01f, 0.0f, -10.0f, 0.0f, 0.01f, 0.0f});
}

ImgLightPoint OnSurface(std::uint16_t column, double tiltDegrees, double height, double rowOffset = 0.0) {
    const double x = 0.01 * column - 10.0;
    const double z = std::tan(tiltDegrees * kRadian) * x + height;
    return {static_cast<float>(column), static_cast<float>(z / 0.01 + rowOffset), 100, 3};
}

// The frames are merged column by column: a column takes the first frame
// with a point, and under continuity rather the first from there on within
// 5 rows of the previous column's point, so a reflection in the first frame
// gives way to the surface in the second.
TEST(AutoStaticCalibration, ImageFramesAreMergedByContinuity) {
    auto r = Bare();
    UniformGrid(*r);
    ImgLightPointList first, second;
    for (std::uint16_t column = 0; column < 2000; ++column) {
        const bool reflected = column >= 500 && column < 600;
        if (column % 2 == 0 || reflected) {
            first.push_back(OnSurface(column, 3.0, 4.0, reflected ? 300.0 : 0.0));
        }
        if (column % 2 == 1 || reflected) {
            second.push_back(OnSurface(column, 3.0, 4.0));
        }
    }
    const std::vector<ImgLinePointPacket> frames{{1, 1, 0, first}, {2, 2, 0, second}};
    double angle = 0, xShift = 0, zShift = 0;
    ASSERT_TRUE(AutoStaticCalibration::SetAutoStaticCalibration(*r, frames, 2048, 0.05, angle, xShift, zShift));
    // The rows are whole pixels of 0.01 mm: the fit is good to about that.
    EXPECT_NEAR(angle, -3.0, 0.02);
    EXPECT_NEAR(zShift, -4.0 * std::cos(3.0 * kRadian), 0.02);
    EXPECT_DOUBLE_EQ(r->angle_y_, angle);

    // Two points in all are too few: the calibration is cleared, the outputs stay.
    const std::vector<ImgLinePointPacket> two{{1, 1, 0, {first[0]}}, {2, 2, 0, {second[0]}}};
    double kept = 99;
    EXPECT_FALSE(AutoStaticCalibration::SetAutoStaticCalibration(*r, two, 2048, 0.05, kept, kept, kept));
    EXPECT_EQ(kept, 99.0);
    EXPECT_EQ(r->angle_y_, 0.0);
}

}  // namespace
}  // namespace Quorvane::scan
