/*
 * Fits planes to the valid cells of a scan height grid, over the whole grid, inside boxes, or
 * inside the circles, rings or sectors inscribed in those boxes. SetFitRegion and SetFilter set up
 * the object; a fit then gathers points with their running sums, solves for a plane, and in band
 * mode ranks the points by signed distance to that plane and solves again over the middle ranks.
 * Results are a unit normal and an offset with normal · point + offset = 0. Region fits rewrite
 * heightRanges and the whole-grid band rewrites workspace_, so one object must not run such fits
 * at once.
 */
#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/core/ParallelBlocks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// Lower limit for the z part of the unit normal. For z = ax + by + c that part is 1 / sqrt(1 + a²
// + b²), so planes with a slope beyond about 1000 are refused as vertical.
constexpr double kSteepest = 0.001;
// An absolute limit, unlike kSingular, so whether computePlane drops a direction depends on the
// coordinate units and the number of points.
constexpr double kSmallestEigenvalue = 1e-5;
constexpr std::size_t kFewestPoints = 4;
// Smallest to largest singular value of a solvable normal matrix.
constexpr double kSingular = 1e-12;

// Half away from zero, held to 0 .. n.
std::int32_t BandIndex(double percent, std::size_t n) {
    // Turns a percentage into a rank boundary: 50 percent of 5 points is 2.5 and gives 3, and 90
    // percent of 10 gives 9.
    const double index = std::round(percent * 0.01 * static_cast<double>(n));
    // Written as a negated test so that a NaN percentage also ends at 0 instead of reaching the
    // integer cast.
    if (!(index > 0.0)) {
        return 0;
    }
    // The comparison is made in double before the cast, because casting a value outside the range
    // of int32 is undefined.
    return index >= static_cast<double>(n) ? static_cast<std::int32_t>(n) : static_cast<std::int32_t>(index);
}

// The unit normal of the smallest singular direction of a scatter matrix,
// turned upward; false when it is not finite.
bool LeastScatterNormal(const double (&s)[3][3], double& nx, double& ny, double& nz) {
    const cv::Mat scatter = (cv::Mat_<double>(3, 3) << s[0][0], s[0][1], s[0][2], s[1][0], s[1][1], s[1][2],
                             s[2][0], s[2][1], s[2][2]);
    cv::Mat w, u, vt;
    cv::SVD::compute(scatter, w, u, vt);
    // OpenCV sorts singular values from largest to smallest and returns the right vectors as rows
    // of vt, so row 2 is the direction in which the points spread least.
    double vx = vt.at<double>(2, 0);
    double vy = vt.at<double>(2, 1);
    double vz = vt.at<double>(2, 2);
    // A singular vector has no fixed sign. Flipping all three parts together keeps the same plane
    // and makes normals comparable between fits.
    if (vz < 0.0) {
        vx = -vx, vy = -vy, vz = -vz;
    }
    const double length = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    nx = vx / length, ny = vy / length, nz = vz / length;
    return true;
}

// The scatter matrix of points about a centre.
void ScatterAbout(const CloudFitPlane::Points& points, std::size_t n, double cx, double cy, double cz,
                  double (&s)[3][3]) {
    // Cleared first because the callers pass uninitialised arrays; with n = 0 the result is a zero
    // matrix.
    for (auto& row : s) {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double d[3] = {std::get<0>(points[i]) - cx, std::get<1>(points[i]) - cy,
                             std::get<2>(points[i]) - cz};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                s[a][b] += d[a] * d[b];
            }
        }
    }
}

// Rewrites z = ax + by + c as -ax - by + z - c = 0 and divides by s to get a unit normal. With a =
// 2, b = 2, c = 6, s is 3, the normal is (-2/3, -2/3, 1/3) and the offset is -2. The z part cannot
// be negative.
void SetPlaneFromCoefficients(double a, double b, double c, CloudFitPlane::CloudFitPlaneResult& result) {
    const double s = std::sqrt(1.0 + a * a + b * b);
    result.normalX = -a / s;
    result.normalY = -b / s;
    result.normalZ = 1.0 / s;
    result.offset = -c / s;
}

}  // namespace

namespace {

// A whole grid's valid cells as points in cell order, in fixed blocks of
// rows; `start` is the index of the first. A point is named by its cell.
class GridPoints {
public:
    // Counts every block's points side by side; the sums are one chain of
    // additions in cell order, added up by one job beside the counts.
    GridPoints(const scan::ScanPointCloudMesh& mesh, planePar& sums, std::size_t start)
        : mesh_(mesh),
          rows_(mesh.CellCount() == 0 ? 0 : static_cast<std::size_t>(mesh.height_)),
          starts_(BlockCount(rows_, kRowsPerBlock) + 1, 0) {
        const std::size_t blocks = Blocks();
        // Job 0 alone writes sums, and job k writes only starts_[k], so the jobs share no output
        // and need no lock.
        ForEachBlock(blocks + 1, [&](std::size_t job) {
            if (job == 0) {
                for (std::size_t block = 0; block < blocks; ++block) {
                    EachCell(block, [&](std::uint32_t, double x, double y, double z) {
                        AddToPlaneSums(x, y, z, sums);
                    });
                }
                return;
            }
            std::size_t count = 0;
            const auto columns = static_cast<std::size_t>(mesh.width_);  // positive: the grid has cells
            const std::size_t end = std::min(rows_, job * kRowsPerBlock) * columns;
            for (std::size_t i = (job - 1) * kRowsPerBlock * columns; i < end; ++i) {
                // Must be the same test as in EachCell. If a count differed from the number of
                // visits, Fill would write into the next block's range or leave gaps.
                count += Usable(mesh.heights_[i]) ? 1 : 0;
            }
            starts_[job] = count;
        });
        // Turns counts into first indices by a running sum: with start 0 and counts 5 and 3,
        // starts_ becomes 0, 5, 8. The last entry is the total that Size returns, and it includes
        // start.
        starts_[0] = start;
        for (std::size_t block = 0; block < blocks; ++block) {
            starts_[block + 1] += starts_[block];
        }
    }

    std::size_t Size() const { return starts_.back(); }
    std::size_t Blocks() const { return starts_.size() - 1; }

    // Numbers the block's points from starts_[block], so each block knows its indices without
    // waiting for the ones before it.
    template <class Visit>
    void Each(std::size_t block, Visit&& visit) const {
        std::size_t i = starts_[block];
        EachCell(block, [&](std::uint32_t cell, double x, double y, double z) { visit(i++, cell, x, y, z); });
    }

    // The points into the list from `start` on (the list grows to Size()).
    void Fill(CloudFitPlane::Points& points) const {
        // Sized before the blocks run, since each one then writes its own index range in place and
        // the list must not reallocate. Entries before start are kept.
        points.resize(Size());
        ForEachBlock(Blocks(), [&](std::size_t block) {
            Each(block, [&](std::size_t i, std::uint32_t, double x, double y, double z) {
                points[i] = {x, y, z};
            });
        });
    }

    // The point of a cell, as Each gives it.
    CloudFitPlane::Point At(std::uint32_t cell) const {
        const auto row = static_cast<std::int32_t>(cell / static_cast<std::uint32_t>(mesh_.width_));
        const auto column = static_cast<std::int32_t>(cell % static_cast<std::uint32_t>(mesh_.width_));
        const double y = mesh_.y_origin_ + row * mesh_.y_pitch_;
        return {mesh_.x_origin_ + column * mesh_.x_pitch_, y, static_cast<double>(mesh_.heights_[cell])};
    }

private:
    static constexpr std::size_t kRowsPerBlock = 32;

    static bool Usable(double z) { return z != scan::InvalidValue && std::isfinite(z); }

    template <class Visit>
    void EachCell(std::size_t block, Visit&& visit) const {
        // The last block may be short: in a grid of 70 rows, block 2 covers rows 64 to 69.
        const auto rowEnd = static_cast<std::int32_t>(std::min(rows_, (block + 1) * kRowsPerBlock));
        for (auto row = static_cast<std::int32_t>(block * kRowsPerBlock); row < rowEnd; ++row) {
            const float* line = mesh_.heights_.data() + static_cast<std::size_t>(row) * mesh_.width_;
            const double y = mesh_.y_origin_ + row * mesh_.y_pitch_;
            const auto rowStart = static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(mesh_.width_);
            for (std::int32_t column = 0; column < mesh_.width_; ++column) {
                const double z = line[column];
                if (Usable(z)) {
                    visit(rowStart + static_cast<std::uint32_t>(column),
                          mesh_.x_origin_ + column * mesh_.x_pitch_, y, z);
                }
            }
        }
    }

    // Held by reference, so the mesh must outlive this object and its heights must not change
    // between the count in the constructor and later visits.
    const scan::ScanPointCloudMesh& mesh_;
    std::size_t rows_;
    std::vector<std::size_t> starts_;
};

// Declared ahead because BandOverGrid calls it before its definition further down; the two
// signatures must stay the same.
template <class Source>
bool BandFit(const Source& source, std::int32_t low, std::int32_t high,
             CloudFitPlane::CloudFitPlaneResult& result, CloudFitPlane::Points& kept,
             std::vector<double>& distances, std::vector<std::uint32_t>& names, RankOrder& ranks);

}  // namespace

// Takes boxes as corner and size and stores them as limits: corner (10, 20, 0) with size (5, 5, 2)
// becomes x 10 to 15, y 20 to 25, z 0 to 2. The rest of the code reads the stored order, minimum
// and maximum per axis.
void CloudFitPlane::SetFitRegion(const std::pair<bool, std::vector<Box>>& regions) {
    useFitRegion = regions.first;
    fitRegions.clear();
    fitRegions.resize(regions.second.size());
    if (!regions.first) {
        return;
    }
    for (std::size_t i = 0; i < regions.second.size(); ++i) {
        const auto& [x, y, z, sx, sy, sz] = regions.second[i];
        fitRegions[i] = Box{x, x + sx, y, y + sy, z, z + sz};
    }
    // Orders the boxes by their lower x limit, so positions in fitRegions need not match those in
    // the caller's list.
    std::sort(fitRegions.begin(), fitRegions.end(), BeginXScend);
}

bool CloudFitPlane::BeginXScend(const Box& a, const Box& b) {
    return std::get<0>(a) < std::get<0>(b);
}

// Mode 0 turns the band refit on; another value keeps the plane through all gathered points. The
// percentages come upper first, then lower, and are read only when a band is cut.
void CloudFitPlane::SetFilter(const std::int32_t& mode, const double& upper, const double& lower) {
    filterMode = mode;
    upperPercent = upper;
    lowerPercent = lower;
}

void CloudFitPlane::GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                                 const double& low, const double& high, std::int32_t& first,
                                 std::int32_t& last) {
    scan::GetRectIndex(origin, pitch, count, low, high, first, last);
}

// Expects windows[j] and heightRanges[j] to describe the same box. All limits are inclusive, and
// the first matching window decides, so overlap does not change the answer.
std::int32_t CloudFitPlane::isinpolyrectangle(std::int32_t column, std::int32_t row, double z,
                                              const std::vector<regionset>& windows) const {
    for (std::size_t j = 0; j < windows.size() && j < heightRanges.size(); ++j) {
        const regionset& w = windows[j];
        if (w.columnCount <= 0 || w.rowCount <= 0) {
            continue;
        }
        if (column >= w.firstColumn && column <= w.lastColumn && row >= w.firstRow && row <= w.lastRow &&
            heightRanges[j].first <= z && z <= heightRanges[j].second) {
            return 1;
        }
    }
    return 0;
}

bool CloudFitPlane::CollectRegionWindows(const scan::ScanPointCloudMesh& mesh,
                                         std::vector<regionset>& windows) {
    // Both lists are rebuilt together, as isinpolyrectangle pairs them by position. Boxes that
    // miss the grid enter neither.
    heightRanges.clear();
    windows.clear();
    bool started = false;
    for (const Box& box : fitRegions) {
        const auto& [xMin, xMax, yMin, yMax, zMin, zMax] = box;
        regionset w;
        GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, xMin, xMax, w.firstColumn, w.lastColumn);
        if (w.firstColumn >= mesh.width_ || w.lastColumn < 0) {
            continue;
        }
        GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, yMin, yMax, w.firstRow, w.lastRow);
        if (w.firstRow >= mesh.height_ || w.lastRow < 0) {
            continue;
        }
        // Window limits are inclusive, hence the + 1. A box lying between two columns can give
        // first 5 and last 4, a count of 0.
        w.columnCount = w.lastColumn - w.firstColumn + 1;
        w.rowCount = w.lastRow - w.firstRow + 1;
        heightRanges.emplace_back(zMin, zMax);
        windows.push_back(w);
        // An empty window stays in the lists, where isinpolyrectangle passes over it, but it must
        // not widen the bounding rectangle.
        if (w.columnCount <= 0 || w.rowCount <= 0) {
            continue;
        }
        // The first non-empty window replaces the limits left from an earlier fit; later ones only
        // widen them. If none is found the old limits remain, so callers must check the return
        // value before reading them.
        if (!started) {
            firstColumn = w.firstColumn, lastColumn = w.lastColumn;
            firstRow = w.firstRow, lastRow = w.lastRow;
            started = true;
        } else {
            firstColumn = std::min(firstColumn, w.firstColumn),
            lastColumn = std::max(lastColumn, w.lastColumn);
            firstRow = std::min(firstRow, w.firstRow), lastRow = std::max(lastRow, w.lastRow);
        }
        columnCount = lastColumn - firstColumn + 1;
        rowCount = lastRow - firstRow + 1;
    }
    return started;
}

bool CloudFitPlane::Sample(const scan::ScanPointCloudMesh& mesh, planePar& sums, Points& points) {
    double x = 0.0, y = 0.0, z = 0.0;
    if (useFitRegion) {
        if (fitRegions.empty()) {
            return false;
        }
        std::vector<regionset> windows;
        if (!CollectRegionWindows(mesh, windows)) {
            return false;
        }
        // One pass over the rectangle around all windows, with a test per cell, takes a cell in
        // overlapping boxes only once.
        for (std::int32_t row = firstRow; row <= lastRow; ++row) {
            for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
                if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) &&
                    isinpolyrectangle(column, row, z, windows) != 0) {
                    computePlaneParm(x, y, z, sums, points);
                }
            }
        }
        return true;
    }
    const std::size_t cells = mesh.CellCount();
    if (cells > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    if (mesh.heights_.size() != cells) {
        return true;  // no cell reads as a point
    }
    // The start index equals the current list size, so Fill writes right behind the points already
    // there.
    const GridPoints grid(mesh, sums, points.size());
    grid.Fill(points);
    return true;
}

bool CloudFitPlane::BandOverGrid(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result) {
    if (mesh.CellCount() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        mesh.heights_.size() != mesh.CellCount()) {
        return false;
    }
    planePar sums;
    // Start must be 0 here: BandFit uses the indices from Each directly as positions in its
    // distance array.
    const GridPoints grid(mesh, sums, 0);
    // The band goes into the record's own (empty) list, so a record kept
    // from frame to frame writes into storage it already has.
    Points kept;
    // From here result.points is empty, and both exits below have to put a list back.
    kept.swap(result.points);
    // Whatever fails leaves every point in the list, as the fit over the
    // list always did.
    const auto fail = [&] {
        kept.clear();
        result.points.swap(kept);
        grid.Fill(result.points);
        return false;
    };
    // The first plane, through all points, is what the distances are measured from. The negated
    // comparison also refuses a NaN normal.
    if (static_cast<std::size_t>(sums.count) < kFewestPoints || !computePlane(sums, result) ||
        !(result.normalZ >= kSteepest)) {
        return fail();
    }
    const std::int32_t high = BandIndex(upperPercent, grid.Size());
    const std::int32_t low = BandIndex(lowerPercent, grid.Size());
    // At least three ranks are needed for a plane. With 1000 points and limits of 10 and 90
    // percent, low is 100 and high is 900, which keeps 800 points.
    if (high - low <= 2 ||
        !BandFit(grid, low, high, result, kept, workspace_.distances, workspace_.names, workspace_.ranks)) {
        return fail();
    }
    result.points = std::move(kept);
    return std::abs(result.normalZ) >= kSteepest;
}

bool CloudFitPlane::getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result) {
    // The band over the whole grid reads the points from the grid itself:
    // the list of every point is never made.
    if (!useFitRegion && filterMode == 0 && result.points.empty()) {
        return BandOverGrid(mesh, result);
    }
    planePar sums;
    if (!Sample(mesh, sums, result.points) || static_cast<std::size_t>(sums.count) < kFewestPoints) {
        return false;
    }
    return SolveBanded(sums, result, false);
}

// Expects sums to cover the points in result.points. The first solve gives the reference plane;
// the band then replaces it. With keepAllPoints the plane comes from the band while the list still
// holds every gathered point.
bool CloudFitPlane::SolveBanded(const planePar& sums, CloudFitPlaneResult& result, bool keepAllPoints) const {
    if (!computePlane(sums, result) || !(result.normalZ >= kSteepest)) {
        return false;
    }
    if (filterMode != 0) {
        return true;
    }
    const std::size_t n = result.points.size();
    const std::int32_t high = BandIndex(upperPercent, n);
    const std::int32_t low = BandIndex(lowerPercent, n);
    if (high - low <= 2) {
        return false;
    }
    // A separate list is needed, since getDataFilter reads result.points while it fills this one.
    Points kept;
    if (!getDataFilter(low, high, result, kept)) {
        return false;
    }
    if (!keepAllPoints) {
        result.points = std::move(kept);
    }
    return std::abs(result.normalZ) >= kSteepest;
}

// Minimises distance perpendicular to the plane rather than along z. It uses all sampled points;
// the filter settings have no effect here.
bool CloudFitPlane::getPlane2(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result) {
    planePar sums;
    if (!Sample(mesh, sums, result.points) || static_cast<std::size_t>(sums.count) < kFewestPoints) {
        return false;
    }
    const double n = static_cast<double>(sums.count);
    const double mx = sums.sumX / n, my = sums.sumY / n, mz = sums.sumZ / n;
    result.centroid = {mx, my, mz};
    // Gets the centred scatter from the raw sums without a second pass over the points. For x = 1,
    // 2, 3 the sum of squares is 14 and the mean times the sum is 12, leaving 2, the same as 1 + 0
    // + 1.
    const double sxx = sums.sumXX - mx * sums.sumX, sxy = sums.sumXY - my * sums.sumX;
    const double sxz = sums.sumXZ - mz * sums.sumX, syy = sums.sumYY - my * sums.sumY;
    const double syz = sums.sumYZ - mz * sums.sumY, szz = sums.sumZZ - mz * sums.sumZ;
    const double s[3][3] = {{sxx, sxy, sxz}, {sxy, syy, syz}, {sxz, syz, szz}};
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (!LeastScatterNormal(s, nx, ny, nz)) {
        return false;
    }
    // Stored before the steepness test, so a refused steep plane still leaves its normal in the
    // result, but not a new offset.
    result.normalX = nx, result.normalY = ny, result.normalZ = nz;
    if (std::abs(nz) < kSteepest) {
        return false;
    }
    // A plane of least perpendicular distance passes through the centroid, which fixes the offset.
    result.offset = -(mx * nx + my * ny + mz * nz);
    return true;
}

bool CloudFitPlane::getPlaneRegion(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result) {
    if (!useFitRegion || fitRegions.empty()) {
        return false;
    }
    heightRanges.clear();
    std::vector<regionset> windows;
    for (const Box& box : fitRegions) {
        const auto& [xMin, xMax, yMin, yMax, zMin, zMax] = box;
        regionset w;
        GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, xMin, xMax, w.firstColumn, w.lastColumn);
        GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, yMin, yMax, w.firstRow, w.lastRow);
        // Stricter than CollectRegionWindows: one box that misses the grid fails the whole fit
        // instead of being left out.
        if (w.firstColumn >= mesh.width_ || w.lastColumn < 0 || w.firstRow >= mesh.height_ || w.lastRow < 0) {
            return false;
        }
        w.columnCount = w.lastColumn - w.firstColumn + 1;
        w.rowCount = w.lastRow - w.firstRow + 1;
        windows.push_back(w);
        heightRanges.emplace_back(zMin, zMax);
    }
    double sx = 0.0, sy = 0.0, sz = 0.0;
    const std::size_t before = result.points.size();
    double x = 0.0, y = 0.0, z = 0.0;
    for (const regionset& w : windows) {
        for (std::int32_t row = w.firstRow; row <= w.lastRow; ++row) {
            for (std::int32_t column = w.firstColumn; column <= w.lastColumn; ++column) {
                if (mesh.GetPoint(column, row, x, y, z) && std::isfinite(z) &&
                    isinpolyrectangle(column, row, z, windows) != 0) {
                    result.points.emplace_back(x, y, z);
                    sx += x, sy += y, sz += z;
                }
            }
        }
    }
    const std::size_t taken = result.points.size() - before;
    if (taken < kFewestPoints) {
        return false;
    }
    const double n = static_cast<double>(taken);
    const double mx = sx / n, my = sy / n, mz = sz / n;
    double s[3][3];
    // Only the points added by this call count towards the mean and the scatter; any that were in
    // the list before are left out.
    const Points mine(result.points.begin() + static_cast<std::ptrdiff_t>(before), result.points.end());
    ScatterAbout(mine, mine.size(), mx, my, mz, s);
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (!LeastScatterNormal(s, nx, ny, nz)) {
        return false;
    }
    // There is no steepness limit in this fit, so a vertical plane with normalZ near 0 is a valid
    // result.
    result.normalX = nx, result.normalY = ny, result.normalZ = nz;
    result.offset = -(mx * nx + my * ny + mz * nz);
    return true;
}

// The plane is forced through the given centre, not through the mean of the points. At most n
// points are used, fewer if the list is shorter, and no points is a failure.
bool CloudFitPlane::getPlanetest(const Points& points, const scan::ScanPointCloudMesh::Position& position,
                                 std::uint32_t n, CloudFitPlaneResult& result) const {
    const std::size_t count = std::min<std::size_t>(n, points.size());
    const auto& [cx, cy, cz] = position.centre_;
    double s[3][3];
    ScatterAbout(points, count, cx, cy, cz, s);
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (count == 0 || !LeastScatterNormal(s, nx, ny, nz)) {
        return false;
    }
    result.normalX = nx, result.normalY = ny, result.normalZ = nz;
    result.offset = -(cx * nx + cy * ny + cz * nz);
    return true;
}

bool CloudFitPlane::getPlane1(const Points& points, const scan::ScanPointCloudMesh::Position&,
                              std::uint32_t n, CloudFitPlaneResult& result) const {
    const std::size_t count = std::min<std::size_t>(n, points.size());
    planePar sums;
    Points unused;
    // computePlaneParm also appends each point to a list, so a throwaway one is passed and the
    // caller's points stay untouched.
    for (std::size_t i = 0; i < count; ++i) {
        computePlaneParm(std::get<0>(points[i]), std::get<1>(points[i]), std::get<2>(points[i]), sums,
                         unused);
    }
    const cv::Mat a = (cv::Mat_<double>(3, 3) << sums.sumXX, sums.sumXY, sums.sumX, sums.sumXY, sums.sumYY,
                       sums.sumY, sums.sumX, sums.sumY, static_cast<double>(sums.count));
    const cv::Mat b = (cv::Mat_<double>(3, 1) << sums.sumXZ, sums.sumYZ, sums.sumZ);
    // A singular system (points on one line) has no plane; it must not read as z = 0.
    const cv::SVD svd(a);
    const double largest = svd.w.at<double>(0);
    const double smallest = svd.w.at<double>(2);
    // Compares the ratio of the singular values, so the test does not depend on the scale of the
    // matrix. The first condition also catches an all-zero matrix, as with no points.
    if (!(largest > 0.0) || !(smallest > largest * kSingular)) {
        return false;
    }
    cv::Mat solution;
    svd.backSubst(b, solution);
    const cv::Vec3d abc(solution.at<double>(0), solution.at<double>(1), solution.at<double>(2));
    if (!std::isfinite(abc[0]) || !std::isfinite(abc[1]) || !std::isfinite(abc[2])) {
        return false;
    }
    SetPlaneFromCoefficients(abc[0], abc[1], abc[2], result);
    return true;
}

// Adds to the sums and the list in one step, so that sums.count and the number of appended points
// cannot drift apart.
void computePlaneParm(double x, double y, double z, planePar& sums, CloudFitPlane::Points& points) {
    AddToPlaneSums(x, y, z, sums);
    points.emplace_back(x, y, z);
}

// Solves the least squares system for z = ax + by + c through the eigenvectors of its symmetric
// matrix. A failed solve leaves the result as it was.
bool computePlane(const planePar& sums, CloudFitPlane::CloudFitPlaneResult& result) {
    const cv::Mat a = (cv::Mat_<double>(3, 3) << sums.sumXX, sums.sumXY, sums.sumX, sums.sumXY, sums.sumYY,
                       sums.sumY, sums.sumX, sums.sumY, static_cast<double>(sums.count));
    const cv::Vec3d b(sums.sumXZ, sums.sumYZ, sums.sumZ);
    cv::Mat values, vectors;
    if (!cv::eigen(a, values, vectors)) {
        return false;
    }
    cv::Vec3d abc(0.0, 0.0, 0.0);
    bool used = false;
    for (int i = 0; i < 3; ++i) {
        const double lambda = values.at<double>(i);
        // Skipping weak directions gives the smallest solution instead of dividing by nearly zero.
        // For (0,0,1), (1,0,1), (2,0,1), (3,0,1) the y direction has eigenvalue 0 and is dropped,
        // which gives a = 0, b = 0, c = 1: a level plane, where getPlane1 would report failure.
        if (!(lambda > kSmallestEigenvalue)) {
            continue;
        }
        const cv::Vec3d e(vectors.at<double>(i, 0), vectors.at<double>(i, 1), vectors.at<double>(i, 2));
        abc += e * (e.dot(b) / lambda);
        used = true;
    }
    if (!used || !std::isfinite(abc[0]) || !std::isfinite(abc[1]) || !std::isfinite(abc[2])) {
        return false;
    }
    SetPlaneFromCoefficients(abc[0], abc[1], abc[2], result);
    return true;
}

namespace {

constexpr std::size_t kPointsPerBlock = 1 << 16;

// The points of a list in index order, in fixed blocks; a point is named
// by its index.
struct ListPoints {
    const CloudFitPlane::Points& points;
    std::size_t Size() const { return points.size(); }
    std::size_t Blocks() const { return BlockCount(points.size(), kPointsPerBlock); }
    template <class Visit>
    void Each(std::size_t block, Visit&& visit) const {
        for (std::size_t i = block * kPointsPerBlock;
             i < std::min(points.size(), (block + 1) * kPointsPerBlock); ++i) {
            const auto& [x, y, z] = points[i];
            visit(i, static_cast<std::uint32_t>(i), x, y, z);
        }
    }
    const CloudFitPlane::Point& At(std::uint32_t name) const { return points[name]; }
};

// A band fit over points in index order: the band is ranks low .. high - 1
// of the points ordered by distance, equal distances by index. The kept
// points go in rank order, their sums one chain of additions in that order.
// distances, names and ranks are work space; their storage may be kept
// from one fit to the next.
template <class Source>
bool BandFit(const Source& source, std::int32_t low, std::int32_t high,
             CloudFitPlane::CloudFitPlaneResult& result, CloudFitPlane::Points& kept,
             std::vector<double>& distances, std::vector<std::uint32_t>& names, RankOrder& ranks) {
    const std::int32_t n = static_cast<std::int32_t>(
        std::min<std::size_t>(source.Size(), std::numeric_limits<std::int32_t>::max()));
    low = std::clamp(low, 0, n);
    high = std::clamp(high, 0, n);
    if (low >= high) {
        return false;
    }
    const double length = std::sqrt(result.normalX * result.normalX + result.normalY * result.normalY +
                                    result.normalZ * result.normalZ);
    // Every distance and name below is written before it is read.
    distances.resize(static_cast<std::size_t>(n));
    names.resize(static_cast<std::size_t>(n));
    ForEachBlock(source.Blocks(), [&](std::size_t block) {
        source.Each(block, [&](std::size_t i, std::uint32_t name, double x, double y, double z) {
            // Source indices can run past n when n was capped at the int32 limit; those points
            // take no part.
            if (i < distances.size()) {
                // The distance is signed and the normal points up, so low ranks lie below the
                // plane and high ranks above. The two percentages therefore trim the two sides
                // separately.
                distances[i] =
                    (result.normalX * x + result.normalY * y + result.normalZ * z + result.offset) / length;
                names[i] = name;
            }
        });
    });
    ranks.Rank(distances.data(), distances.size(), names.data());
    const auto first = static_cast<std::size_t>(low);
    const auto count = static_cast<std::size_t>(high - low);
    const std::size_t start = kept.size();
    kept.resize(start + count);
    ForEachBlock(BlockCount(count, kPointsPerBlock), [&](std::size_t block) {
        const std::size_t end = std::min(count, (block + 1) * kPointsPerBlock);
        for (std::size_t r = block * kPointsPerBlock; r < end; ++r) {
            // Each rank has its own slot in kept, so the blocks can be copied in any order with
            // the same outcome.
            kept[start + r] = source.At(ranks.IdAt(first + r));
        }
    });
    planePar sums;
    // Kept serial because floating point addition depends on order; splitting it could change the
    // last digits of the plane.
    for (std::size_t r = start; r < kept.size(); ++r) {
        const auto& [x, y, z] = kept[r];
        AddToPlaneSums(x, y, z, sums);
    }
    // The old normal is overwritten only now, after the distance loop has finished reading it. If
    // the solve fails, the result still holds the plane the distances were measured from.
    return computePlane(sums, result);
}

}  // namespace

// Here low and high are ranks, not percentages. The work space is local, so this can be called
// from const methods without touching the object.
bool getDataFilter(std::int32_t low, std::int32_t high, CloudFitPlane::CloudFitPlaneResult& result,
                   CloudFitPlane::Points& kept) {
    std::vector<double> distances;
    std::vector<std::uint32_t> names;
    RankOrder ranks;
    return BandFit(ListPoints{result.points}, low, high, result, kept, distances, names, ranks);
}

void CloudFitPlane::CloudFitPlaneResult::ResetKeepingStorage() {
    // Every field not handed over below returns to its default. A new list member has to be moved
    // into fresh here as well, or its storage is lost at each reset.
    CloudFitPlaneResult fresh;
    points.clear();
    fresh.points.swap(points);
    allPoints.second.clear();
    fresh.allPoints.second.swap(allPoints.second);
    // The lists stay in place, emptied and unflagged: a fit sizes the list
    // of lists to its regions before it reads any.
    for (auto& list : regionPoints) {
        list.first = false;
        list.second.clear();
    }
    fresh.regionPoints.swap(regionPoints);
    *this = std::move(fresh);
}

namespace {

// Which part of a box's inscribed circle a circular fit scans.
struct CircleScan {
    bool ring = false;
    double innerSquared = 0.0;  // ring only
    bool sector = false;
    double start = 0.0;  // degrees, sector only
    double span = 0.0;
};

// Polar angle of (dx, dy) from start, counter-clockwise, in [0, 360).
double AngleFrom(double dx, double dy, double start) {
    double a = std::atan2(dy, dx) * 57.29577951308232 - start;
    // The fmod and the correction below let a sector cross the zero direction: with start 350, a
    // point at 10 degrees gives -340 and then 20.
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Adds the valid points of one row's columns [first, last] inside the box's
// open height band (and the sector, when one is asked for).
void TakeRun(const scan::ScanPointCloudMesh& mesh, std::int32_t row, std::int32_t first, std::int32_t last,
             const CloudFitPlane::Box& box, double cx, double cy, const CircleScan& scan, planePar& sums,
             CloudFitPlane::Points& points) {
    const double zMin = std::get<4>(box), zMax = std::get<5>(box);
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::int32_t column = std::max(first, 0); column <= last && column < mesh.width_; ++column) {
        // The height limits are exclusive here, whereas isinpolyrectangle includes them.
        if (!mesh.GetPoint(column, row, x, y, z) || !std::isfinite(z) || !(zMin < z && z < zMax)) {
            continue;
        }
        if (scan.sector && AngleFrom(x - cx, y - cy, scan.start) > scan.span) {
            continue;
        }
        computePlaneParm(x, y, z, sums, points);
    }
}

// Scans the inscribed circle (or ring, or sector) of every fit box into sums.
void ScanCircles(const scan::ScanPointCloudMesh& mesh, const std::vector<CloudFitPlane::Box>& boxes,
                 const CircleScan& scan, planePar& sums, CloudFitPlane::Points& points) {
    const double px = mesh.x_pitch_, py = mesh.y_pitch_;
    // The pitches are divisors further down, and the height array must cover the grid before cells
    // are read.
    if (!IsUsableGridPitch(px) || !IsUsableGridPitch(py) || mesh.width_ <= 0 || mesh.height_ <= 0 ||
        mesh.heights_.size() < mesh.CellCount()) {
        return;
    }
    const double x0 = mesh.x_origin_, y0 = mesh.y_origin_;
    const std::int32_t columns = mesh.width_, rows = mesh.height_;
    for (const auto& box : boxes) {
        const auto& [xMin, xMax, yMin, yMax, zMin, zMax] = box;
        const double cx = (xMin + xMax) * 0.5, cy = (yMin + yMax) * 0.5;
        // Half the shorter side, so the circle stays in the box: x 0 to 10 and y 0 to 6 give
        // centre (5, 3) and radius 3.
        const double r = (yMax - yMin >= xMax - xMin ? xMax - xMin : yMax - yMin) * 0.5;
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0.0) {
            continue;
        }
        std::int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        scan::GetRectIndex(x0, px, columns, cx - r, cx + r, firstColumn, lastColumn);
        scan::GetRectIndex(y0, py, rows, cy - r, cy + r, firstRow, lastRow);
        if (firstColumn >= columns || lastColumn < 0 || firstRow >= rows || lastRow < 0) {
            continue;
        }
        for (std::int32_t row = firstRow; row <= lastRow; ++row) {
            const double dy = y0 + row * py - cy;
            // Rounding may push the outermost rows just past the circle.
            const double h = std::sqrt(std::max(0.0, r * r - dy * dy));
            std::int32_t c1 = 0, c2 = 0;
            scan::GetRectIndex(x0, px, columns, cx - h, cx + h, c1, c2);
            if (c1 >= columns || c2 < 0) {
                continue;
            }
            const double q = scan.innerSquared - dy * dy;
            // Only rows that cross the hole are split in two; the others take the whole chord.
            // With cx - x0 = 10, a pitch of 1 and hi = 3, the left run ends at column 7 and the
            // right one begins at column 13.
            if (scan.ring && q > 0.0) {
                // Each run takes its end column, the first at or inside the
                // hole's edge; under a hole narrower than a column the runs
                // share columns, which are then taken twice.
                const double hi = std::sqrt(q);
                const auto k1 = std::max(static_cast<std::int32_t>(std::ceil((cx - x0 - hi) / px)), 0);
                const auto k2 =
                    std::min(static_cast<std::int32_t>(std::floor((cx - x0 + hi) / px)), columns - 1);
                TakeRun(mesh, row, c1, k1, box, cx, cy, scan, sums, points);
                TakeRun(mesh, row, k2, c2, box, cx, cy, scan, sums, points);
            } else {
                TakeRun(mesh, row, c1, c2, box, cx, cy, scan, sums, points);
            }
        }
    }
}

}  // namespace

bool CloudFitPlane::getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result,
                             const CircleOptions& options) {
    if (fitRegions.empty()) {
        return false;
    }
    CircleScan scan;
    scan.ring = std::get<1>(options);
    const float inner = std::get<2>(options);
    // Squared in float and widened afterwards; squaring in double could move the hole's edge by a
    // column in borderline cases.
    scan.innerSquared = static_cast<double>(inner * inner);
    planePar sums;
    ScanCircles(mesh, fitRegions, scan, sums, result.points);
    if (static_cast<std::size_t>(sums.count) < kFewestPoints) {
        return false;
    }
    // The band refits the plane; points keeps every point of the circles.
    return SolveBanded(sums, result, true);
}

bool CloudFitPlane::getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result,
                             const SectorOptions& options) {
    if (fitRegions.empty()) {
        return false;
    }
    CircleScan scan;
    scan.ring = std::get<1>(options);
    const float inner = std::get<2>(options);
    scan.innerSquared = static_cast<double>(inner * inner);
    const std::int32_t span = std::get<4>(options);
    // A ring takes precedence over a sector, and a span of 360 needs no angle test because it is
    // the whole circle.
    if (!scan.ring && span != 360) {
        scan.sector = true;
        scan.start = static_cast<double>(std::get<3>(options));
        scan.span = static_cast<double>(span);
    }
    planePar sums;
    ScanCircles(mesh, fitRegions, scan, sums, result.points);
    if (static_cast<std::size_t>(sums.count) < kFewestPoints) {
        return false;
    }
    // The plane goes through all gathered points; unlike the circle overload, this one cuts no
    // band, whatever SetFilter was given.
    return computePlane(sums, result) && result.normalZ >= kSteepest;
}

}  // namespace Quorvane::tools
