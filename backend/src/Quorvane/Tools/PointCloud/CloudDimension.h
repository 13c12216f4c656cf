#pragma once

// Distances between two characteristic points of one cloud, each found in
// its own region by a position mode.

#include "Quorvane/Tools/PointCloud/CloudPosition.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>

namespace Quorvane::tools {

class CloudDimension {
public:
    struct InputParm {
        bool useRegion1 = false;
        bool useRegion2 = false;
        scan::RegionInform region1;
        scan::RegionInform region2;
        std::uint32_t mode1 = CloudPosition::kMaxZ;
        std::uint32_t mode2 = CloudPosition::kMaxZ;
    };

    struct Point {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    struct CloudDimensionResult {
        double width = 0.0;   // x2 - x1
        double length = 0.0;  // y2 - y1
        double height = 0.0;  // z2 - z1
        double distance = 0.0;
        double planeDistance = 0.0;
        Point centre;
        Point position1;
        Point position2;
    };

    // Nonzero when both positions were found; the result is written only then.
    std::int32_t getDimension(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                              CloudDimensionResult& result) const;
    std::int32_t getPosition1(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                              CloudPosition::CloudPositionResult& position) const;
    std::int32_t getPosition2(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                              CloudPosition::CloudPositionResult& position) const;
};

}  // namespace Quorvane::tools
