#pragma once

// What the circle tool tests share: an arc of a known circle on a profile.

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/records/LightPoint.h"

#include <cmath>
#include <memory>

namespace Quorvane::tools::testing {

inline constexpr double kArcX = 15.0;
inline constexpr double kArcZ = -2.0;
inline constexpr double kArcR = 5.0;

// The upper half of a circle about (15, -2) of radius 5, X 0 .. 30 at the
// pitch, missing points off the arc; `spike` lifts the points of X 18 .. 19.
inline std::shared_ptr<scan::ProfileData> CircleArc(double pitch = 0.05, double spike = 0.0) {
    const auto count = static_cast<std::size_t>(std::lround(30.0 / pitch)) + 1;
    return std::make_shared<scan::ProfileData>(UniformProfile(0.0, pitch, count, [spike](double x) {
        const double d = x - kArcX;
        if (std::fabs(d) > kArcR * 0.999) {
            return scan::InvalidValue;
        }
        return kArcZ + std::sqrt(kArcR * kArcR - d * d) + (x >= 18.0 && x <= 19.0 ? spike : 0.0);
    }));
}

}  // namespace Quorvane::tools::testing
