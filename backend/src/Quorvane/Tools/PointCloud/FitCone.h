#pragma once

// Circular cone in a gridded cloud by algebraic quadric fits: apex and full
// opening angle.

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <tuple>
#include <utility>

namespace Quorvane::tools {

class FitCone {
public:
    // Use flag; x, y, z (corner), width, length, height, angle (unused).
    using Region = std::pair<bool, std::tuple<double, double, double, double, double, double, double>>;
    using Apex = std::tuple<double, double, double>;

    // True when a cone was recognised; apex is written once the quadric is
    // found singular, angle (degrees, full opening) only on success.
    static bool fitCone(const scan::ScanPointCloudMesh& mesh, const Region& region, Apex& apex,
                        double& angle);
};

}  // namespace Quorvane::tools
