#pragma once

// Synthetic profiles for the profile algorithm tests and benchmarks.

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Quorvane::tools::testing {

// A uniform profile of count points at begin + i * pitch with Z = height(X).
template <class Height>
scan::ProfileData UniformProfile(double begin, double pitch, std::size_t count, Height&& height) {
    scan::ProfileData profile;
    profile.uniform_sampling = true;
    profile.resolution = pitch;
    profile.x_begin = begin;
    profile.x_end = begin + static_cast<double>(count) * pitch;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = begin + static_cast<double>(i) * pitch;
        profile.profile_data_x32.push_back(x);
        profile.profile_data_z32.push_back(height(x));
    }
    profile.y_values.assign(count, 0.0);
    return profile;
}

// A profile of the given points, not on a grid.
inline scan::ProfileData PointProfile(const std::vector<double>& xs, const std::vector<double>& zs) {
    scan::ProfileData profile;
    profile.profile_data_x32 = xs;
    profile.profile_data_z32 = zs;
    return profile;
}

inline std::vector<std::shared_ptr<scan::ProfileData>> ListOf(const scan::ProfileData& profile) {
    return {std::make_shared<scan::ProfileData>(profile)};
}

// Deterministic noise in [-amplitude, amplitude] (no global random state).
class Jitter {
public:
    explicit Jitter(unsigned seed) : state_(seed == 0 ? 1u : seed) {}
    double Next(double amplitude) {
        state_ = state_ * 1664525u + 1013904223u;
        return amplitude * (static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0);
    }

private:
    unsigned state_;
};

}  // namespace Quorvane::tools::testing
