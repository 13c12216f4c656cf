#pragma once

// Sphere through the valid points of a gridded cloud by linear least
// squares: centre, radius and root-mean-square radial deviation.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <tuple>
#include <vector>

namespace Quorvane::tools {

class SphereFit {
public:
    struct InputParm {
        bool useRegion = false;
        scan::RegionInform region;
    };
    struct SphereFitResult {
        double centerX = 0.0;
        double centerY = 0.0;
        double centerZ = 0.0;
        double radius = 0.0;  // 0 when no sphere could be fitted
        double deviation = 0.0;
    };
    using Points = std::vector<std::tuple<double, double, double>>;

    // 4 x 4 system on raw sums.
    static void getSphere(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                          SphereFitResult& result);
    // 3 x 3 system on centred means; radius as the rms distance.
    static void getSphere1(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                           SphereFitResult& result);
    static void GetResult(unsigned int count, const Points& points, SphereFitResult& result);
};

}  // namespace Quorvane::tools
