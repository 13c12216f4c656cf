/*
 * Measures a cloud by visiting its cells and summing. getVolume makes one pass through a
 * CloudDomain, gathering the totals common to all locations and those the chosen location needs,
 * then turns them into thickness, position, area and volume. Area is the number of points times
 * the cell size, and volume is the cell size times the sum of absolute heights, so parts below 0
 * add to the volume instead of cancelling it. The result is written only once everything has been
 * found, so a return of 0 leaves the caller's result untouched.
 */
#include "Quorvane/Tools/PointCloud/CloudVolume.h"

#include "Quorvane/Tools/PointCloud/CloudDomain.h"
#include "Quorvane/Tools/PointCloud/CloudHeight.h"

#include <cmath>

namespace Quorvane::tools {

void CloudVolume::GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                               std::int32_t& first, std::int32_t& last) {
    CloudHeight::GetRectIndex(origin, pitch, count, low, high, first, last);
}

std::int32_t CloudVolume::getVolume(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudVolumeResult& result) const {
    const CloudDomain domain(mesh, input.useRegion, input.region, RunWindow::kThousandths);
    std::size_t n = 0;
    double sumAbs = 0.0, sumZ = 0.0, sumColumn = 0.0, sumRow = 0.0, sumWx = 0.0, sumWy = 0.0;
    // The start value lies far on the losing side, so the first ordinary height replaces it. The
    // comparison below is strict, so among equal extremes the first one visited gives the
    // position.
    double extreme = input.location == kMinZ ? 1e9 : -1e9;
    std::int32_t extremeColumn = 0, extremeRow = 0;
    CodeMedian median(mesh);
    const bool visited =
        domain.ForEach([&](std::int32_t column, std::int32_t row, double x, double y, double z) {
            ++n;
            const double w = std::abs(z);
            sumAbs += w;
            switch (input.location) {
                case kMaxZ:
                case kMinZ:
                    if (input.location == kMaxZ ? z > extreme : z < extreme) {
                        extreme = z, extremeColumn = column, extremeRow = row;
                    }
                    break;
                case kAverage:
                    sumZ += z;
                    // The average needs the index sums as well as the height sum, so it runs on
                    // into the next case.
                    [[fallthrough]];
                case kAreaCentre:
                    sumColumn += column, sumRow += row;
                    break;
                case kMedian:
                    median.Add(column, row);
                    break;
                case kVolumeCentroid:
                    // Each point weighs as much as its distance from height 0, above or below.
                    sumWx += w * x, sumWy += w * y;
                    break;
                default:
                    break;
            }
        });
    // Also keeps the divisions by count below away from zero.
    if (!visited || n == 0) {
        return 0;
    }
    const auto count = static_cast<double>(n);
    double thickness = 0.0, x = 0.0, y = 0.0;
    switch (input.location) {
        case kMaxZ:
        case kMinZ:
            thickness = extreme;
            x = mesh.x_origin_ + extremeColumn * mesh.x_pitch_;
            y = mesh.y_origin_ + extremeRow * mesh.y_pitch_;
            break;
        case kAverage:
        case kAreaCentre:
            // The mean index is turned into a position: columns 2, 3 and 7 average 4, which with
            // origin 10 and pitch 0.5 gives x = 12.
            x = mesh.x_origin_ + sumColumn / count * mesh.x_pitch_;
            y = mesh.y_origin_ + sumRow / count * mesh.y_pitch_;
            thickness = sumZ / count;
            // The height sum is not gathered for this location, so the thickness is read from the
            // mesh at the centre. The centre of a ring lies in its hole, and if the mesh gives no
            // height there the whole measurement returns 0.
            if (input.location == kAreaCentre && !mesh.GetPoint(x, y, thickness)) {
                return 0;
            }
            break;
        case kMedian: {
            std::int32_t column = 0, row = 0;
            if (!median.Get(column, row, thickness)) {
                return 0;
            }
            mesh.GetPoint(column, row, x, y);
            // The median's values are rounded to single precision; the other locations keep theirs
            // in double.
            x = static_cast<float>(x), y = static_cast<float>(y), thickness = static_cast<float>(thickness);
            break;
        }
        case kVolumeCentroid:
            // Heights all at 0 weigh nothing: there is no centroid.
            if (!(sumAbs > 0.0)) {
                return 0;
            }
            x = sumWx / sumAbs, y = sumWy / sumAbs;
            if (!mesh.GetPoint(x, y, thickness)) {
                return 0;
            }
            break;
        default:
            return 0;
    }
    const double cell = mesh.x_pitch_ * mesh.y_pitch_;
    double cells = count, heights = sumAbs;
    if (input.useEdge) {
        // Half of the edge points are added as cells of mean absolute height. With 100 points, a
        // sum of 200 and 10 edge points, cells becomes 105 and heights 200 + 5 * 200 / 100 = 210.
        const double half = 0.5 * static_cast<double>(input.edgePoints);
        cells = count + half;
        heights = sumAbs + half * sumAbs / count;
    }
    result.thickness = thickness;
    result.x = x, result.y = y;
    result.area = cell * cells;
    result.volume = cell * heights;
    // Square millimetres, cubic millimetres and millimetres need the factors 0.01, 0.001 and 0.1.
    // The position x and y is not converted.
    if (input.unit == 2) {
        result.area = cell * 0.01 * cells;
        result.volume = cell * 0.001 * heights;
        result.thickness = thickness * 0.1;
    }
    return 1;
}

bool CloudVolume::get2DXY(const scan::ScanPointCloudMesh& mesh, const InputParm& input, double& x,
                          double& y) const {
    // The region is applied here whatever useRegion says.
    const CloudDomain domain(mesh, true, input.region, RunWindow::kThousandths);
    std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!domain.Usable() || !domain.Window(c0, c1, r0, r1)) {
        return false;
    }
    double sx = 0.0, sy = 0.0, px = 0.0, py = 0.0, z = 0.0;
    std::size_t n = 0;
    for (std::int32_t column = c0; column <= c1; ++column) {
        for (std::int32_t row = r0; row <= r1; ++row) {
            if (mesh.GetPoint(column, row, px, py, z) && std::isfinite(z)) {
                sx += px, sy += py, ++n;
            }
        }
    }
    if (n == 0) {
        return false;
    }
    x = (x + sx) / static_cast<double>(n);
    y = (y + sy) / static_cast<double>(n);
    return true;
}

}  // namespace Quorvane::tools
