// Absolute heights on the image road of the simulated head: a flat face
// drawn by the head's renderer and found again by the line-centre search
// must come back at the height it was drawn at, not half a row away.

#include "Quorvane/Tools/job_tests/SimulatedHeadProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>

namespace Quorvane::testing {
namespace {

// A row of this head is about 0.14 mm; the search's integer window sums
// leave a few hundredths of a row.
constexpr double kFlatFaceTolerance = 0.03;      // mm, any one point
constexpr double kFlatFaceMeanTolerance = 0.01;  // mm, over the face

struct FlatFaceReading {
    double mean = 0;
    double worst = 0;
    std::size_t points = 0;
};

// Mean and largest deviation from the face z = height(x) of the valid
// points whose X lies in [xFrom, xTo].
FlatFaceReading ReadFlatFace(const scan::ProfileData& profile, const std::function<double(double)>& height,
                             double xFrom, double xTo) {
    FlatFaceReading reading;
    double sum = 0;
    for (std::size_t i = 0; i < profile.profile_data_z32.size() && i < profile.profile_data_x32.size(); ++i) {
        const double x = profile.profile_data_x32[i], z = profile.profile_data_z32[i];
        if (z >= 1e9 || x >= 1e9 || x < xFrom || x > xTo) {
            continue;
        }
        const double deviation = z - height(x);
        sum += deviation;
        reading.worst = std::fmax(reading.worst, std::fabs(deviation));
        ++reading.points;
    }
    reading.mean = reading.points > 0 ? sum / static_cast<double>(reading.points) : NAN;
    return reading;
}

TEST(SimulatedHeadHeights, FlatFacesReadAtTheirHeightAcrossTheRange) {
    SimulatedHeadProfiles head{simulation::SimScene{}};
    const auto& area = head.Geometry().GetMeasuringArea();
    // Level faces put the line on one image row; the sloped ones sweep it
    // over every fraction of a row. Heights stay below 50 mm, where this
    // head's 16-bit Z codes end.
    struct Face {
        double height;
        double slope;
    };
    for (const Face face : {Face{-5.0, 0.0}, Face{10.0, 0.0}, Face{25.0, 0.0}, Face{45.0, 0.0},
                            Face{20.0, 0.05}, Face{35.0, -0.1}}) {
        SCOPED_TRACE(::testing::Message() << "face at " << face.height << " mm, slope " << face.slope);
        const std::function<double(double)> surface = [face](double x) {
            return face.height + face.slope * x;
        };
        const auto profile = head.OfSurface(surface);
        ASSERT_NE(profile, nullptr);
        const FlatFaceReading reading = ReadFlatFace(*profile, surface, area.x_min, area.x_max);
        EXPECT_GT(reading.points, 500u);
        EXPECT_NEAR(reading.mean, 0.0, kFlatFaceMeanTolerance);
        EXPECT_LT(reading.worst, kFlatFaceTolerance);
    }
}

TEST(SimulatedHeadHeights, APlateOfTheSceneReadsAtItsHeight) {
    // The default scene's first plate: X -35 .. -5, 10 mm high, on the belt
    // from 40 to 120 mm; the frame's line noise averages out over its top.
    SimulatedHeadProfiles head{simulation::SimScene::Default()};
    const auto profile = head.AtBelt(80.0, 7);
    ASSERT_NE(profile, nullptr);
    const FlatFaceReading reading = ReadFlatFace(
        *profile, [](double) { return 10.0; }, -33.0, -7.0);
    EXPECT_GT(reading.points, 100u);
    EXPECT_NEAR(reading.mean, 0.0, kFlatFaceMeanTolerance);
}

}  // namespace
}  // namespace Quorvane::testing
