#pragma once

// One characteristic point of a cloud, in the whole grid or in a region:
// the extreme point in x, y or z, the average, the median or the
// height-weighted centroid.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>

namespace Quorvane::tools {

class CloudPosition {
public:
    enum Mode : std::uint32_t {
        kMaxX = 0,
        kMinX = 1,
        kMaxY = 2,
        kMinY = 3,
        kMaxZ = 4,
        kMinZ = 5,
        kAverage = 6,
        kMedian = 7,
        kCentroid = 8,
    };

    struct InputParm {
        bool useRegion = false;
        scan::RegionInform region;
        std::uint32_t mode = kMaxZ;
    };

    struct CloudPositionResult {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    // Nonzero when a position was found; an unknown mode gives 0.
    std::int32_t getPosition(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                             CloudPositionResult& result) const;
    std::int32_t getMaxX(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getMinX(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getMaxY(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getMinY(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getMaxZ(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getMinZ(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                         CloudPositionResult& result) const;
    std::int32_t getAverage(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                            CloudPositionResult& result) const;
    // Median column, row and height through counting histograms of the
    // 16-bit heights; the height decodes its code as the grid does.
    std::int32_t getMedian(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                           CloudPositionResult& result) const;
    std::int32_t getCentroid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                             CloudPositionResult& result) const;
};

// Index window [first, last] of [low, high] on the raw coordinates, held to
// 0 .. count - 1.
void GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                  std::int32_t& first, std::int32_t& last);

}  // namespace Quorvane::tools
