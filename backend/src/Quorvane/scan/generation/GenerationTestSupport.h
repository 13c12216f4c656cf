#pragma once

#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace Quorvane::testing {

// Polls until the condition holds; false after a generous 30 seconds.
template <class Predicate>
bool EventuallyTrue(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Hands the module the geometry of a source's uniform profiles: the columns
// follow from the profile's first X and spacing (half a column short of its
// end keeps the rounding on its point count), the heights span zMin to zMax.
inline void TakeProfileGeometry(PointCloudGenModule& module, const std::string& key,
                                const scan::ProfileData& profile, double zMin, double zMax) {
    const auto points = static_cast<std::int32_t>(profile.profile_data_z.size());
    module.measurement_area_table_[key] = {profile.x_begin, zMin, profile.x_begin + (points - 0.5) * profile.resolution,
                                           0.0,             0.0,  zMax,
                                           0.0,             0.0};
    module.image_size_table_[key] = {points, 1};
    module.x_spacing_ = profile.resolution;
}

}  // namespace Quorvane::testing
