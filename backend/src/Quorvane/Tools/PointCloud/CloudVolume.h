#pragma once

// Area covered by a cloud's valid points, the volume between them and
// height 0, and a thickness with its position at a chosen location, over the
// whole grid or a region; optionally half of the region's boundary cells
// are added.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>

namespace Quorvane::tools {

class CloudVolume {
public:
    enum Location : std::uint32_t {
        kMaxZ = 0,
        kMinZ = 1,
        kAverage = 2,
        kMedian = 3,
        kAreaCentre = 4,
        kVolumeCentroid = 5,
    };

    struct InputParm {
        bool useRegion = false;
        scan::RegionInform region;
        std::uint32_t location = kMaxZ;
        std::uint32_t unit = 1;  // 1 mm, 2 cm
        std::int32_t edgePoints = 0;
        bool useEdge = false;
    };

    struct CloudVolumeResult {
        double thickness = 0.0;
        double area = 0.0;
        double volume = 0.0;
        double x = 0.0;
        double y = 0.0;
    };

    // 1 when a point counted and the location's thickness was found, else 0.
    std::int32_t getVolume(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                           CloudVolumeResult& result) const;
    // The thousandths window (the same as the cell heights').
    static void GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                             std::int32_t& first, std::int32_t& last);
    // Adds the mean x and y of the valid points of the region's upright
    // window (no height band) to the outputs; false when there is none.
    bool get2DXY(const scan::ScanPointCloudMesh& mesh, const InputParm& input, double& x, double& y) const;
};

}  // namespace Quorvane::tools
