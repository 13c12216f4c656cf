/*
 * Finds a cylinder in a height grid in two steps that the caller chains. fitPlanes takes the
 * normals of many small planes, finds the direction most nearly perpendicular to them all, which
 * is the axis, and writes the rotation that turns it onto Y. fitCylinder then drops the coordinate
 * along the axis and fits a circle to the other two. When fitPlanes returns 2 the rotation is left
 * unwritten, and the overload without a rotation is the one to call. Both steps choose their cells
 * through the same Cells, so a region means the same to each.
 */
#include "Quorvane/Tools/PointCloud/FitCylinder.h"

#include "Quorvane/Tools/PointCloud/GridWindow.h"
#include "Quorvane/core/ParallelBlocks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane::tools {

namespace {

constexpr float kEmpty = 1e9F;

// The cells a fit takes: a region's range without its last column and row
// (endColumn, endRow exclusive) and its z band, or the whole grid.
struct Cells {
    GridWindow window;
    int endColumn = 0;
    int endRow = 0;
    bool banded = false;
    double zLow = 0.0;
    double zHigh = 0.0;
    // The band is open at both ends, so a height equal to zLow or zHigh does not count.
    bool Takes(float h) const { return h != kEmpty && (!banded || (zLow < h && h < zHigh)); }
};

// The window keeps inclusive last indices while the end values are exclusive. A grid 121 wide
// gives lastColumn 120 and endColumn 121, so all columns are read; a region over columns 20 .. 100
// gives 100 for both, so 20 .. 99 are read.
Cells CellsOf(const scan::ScanPointCloudMesh& mesh, const FitCylinder::Region& region) {
    Cells cells;
    if (!region.first) {
        cells.window = {0, mesh.width_ - 1, 0, mesh.height_ - 1};
        cells.endColumn = mesh.width_;
        cells.endRow = mesh.height_;
        return cells;
    }
    const auto& [x, y, z, width, length, height, angle] = region.second;
    (void)angle;
    cells.window = WindowOf(mesh, x, x + width, y, y + length);
    cells.endColumn = cells.window.lastColumn;
    cells.endRow = cells.window.lastRow;
    cells.banded = true;
    cells.zLow = z;
    cells.zHigh = z + height;
    return cells;
}

// Rows are stored one after another. The indices are not checked, so callers must keep them inside
// the grid; widening before the product keeps it from overflowing int.
float Height(const scan::ScanPointCloudMesh& mesh, int column, int row) {
    return mesh.heights_[static_cast<std::size_t>(row) * static_cast<std::size_t>(mesh.width_) +
                         static_cast<std::size_t>(column)];
}

// Smallest-eigenvalue eigenvector of a symmetric 3 x 3 matrix: the last row
// of the eigenvectors, which come by falling eigenvalue.
cv::Vec3d SmallestDirection(const cv::Matx33d& m) {
    cv::Matx31d values;
    cv::Matx33d vectors;
    cv::eigen(m, values, vectors);
    return {vectors(2, 0), vectors(2, 1), vectors(2, 2)};
}

// Least squares fit of p² + q² + d p + ee q + f = 0, which is linear in d, ee and f and so needs
// no iteration. With a null r, p and q are x and z. The circle is written only on success.
bool CircleFit(const scan::ScanPointCloudMesh& mesh, const FitCylinder::Region& region, const cv::Matx33d* r,
               FitCylinder::Circle& circle) {
    if (!GridHeightsUsable(mesh)) {
        return false;
    }
    const Cells cells = CellsOf(mesh, region);
    // Scales the sums by the size of the grid to keep them moderate. It cancels out of the centre
    // and the radius, as W carries the same factor.
    const double w = 1.0 / (static_cast<double>(mesh.width_) * static_cast<double>(mesh.height_));
    double sp = 0, sq = 0, spp = 0, sqq = 0, spq = 0, sppp = 0, sqqq = 0, sppq = 0, spqq = 0;
    std::int64_t n = 0;
    for (int row = cells.window.firstRow; row < cells.endRow; ++row) {
        for (int column = cells.window.firstColumn; column < cells.endColumn; ++column) {
            const float h = Height(mesh, column, row);
            if (!cells.Takes(h)) {
                continue;
            }
            const double x = mesh.x_origin_ + column * mesh.x_pitch_;
            const double y = mesh.y_origin_ + row * mesh.y_pitch_;
            const double z = h;
            double p = x;
            double q = z;
            if (r != nullptr) {
                // Rows 0 and 2 give the rotated x and z. Row 1 would give the position along the
                // axis, which the circle does not need. The centre found is therefore in rotated
                // coordinates, not those of the mesh.
                p = (*r)(0, 0) * x + (*r)(0, 1) * y + (*r)(0, 2) * z;
                q = (*r)(2, 0) * x + (*r)(2, 1) * y + (*r)(2, 2) * z;
            }
            ++n;
            sp += w * p;
            sq += w * q;
            spp += w * p * p;
            sqq += w * q * q;
            spq += w * p * q;
            sppp += w * p * p * p;
            sqqq += w * q * q * q;
            sppq += w * p * p * q;
            spqq += w * p * q * q;
        }
    }
    // A circle needs three points off one line.
    if (n < 3) {
        return false;
    }
    const double W = w * static_cast<double>(n);
    // Spreads of p and q about their mean, each multiplied by W squared; pp and pq below are
    // likewise those of p and q against p² + q².
    const double cpp = W * spp - sp * sp;
    const double cqq = W * sqq - sq * sq;
    const double cpq = W * spq - sp * sq;
    const double a = cpp + cqq;
    const double b = std::sqrt((cpp - cqq) * (cpp - cqq) + 4.0 * cpq * cpq);
    // (a - b) / (a + b) is the smaller eigenvalue of the 2 x 2 spread over the larger one, near 0
    // for points on a line. The negated test also refuses NaN, which 0 / 0 gives when all points
    // coincide.
    if (!((a - b) / (a + b) >= 0.001)) {
        return false;
    }
    const double e = spp + sqq;
    const double pp = W * (sppp + spqq) - sp * e;
    const double pq = W * (sqqq + sppq) - sq * e;
    // Solves the two equations left after f is eliminated. For centre (20, -4) and radius 12, d =
    // -40, ee = 8 and f = 272, so the radius is sqrt(1600 + 64 - 1088) / 2 = 24 / 2 = 12.
    const double d = (cpq * pq - cqq * pp) / (cpp * cqq - cpq * cpq);
    const double ee = (cpp * pq - cpq * pp) / (cpq * cpq - cpp * cqq);
    const double radius = std::sqrt(d * d + ee * ee + 4.0 * (sq * ee + sp * d + e) / W) / 2.0;
    if (!std::isfinite(radius) || !std::isfinite(d) || !std::isfinite(ee)) {
        return false;
    }
    circle = {{-d / 2.0, -ee / 2.0}, radius};
    return true;
}

// The normal of the plane through the window of half-size h about a cell:
// false for an empty centre or too few cells. The offset sums start from the
// full window's and lose each cell that does not count.
bool LocalPlaneNormal(const scan::ScanPointCloudMesh& mesh, const Cells& cells, int column, int row, int h,
                      int minimum, double fullXX, double fullYY, cv::Vec3d& normal) {
    if (Height(mesh, column, row) == kEmpty) {
        return false;
    }
    double n = 0, sz = 0, szz = 0, szx = 0, szy = 0;
    // Over a full window dx, dy and dx * dy each sum to zero by symmetry, so only the squares need
    // a start value. With h = 1 and pitch 1, fullXX is 6; losing the cell at dx = 1, dy = 0 leaves
    // sx = -1 and sxx = 5.
    double sx = 0, sy = 0, sxx = fullXX, syy = fullYY, sxy = 0;
    for (int k = -h; k <= h; ++k) {
        for (int l = -h; l <= h; ++l) {
            const double dx = l * mesh.x_pitch_;
            const double dy = k * mesh.y_pitch_;
            const float z = Height(mesh, column + l, row + k);
            if (!cells.Takes(z)) {
                sx -= dx;
                sy -= dy;
                sxx -= dx * dx;
                syy -= dy * dy;
                sxy -= dx * dy;
                continue;
            }
            n += 1.0;
            sz += z;
            szz += static_cast<double>(z) * z;
            szx += z * dx;
            szy += z * dy;
        }
    }
    // The minimum is half the window rounded down, 12 of 25 cells for h = 2. For h = 0 it is 0,
    // and the test against 3 is what refuses the window.
    if (n < minimum || n < 3.0) {
        return false;
    }
    // Scatter of the taken cells about their mean; the direction of least spread is the plane's
    // normal. Its sign is arbitrary, which does no harm because the caller uses only normal *
    // normalᵀ.
    const cv::Matx33d scatter(sxx - sx * sx / n, sxy - sx * sy / n, szx - sx * sz / n,  //
                              sxy - sx * sy / n, syy - sy * sy / n, szy - sy * sz / n,  //
                              szx - sx * sz / n, szy - sy * sz / n, szz - sz * sz / n);
    normal = SmallestDirection(scatter);
    return true;
}

}  // namespace

int FitCylinder::fitPlanes(const scan::ScanPointCloudMesh& mesh, const Region& region, const Window& window,
                           cv::Mat& rotation) {
    if (!GridHeightsUsable(mesh) || rotation.rows != 3 || rotation.cols != 3 || rotation.type() != CV_64F) {
        return 0;
    }
    // Steps are at least 1 so that the walk advances. Window sizes become odd about their centre:
    // 4 and 5 both give h = 2 and side 5.
    const int rowStep = std::max(1, std::get<0>(window));
    const int columnStep = std::max(1, std::get<1>(window));
    const int h = std::max(0, std::get<2>(window) / 2);
    const int side = 2 * h + 1;
    const int minimum = static_cast<int>(side * side * 0.5);
    double fullXX = 0.0;
    double fullYY = 0.0;
    for (int k = -h; k <= h; ++k) {
        for (int l = -h; l <= h; ++l) {
            fullXX += (l * mesh.x_pitch_) * (l * mesh.x_pitch_);
            fullYY += (k * mesh.y_pitch_) * (k * mesh.y_pitch_);
        }
    }
    const Cells cells = CellsOf(mesh, region);
    const GridWindow& g = cells.window;
    // A window difference below 3 * h is refused: columns 0 .. 5 with h = 2 give 5 < 6 and return
    // 0.
    if (g.Empty() || g.lastRow - g.firstRow < 3 * h || g.lastColumn - g.firstColumn < 3 * h) {
        return 0;
    }
    // The local planes of sampled rows are found side by side, in fixed
    // blocks a wave at a time; their outer products then join the running
    // sum one after the other, rows in order and columns in order within a
    // row, as a single walk over the centres adds them.
    constexpr int kRowsPerBlock = 8;
    constexpr std::size_t kBlocksPerWave = 64;
    // Centres stay h cells away from the edges, so each window lies wholly within the cells to be
    // read. Seven columns with h = 1 have centres 1 .. 5.
    const int firstRow = g.firstRow + h, lastRow = cells.endRow - 1 - h;
    const int lastColumn = cells.endColumn - 1 - h;
    const int sampledRows = lastRow < firstRow ? 0 : (lastRow - firstRow) / rowStep + 1;
    const std::size_t blocks = BlockCount(static_cast<std::size_t>(sampledRows), kRowsPerBlock);
    // One list per block of a wave, reused by the next, which limits how many normals are held at
    // once. Each block writes only its own list, so no lock is needed.
    std::vector<std::vector<cv::Vec3d>> found(std::min(blocks, kBlocksPerWave));
    cv::Matx33d normals = cv::Matx33d::zeros();
    int planes = 0;
    for (std::size_t wave = 0; wave < blocks; wave += kBlocksPerWave) {
        const std::size_t count = std::min(kBlocksPerWave, blocks - wave);
        ForEachBlock(count, [&](std::size_t i) {
            std::vector<cv::Vec3d>& mine = found[i];
            mine.clear();
            // Block numbers run on across waves: block 1 of the second wave is number 65 and
            // starts at sampled row 520.
            const int first = static_cast<int>(wave + i) * kRowsPerBlock;
            for (int sampled = first; sampled < std::min(sampledRows, first + kRowsPerBlock); ++sampled) {
                const int row = firstRow + sampled * rowStep;
                for (int column = g.firstColumn + h; column <= lastColumn; column += columnStep) {
                    cv::Vec3d normal;
                    if (LocalPlaneNormal(mesh, cells, column, row, h, minimum, fullXX, fullYY, normal)) {
                        mine.push_back(normal);
                    }
                }
            }
        });
        // Floating point sums depend on the order of their terms, so adding inside the blocks
        // would change the last bits. This loop relies on ForEachBlock having finished all blocks
        // of the wave.
        for (std::size_t i = 0; i < count; ++i) {
            for (const cv::Vec3d& normal : found[i]) {
                normals += normal * normal.t();
                ++planes;
            }
        }
    }
    if (planes < 3) {
        return 0;
    }
    // Normals of a cylinder are perpendicular to its axis, so the sum of (normal . a)² is least
    // when a lies along the axis.
    const cv::Vec3d a = SmallestDirection(normals);
    const cv::Vec3d y(0.0, 1.0, 0.0);
    const cv::Vec3d c = a.cross(y);
    const double cn = cv::norm(c);
    // With a exactly along Y there is no turning axis to normalise. A slight tilt goes on and
    // gives a rotation close to identity.
    if (cn == 0.0) {
        return 2;
    }
    const double theta = std::acos(a.dot(y) / (cv::norm(a) * cv::norm(y)));
    cv::Vec3d k;
    cv::normalize(c, k, 1.0, 0.0, cv::NORM_L2);
    const double ct = std::cos(theta);
    const double s = std::sin(theta);
    const double v = 1.0 - ct;
    const double kx = k[0], ky = k[1], kz = k[2];
    // Rodrigues' formula for a turn by theta about k. For a = (sin 25, cos 25, 0), k is (0, 0, 1)
    // and theta is 25 degrees, so a goes to (0, 1, 0).
    const double m[9] = {ct + kx * kx * v,     kx * ky * v - s * kz, kx * kz * v + s * ky,
                         kx * ky * v + s * kz, ct + ky * ky * v,     ky * kz * v - s * kx,
                         kx * kz * v - s * ky, ky * kz * v + s * kx, ct + kz * kz * v};
    // Written in place into the caller's matrix, row by row: i = 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i) {
        rotation.at<double>(i / 3, i % 3) = m[i];
    }
    return 1;
}

bool FitCylinder::fitCylinder(const scan::ScanPointCloudMesh& mesh, const Region& region,
                              const cv::Mat& rotation, Circle& circle) {
    // Tested before the conversion below, which needs a 3 x 3 matrix, so a wrong one gives false
    // and leaves circle as it was.
    if (rotation.rows != 3 || rotation.cols != 3 || rotation.type() != CV_64F) {
        return false;
    }
    const cv::Matx33d r(rotation);
    return CircleFit(mesh, region, &r, circle);
}

bool FitCylinder::fitCylinder(const scan::ScanPointCloudMesh& mesh, const Region& region, Circle& circle) {
    return CircleFit(mesh, region, nullptr, circle);
}

}  // namespace Quorvane::tools
