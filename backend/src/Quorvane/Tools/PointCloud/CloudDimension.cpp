/*
 * Locates two points of one cloud, each with its own region switch, region and mode, and turns the
 * pair into signed offsets, distances and a midpoint. Every search uses a fresh CloudPosition, so
 * nothing carries over from point 1 to point 2.
 */
#include "Quorvane/Tools/PointCloud/CloudDimension.h"

#include <cmath>

namespace Quorvane::tools {

std::int32_t CloudDimension::getPosition1(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                          CloudPosition::CloudPositionResult& position) const {
    return CloudPosition().getPosition(mesh, {input.useRegion1, input.region1, input.mode1}, position);
}

std::int32_t CloudDimension::getPosition2(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                          CloudPosition::CloudPositionResult& position) const {
    return CloudPosition().getPosition(mesh, {input.useRegion2, input.region2, input.mode2}, position);
}

std::int32_t CloudDimension::getDimension(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                          CloudDimensionResult& result) const {
    CloudPosition::CloudPositionResult p1, p2;
    const std::int32_t found1 = getPosition1(mesh, input, p1);
    const std::int32_t found2 = getPosition2(mesh, input, p2);
    if (found1 == 0 || found2 == 0) {
        return 0;
    }
    // Offsets run from point 1 to point 2, so swapping the inputs flips their signs but leaves
    // both distances alone. For p1 (1, 1, 0) and p2 (4, 5, 12) they are 3, 4 and 12, planeDistance
    // is 5 and distance is 13.
    result.width = p2.x - p1.x;
    result.length = p2.y - p1.y;
    result.height = p2.z - p1.z;
    result.planeDistance = std::sqrt(result.width * result.width + result.length * result.length);
    result.distance = std::sqrt(result.width * result.width + result.length * result.length +
                                result.height * result.height);
    result.centre = {(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, (p1.z + p2.z) / 2.0};
    result.position1 = {p1.x, p1.y, p1.z};
    result.position2 = {p2.x, p2.y, p2.z};
    return 1;
}

}  // namespace Quorvane::tools
