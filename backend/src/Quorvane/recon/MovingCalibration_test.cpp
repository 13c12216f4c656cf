#include "Quorvane/recon/MovingCalibration.h"

#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

using testing::kRadian;

// A sensor whose line is yawed by yaw against the travel and tilted by tilt,
// sitting zShift above the base, looks at a disc of the given radius and
// height centred at (centreX, centreY) on the base; the part travels speed
// times the nominal distance per profile.
struct Scene {
    double yaw = 0.0;   // degrees
    double tilt = 0.0;  // degrees
    double zShift = 3.0;
    double radius = 5.0;
    double height = 2.0;
    double centreX = 1.5;
    double centreY = 8.0;
    double speed = 1.0;

    // The profile at nominal travel t: 801 points across -20 .. 20 mm.
    ProfileData Profile(double t) const {
        ProfileData profile;
        for (int i = 0; i <= 800; ++i) {
            const double x = -20.0 + i * 0.05;
            const double worldX = x * std::cos(yaw * kRadian);
            const double worldY = speed * t + x * std::sin(yaw * kRadian);
            const bool onDisc = std::hypot(worldX - centreX, worldY - centreY) <= radius;
            const MovingCalibration::Point measured =
                MovingCalibration::rotate(MovingCalibration::Point{x, onDisc ? height : 0.0}, tilt * kRadian);
            profile.profile_data_x32.push_back(measured[0]);
            profile.profile_data_z32.push_back(measured[1] + zShift);
        }
        return profile;
    }
};

InputPara RaisedTarget(const Scene& scene, bool speedFactor) {
    InputPara input;
    input.target_type = 0;
    input.target_radius = scene.radius;
    input.target_height = scene.height;
    input.y_spacing = 0.05;
    input.speed_factor_on = speedFactor;
    return input;
}

// Feeds profiles until the calibration finishes.
std::pair<bool, bool> RunUntilFinished(MovingCalibration& calibration, const Scene& scene) {
    for (int row = 0; row < 2000; ++row) {
        ProfileData profile = scene.Profile(row * 0.05);
        const auto [finished, success] = calibration.HandleSingleProfile(profile, row * 0.05);
        if (finished) {
            return {finished, success};
        }
    }
    return {false, false};
}

TEST(MovingCalibration, RecoversAKnownPose) {
    struct Case {
        double yaw, tilt, speed;
    };
    // Stated tolerance: 0.1 degree for the angles, 1 % for the speed factor,
    // 0.05 mm for the translations (the profile has 0.05 mm points and the
    // travel 0.05 mm steps).
    for (const Case& c : {Case{0, 0, 1.0}, Case{3, 2, 1.0}, Case{-4, -1.5, 1.5}}) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << " tilt " << c.tilt << " speed " << c.speed);
        Scene scene;
        scene.yaw = c.yaw, scene.tilt = c.tilt, scene.speed = c.speed;
        MovingCalibration calibration(RaisedTarget(scene, true));
        ASSERT_EQ(RunUntilFinished(calibration, scene), (std::pair<bool, bool>{true, true}));
        const auto result = calibration.ComputeZAngle();
        ASSERT_TRUE(result.has_value());
        const auto [speed, zAngle, zTranslation, yAngle, xTranslation] = *result;
        EXPECT_NEAR(speed, c.speed, 0.01 * c.speed);
        EXPECT_NEAR(zAngle, c.yaw, 0.1);
        EXPECT_NEAR(yAngle, -c.tilt, 0.1);
        // The base lies zShift above the sensor's zero before the tilt.
        EXPECT_NEAR(zTranslation, -scene.zShift * std::cos(c.tilt * kRadian), 0.05);
        const double levelledShift = scene.zShift * std::sin(c.tilt * kRadian);
        EXPECT_NEAR(xTranslation, -(scene.centreX / std::cos(c.yaw * kRadian) + levelledShift), 0.05);
    }
}

TEST(MovingCalibration, DegreesOfFreedomOtherThanTwoReportNoZAngle) {
    Scene scene;
    scene.yaw = 3;
    InputPara input = RaisedTarget(scene, false);
    input.degrees_of_freedom = 1;
    MovingCalibration calibration(input);
    ASSERT_EQ(RunUntilFinished(calibration, scene), (std::pair<bool, bool>{true, true}));
    const auto result = calibration.ComputeZAngle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::get<0>(*result), 1.0);
    EXPECT_EQ(std::get<1>(*result), 0.0);
}

TEST(MovingCalibration, ShapesThatAreNoEllipseReportFailure) {
    MovingCalibration tooFew;
    EXPECT_FALSE(tooFew.ComputeZAngle().has_value());

    // Edges on two straight lines: a degenerate conic, not an ellipse.
    InputPara input;
    input.target_height = 1.0;
    input.target_radius = 1.0;
    input.y_spacing = 0.1;
    MovingCalibration lines(input);
    ProfileData base;
    for (int i = 0; i < 400; ++i) {
        base.profile_data_x32.push_back(-10 + i * 0.05);
        base.profile_data_z32.push_back(0.0);
    }
    ProfileData first = base;
    ASSERT_EQ(lines.HandleSingleProfile(first, 0.0), (std::pair<bool, bool>{false, true}));
    for (int row = 1; row <= 5; ++row) {
        ProfileData profile = base;
        for (int i = 100; i < 300; ++i) {
            profile.profile_data_z32[i] = 1.0;
        }
        lines.HandleSingleProfile(profile, row * 0.1);
    }
    ProfileData gone = base;
    EXPECT_EQ(lines.HandleSingleProfile(gone, 0.6), (std::pair<bool, bool>{true, false}));  // too few edges
    EXPECT_FALSE(lines.ComputeZAngle().has_value());
}

TEST(MovingCalibration, RunEndsAfterSixRadiiWithoutTheTarget) {
    Scene scene;
    scene.centreY = 500.0;  // never reached
    MovingCalibration calibration(RaisedTarget(scene, false));
    EXPECT_EQ(RunUntilFinished(calibration, scene), (std::pair<bool, bool>{true, false}));
    EXPECT_EQ(calibration.MaxNumofFrame(), 600);
}

TEST(MovingCalibration, GeometryHelpers) {
    EXPECT_EQ(MovingCalibration::linebytwopoint({1, 2}, {3, 2}), (MovingCalibration::LineABC{0, 1, -2}));
    EXPECT_EQ(MovingCalibration::linebytwopoint({1, 2}, {1, 5}), (MovingCalibration::LineABC{1, 0, -1}));
    const auto [k, m] = MovingCalibration::linefit({{0, 1}, {1, 3}, {2, 5}});
    EXPECT_DOUBLE_EQ(k, 2.0);
    EXPECT_DOUBLE_EQ(m, 1.0);
    EXPECT_TRUE(std::isnan(MovingCalibration::linefit({}).first));
    const auto [index, distance] = MovingCalibration::findkink({{0, 0}, {1, 0}, {2, 3}, {3, 0}, {4, 0}});
    EXPECT_EQ(index, 2u);
    EXPECT_DOUBLE_EQ(distance, 3.0);
    std::vector<std::size_t> nodes;
    MovingCalibration::findnodelist({{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 2}}, nodes, 0);
    EXPECT_FALSE(nodes.empty());
}

}  // namespace
}  // namespace Quorvane::scan
