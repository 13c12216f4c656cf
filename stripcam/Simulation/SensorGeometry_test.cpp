/*
 * Checks that the mapping between laser plane and pixels holds in both directions, that a layout's
 * measuring area fits its image, and that the text form reads back to the same geometry. Unusable
 * input has to give an empty result. The tests share no state: each builds its own geometry, and
 * literals such as x from -40 to 40 or z_max 90 repeat the default Layout, so they must change
 * along with it.
 */
#include "stripcam/Simulation/SensorGeometry.h"

#include <gtest/gtest.h>

namespace Quorvane::geometry {
namespace {

SensorGeometry DefaultGeometry() {
    const std::optional<SensorGeometry> geometry = SensorGeometry::FromLayout({});
    EXPECT_TRUE(geometry.has_value());
    // If the layout is refused, the invalid default geometry stands in; its ToPixel returns empty,
    // so the callers' assertions fail too.
    return geometry.value_or(SensorGeometry());
}

TEST(SensorGeometry, LayoutFitsTheMeasuringAreaIntoTheImage) {
    const SensorGeometry::Layout layout;
    const SensorGeometry geometry = DefaultGeometry();
    const auto& area = layout.area;
    for (double x : {area.x_min, area.x_max}) {
        for (double z : {area.z_min, area.z_max}) {
            const std::optional<Pixel> pixel = geometry.ToPixel({x, z});
            ASSERT_TRUE(pixel);
            // The slack is for rounding, because the fit is tight: width limits the default focal
            // length, so the corners at z = 90 land on columns 24 and 2024.
            EXPECT_GE(pixel->u, layout.margin - 1e-6);
            EXPECT_LE(pixel->u, layout.image_width - layout.margin + 1e-6);
            EXPECT_GE(pixel->v, layout.margin - 1e-6);
            EXPECT_LE(pixel->v, layout.image_height - layout.margin + 1e-6);
        }
    }
    // Higher points appear higher in the image, points to the right further right.
    EXPECT_LT(geometry.ToPixel({0, 50})->v, geometry.ToPixel({0, 0})->v);
    EXPECT_LT(geometry.ToPixel({-10, 0})->u, geometry.ToPixel({10, 0})->u);
}

TEST(SensorGeometry, PixelsAndPlanePointsMapBackAndForth) {
    SensorGeometry::Layout usable;
    // Here height limits the focal length instead of width: 998 - 2 * 24 leaves 950 rows for the
    // area.
    usable.usable_height = 998;
    SensorGeometry distorted = DefaultGeometry();
    {
        SensorGeometry::CameraModel model = distorted.GetCameraModel();
        // Non-zero coefficients send ToPixel through the iteration in Distort, which otherwise
        // returns at once. If it did not settle, the round trip would miss the tolerance.
        model.k1 = 0.05;
        model.k2 = -0.02;
        distorted = SensorGeometry(distorted.GetPose(), model, distorted.GetMeasuringArea());
    }
    for (const SensorGeometry& geometry :
         {DefaultGeometry(), *SensorGeometry::FromLayout(usable), distorted}) {
        for (double x = -40; x <= 40; x += 8) {
            for (double z = -10; z <= 90; z += 10) {
                const std::optional<Pixel> pixel = geometry.ToPixel({x, z});
                ASSERT_TRUE(pixel);
                const std::optional<PlanePoint> back = geometry.ToPlane(*pixel);
                ASSERT_TRUE(back);
                EXPECT_NEAR(back->x, x, 1e-6);
                EXPECT_NEAR(back->z, z, 1e-6);
            }
        }
    }
    // The lowest height gives the largest row, here about 998 - 24 = 974.
    EXPECT_LT(SensorGeometry::FromLayout(usable)->ToPixel({0, -10})->v, 998.0);
}

TEST(SensorGeometry, TheCameraLooksAlongItsThirdAxis) {
    // A point straight ahead of the camera appears at the principal point.
    const SensorGeometry geometry = DefaultGeometry();
    const Matrix3 r = RotationFromAngles(geometry.GetPose().angles);
    const Vector3& t = geometry.CameraPosition();
    // With the default layout this is 110 / 0.5 = 220 mm, the standoff.
    const double distance = -t[1] / r[5];  // reach y = 0 along the third column
    const std::optional<Pixel> pixel = geometry.ToPixel({t[0] + distance * r[2], t[2] + distance * r[8]});
    ASSERT_TRUE(pixel);
    EXPECT_NEAR(pixel->u, geometry.GetCameraModel().h[6], 1e-6);
    EXPECT_NEAR(pixel->v, geometry.GetCameraModel().h[7], 1e-6);
}

TEST(SensorGeometry, ExparamTextHasThreeLinesAndReadsBack) {
    const SensorGeometry geometry = DefaultGeometry();
    const std::string text = geometry.ExparamText();
    std::istringstream lines(text);
    std::vector<size_t> counts;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream numbers(line);
        size_t count = 0;
        for (double value; numbers >> value;) {
            ++count;
        }
        counts.push_back(count);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{7, 10, 8}));
    const std::optional<SensorGeometry> back = SensorGeometry::FromExparamText(text);
    ASSERT_TRUE(back);
    const Pixel a = *geometry.ToPixel({12.5, 33.0});
    const Pixel b = *back->ToPixel({12.5, 33.0});
    // The text keeps 12 significant digits, so pixels agree closely but not bit for bit.
    EXPECT_NEAR(a.u, b.u, 1e-6);
    EXPECT_NEAR(a.v, b.v, 1e-6);
    EXPECT_EQ(back->GetMeasuringArea().z_max, 90.0);
}

TEST(SensorGeometry, RefusesTextAndLayoutsItCannotUse) {
    EXPECT_FALSE(SensorGeometry::FromExparamText(""));
    EXPECT_FALSE(SensorGeometry::FromExparamText("1 2 3 4 5 6\n1 2 3\n1 2 3 4 5 6 7 8\n"));
    // Every line has enough numbers, but the zero homography makes the matrix singular.
    EXPECT_FALSE(SensorGeometry::FromExparamText("0 -110 230 -150 0 0\n0 0 0 0 0 0 0 0\n0 0 1 0 0 1 1 1\n"));
    SensorGeometry::Layout flat;
    flat.area.z_max = flat.area.z_min;
    EXPECT_FALSE(SensorGeometry::FromLayout(flat));
    SensorGeometry::Layout sideways;
    // The angle must lie strictly between 0 and 90 degrees.
    sideways.triangulation = 90;
    EXPECT_FALSE(SensorGeometry::FromLayout(sideways));
}

}  // namespace
}  // namespace Quorvane::geometry
