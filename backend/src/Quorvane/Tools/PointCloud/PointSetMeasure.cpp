/*
 * Turns a region and a height grid into the numbers of a plane measurement. SelectPoint picks a
 * point, MeasuringWindow uses Cells to find the grid cells around it, and RowAverages smooths the
 * heights of those cells row by row. Separately, FitSums collects points one at a time and
 * FitPlane solves them for a plane, so points can be taken out and the plane solved again without
 * another pass over the rest. Failures come back as -1, an empty range or false, and callers have
 * to test for them before using a result.
 */
#include "Quorvane/Tools/PointCloud/PointSetMeasure.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

// Heights above this are the empty marker of float heights.
constexpr double kLargestHeight = 999999999.0;
// Directions of the fit whose spread is at most this are not solved for.
constexpr double kSmallestEigenvalue = 1e-5;
constexpr double kMicrometresPerMillimetre = 1000.0;

// Rounded half away from zero to whole micrometres.
double Micrometres(double millimetres) {
    return std::round(millimetres * kMicrometresPerMillimetre);
}

}  // namespace

// The first point added fixes the origin for good, even if that point is later taken out. Taking a
// point out needs the same coordinates as adding it, since the sums hold no list of points.
void PointSetMeasure::FitSums::Add(double pointX, double pointY, double pointZ, double weight) {
    if (!has_origin) {
        origin_x = pointX;
        origin_y = pointY;
        origin_z = pointZ;
        has_origin = true;
    }
    const double px = pointX - origin_x;
    const double py = pointY - origin_y;
    const double pz = pointZ - origin_z;
    n += weight;
    x += weight * px;
    y += weight * py;
    z += weight * pz;
    xx += weight * px * px;
    yy += weight * py * py;
    xy += weight * px * py;
    xz += weight * px * pz;
    yz += weight * py * pz;
}

std::int32_t PointSetMeasure::SelectPoint(const std::vector<Point>& points, const Box& box, bool testZ) {
    const float centreX = static_cast<float>(box.x + 0.5 * box.width);
    const float centreY = static_cast<float>(box.y + 0.5 * box.length);
    // No point inside the box is farther from the centre than half its diagonal, which is never
    // more than half of width plus length. For a 10 x 10 box the search starts at 10 while a
    // corner is 7.07 away, so the first inside point is taken.
    float best = static_cast<float>(0.5 * (box.width + box.length));
    std::int32_t chosen = -1;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double px = points[index][0];
        const double py = points[index][1];
        const double pv = points[index][2];
        const bool insideXY = box.x < px && px < box.x + box.width && box.y < py && py < box.y + box.length;
        const bool insideZ = !testZ || (box.z < pv && pv < box.z + box.height);
        if (!insideXY || !insideZ) {
            continue;
        }
        const float dx = centreX - points[index][0];
        const float dy = centreY - points[index][1];
        const float distance = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the earlier of two equally near points.
        if (distance < best) {
            best = distance;
            chosen = static_cast<std::int32_t>(index);
        }
    }
    return chosen;
}

// The first cell is rounded up and the end rounded down, so cells outside the edges stay out. With
// origin 0 and pitch 0.1, the window 4.05 to 6.05 gives 40.5 and 60.5, hence [41, 60).
PointSetMeasure::CellRange PointSetMeasure::Cells(double low, double high, double origin, double pitch,
                                                  std::int32_t count, bool thousandths) {
    CellRange range;
    if (count <= 0 || !IsUsableGridPitch(pitch) || !std::isfinite(low) || !std::isfinite(high) ||
        !std::isfinite(origin)) {
        return range;
    }
    double first = 0.0;
    double end = 0.0;
    if (thousandths) {
        // Only the edges are rounded: a pitch of 0.0125 stays 12.5 um.
        const double pitchMicrometres = pitch * kMicrometresPerMillimetre;
        // Whole micrometres keep tiny errors in an edge from moving it by a cell: 4.0004 becomes
        // 4000, and 4000 / 100 is cell 40, where the unrounded 40.004 would be rounded up to 41.
        first = std::ceil((Micrometres(low) - Micrometres(origin)) / pitchMicrometres);
        end = std::floor((Micrometres(high) - Micrometres(origin)) / pitchMicrometres);
    } else {
        first = std::ceil((low - origin) / pitch);
        end = std::floor((high - origin) / pitch);
    }
    // Clamped in double before the conversion, so far-away windows never
    // overflow the integer.
    const double lastCell = static_cast<double>(count - 1);
    // The end is held to count - 1, so the last cell of the grid is never part of a range. With 5
    // cells, a window reaching cells -10 to 10 becomes [0, 4).
    range.first = static_cast<std::int32_t>(std::clamp(first, 0.0, lastCell + 1.0));
    range.end = static_cast<std::int32_t>(std::clamp(end, -1.0, lastCell));
    // Windows wholly beside the grid become {0, 0}. A window that falls between two cells can
    // still leave first above end, which Size and Empty treat as empty.
    if (range.first >= count || range.end < 0) {
        range = CellRange{};
    }
    return range;
}

PointSetMeasure::Window PointSetMeasure::MeasuringWindow(const scan::ScanPointCloudMesh& mesh, double px,
                                                         double py, double size, bool thousandths) {
    const double half = 0.5 * size;
    Window window;
    window.columns = Cells(px - half, px + half, mesh.x_origin_, mesh.x_pitch_, mesh.width_, thousandths);
    window.rows = Cells(py - half, py + half, mesh.y_origin_, mesh.y_pitch_, mesh.height_, false);
    return window;
}

// Heights are stored row by row, and the size check keeps the index inside them. A NaN height
// fails the last comparison and counts as missing. z is overwritten even when the cell holds the
// empty marker, so only the return value tells whether it can be used.
bool PointSetMeasure::HeightAt(const scan::ScanPointCloudMesh& mesh, std::int32_t column, std::int32_t row,
                               double& z) {
    if (column < 0 || row < 0 || column >= mesh.width_ || row >= mesh.height_ ||
        mesh.heights_.size() != mesh.CellCount()) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(mesh.width_) +
                              static_cast<std::size_t>(column);
    z = mesh.heights_[index];
    return z <= kLargestHeight;
}

PointSetMeasure::RowAverages::RowAverages(const scan::ScanPointCloudMesh& mesh, const Window& window,
                                          std::int32_t filter, double zFrom, double zTo) {
    const std::int32_t columns = window.columns.Size();
    const std::int32_t rows = window.rows.Size();
    // A wider filter than the window adds nothing but empty entries.
    filter_ = std::clamp(filter, 0, columns);
    // Each row has filter_ + 1 leading zeros, one running sum per column and filter_ copies of the
    // total. Four columns 2 3 4 5 with filter 1 are stored as 0 0 2 5 9 14 14, so Average needs no
    // special case at the window's ends.
    length_ = columns + 2 * filter_ + 1;
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(length_);
    sums_.assign(cells, 0.0);
    counts_.assign(cells, 0);
    for (std::int32_t row = 0; row < rows; ++row) {
        double* sums = sums_.data() + static_cast<std::size_t>(row) * length_;
        std::int32_t* counts = counts_.data() + static_cast<std::size_t>(row) * length_;
        double sum = 0.0;
        std::int32_t count = 0;
        for (std::int32_t column = 0; column < columns; ++column) {
            double z = 0.0;
            if (HeightAt(mesh, window.columns.first + column, window.rows.first + row, z) && zFrom < z &&
                z < zTo) {
                sum += z;
                ++count;
            }
            // Written for skipped cells too: they repeat the previous sum and count and so add
            // nothing to a difference.
            sums[filter_ + 1 + column] = sum;
            counts[filter_ + 1 + column] = count;
        }
        for (std::int32_t entry = filter_ + 1 + columns; entry < length_; ++entry) {
            sums[entry] = sum;
            counts[entry] = count;
        }
    }
}

// The two entries lie 2 * filter_ + 1 apart. In the row 0 0 2 5 9 14 14, column 0 takes 5 - 0 over
// 2 heights and gives 2.5. A negative column wraps in the unsigned index but is refused before
// anything is read. mean stays untouched when the result is false.
bool PointSetMeasure::RowAverages::Average(std::int32_t column, std::int32_t row, double& mean) const {
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(length_);
    const std::size_t low = base + static_cast<std::size_t>(column);
    const std::size_t high = low + static_cast<std::size_t>(2 * filter_ + 1);
    if (column < 0 || row < 0 || high >= base + static_cast<std::size_t>(length_) || high >= sums_.size()) {
        return false;
    }
    const std::int32_t count = counts_[high] - counts_[low];
    if (count <= 0) {
        return false;
    }
    mean = (sums_[high] - sums_[low]) / count;
    return true;
}

// The margin is truncated: 20 cells with a region of 0.5 and a point of 2.0 give 20 * 0.5 * 0.75 =
// 7.5, so 7 cells go at each end and 6 remain.
std::int32_t PointSetMeasure::InnerMargin(std::int32_t cells, float regionSize, float pointSize) {
    const float shrink = regionSize < pointSize ? 1.0F - regionSize / pointSize : 0.0F;
    return static_cast<std::int32_t>(cells * 0.5 * shrink);
}

// Centring removes the offset from the unknowns and leaves a symmetric 2 x 2 system for the
// slopes. It is solved along its eigenvectors, and the offset then follows from the means.
bool PointSetMeasure::FitPlane(const FitSums& sums, FittedPlane& plane) {
    if (sums.n < 3.0) {
        return false;
    }
    const double meanX = sums.x / sums.n;
    const double meanY = sums.y / sums.n;
    const double meanZ = sums.z / sums.n;
    // Centred sums keep the fit exact far from the origin.
    Eigen::Matrix2d spread;
    spread(0, 0) = sums.xx - sums.n * meanX * meanX;
    spread(1, 1) = sums.yy - sums.n * meanY * meanY;
    spread(0, 1) = sums.xy - sums.n * meanX * meanY;
    spread(1, 0) = spread(0, 1);
    Eigen::Vector2d coupling(sums.xz - sums.n * meanX * meanZ, sums.yz - sums.n * meanY * meanZ);
    if (!spread.allFinite() || !coupling.allFinite()) {
        return false;
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver(spread);
    const Eigen::Vector2d& eigenvalues = solver.eigenvalues();
    const Eigen::Matrix2d& eigenvectors = solver.eigenvectors();
    // Pseudo-inverse: a direction without spread is not solved for.
    Eigen::Vector2d projected = eigenvectors.transpose() * coupling;
    // Points along x at one y have no spread in y. Dividing by that near-zero eigenvalue would
    // give a huge slope from rounding noise, so the slope there is set to 0.
    for (Eigen::Index k = 0; k < 2; ++k) {
        projected(k) = eigenvalues(k) > kSmallestEigenvalue ? projected(k) / eigenvalues(k) : 0.0;
    }
    const Eigen::Vector2d slopes = eigenvectors * projected;
    plane.a = slopes(0);
    plane.b = slopes(1);
    // Back from the sums' origin to the cloud's coordinates.
    plane.c = sums.origin_z + meanZ - plane.a * (sums.origin_x + meanX) - plane.b * (sums.origin_y + meanY);
    return std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c);
}

}  // namespace Quorvane::tools
