/*
 * Checks LegacyMinAreaRect on sampled outlines of a 20 x 30 rectangle at tilts just around the
 * point where width and height swap. TurnedOutline makes the input, and EarlierCorners works out
 * from centre, size and angle alone where the corners must lie. Size and angle are compared with
 * fixed numbers, then rect.points() with that formula, so a changed corner order shows up even
 * when the rectangle itself is right.
 */
#include "Quorvane/Tools/profile/algorithms/LegacyRotatedRect.h"

#include <gtest/gtest.h>
#include <opencv2/core/types.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr double kLegacyPi = 3.14159265358979323846;

// The outline of a width x height rectangle around (cx, cy), turned by degrees.
std::vector<cv::Point2f> TurnedOutline(double cx, double cy, double width, double height, double degrees) {
    std::vector<cv::Point2f> points;
    const double c = std::cos(degrees * kLegacyPi / 180.0);
    const double s = std::sin(degrees * kLegacyPi / 180.0);
    // t takes both 0 and 1, so each corner comes up twice, as the end of one edge and the start of
    // the next.
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double edge[4][2] = {{-width / 2 + t * width, -height / 2},
                                   {width / 2, -height / 2 + t * height},
                                   {width / 2 - t * width, height / 2},
                                   {-width / 2, height / 2 - t * height}};
        for (const auto& p : edge) {
            points.emplace_back(static_cast<float>(cx + c * p[0] - s * p[1]),
                                static_cast<float>(cy + s * p[0] + c * p[1]));
        }
    }
    return points;
}

// Corners of a rectangle as the earlier convention's points() formula gives them.
std::array<cv::Point2f, 4> EarlierCorners(const cv::Point2f& c, const cv::Size2f& size, float angle) {
    // At -90 degrees a is -0.5 and b is 0: centre (5, 2) and size 30 x 20 give pt[0] = (15, 17)
    // and pt[1] = (-5, 17); the other two mirror these through the centre.
    const double a = std::sin(angle * kLegacyPi / 180.0) * 0.5;
    const double b = std::cos(angle * kLegacyPi / 180.0) * 0.5;
    std::array<cv::Point2f, 4> pt;
    pt[0] = {static_cast<float>(c.x - a * size.height - b * size.width),
             static_cast<float>(c.y + b * size.height - a * size.width)};
    pt[1] = {static_cast<float>(c.x + a * size.height - b * size.width),
             static_cast<float>(c.y - b * size.height - a * size.width)};
    pt[2] = {2 * c.x - pt[0].x, 2 * c.y - pt[0].y};
    pt[3] = {2 * c.x - pt[1].x, 2 * c.y - pt[1].y};
    return pt;
}

TEST(LegacyRotatedRectTest, UprightAndTiltedRectanglesTakeTheEarlierConvention) {
    struct Case {
        double tilt;
        float width;
        float height;
        float angle;
    };
    // At tilt 1 the side of 20 lies at 1 degree, outside [-90, 0), so the side of 30, at 91 or
    // equally -89, becomes the width. Tilt 0 likewise goes to -90, while -1 is already in range.
    for (const Case& c : {Case{0.0, 30.0F, 20.0F, -90.0F}, Case{-1.0, 20.0F, 30.0F, -1.0F},
                          Case{1.0, 30.0F, 20.0F, -89.0F}}) {
        SCOPED_TRACE(c.tilt);
        const auto points = TurnedOutline(5.0, 2.0, 20.0, 30.0, c.tilt);
        const cv::RotatedRect rect = LegacyMinAreaRect(points);
        EXPECT_NEAR(rect.size.width, c.width, 1e-3);
        EXPECT_NEAR(rect.size.height, c.height, 1e-3);
        EXPECT_NEAR(rect.angle, c.angle, 1e-3);
        cv::Point2f corners[4];
        rect.points(corners);
        const auto expected = EarlierCorners(rect.center, rect.size, rect.angle);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(corners[k].x, expected[k].x, 1e-3) << k;
            EXPECT_NEAR(corners[k].y, expected[k].y, 1e-3) << k;
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
