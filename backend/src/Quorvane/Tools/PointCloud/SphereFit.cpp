/*
 * Fits a sphere to the valid cells of a height grid by linear least squares, in two forms that
 * should agree on well-curved data. getSphere walks the grid twice through TakenCells, once for
 * the sums and once for the deviation, while getSphere1 first collects a list of points and ends
 * in Finish and GetResult. Both ask Solvable before inverting their matrix, and both report a
 * failed fit as radius 0. The deviation depends on centre and radius, so it has to come last.
 */
#include "Quorvane/Tools/PointCloud/SphereFit.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane::tools {

namespace {

// Returns the count the cloud reports and fills points; the position is needed for the call but
// dropped here.
unsigned int Collect(const scan::ScanPointCloudMesh& mesh, const SphereFit::InputParm& input,
                     SphereFit::Points& points) {
    scan::ScanPointCloudMesh::Position position;
    return input.useRegion ? mesh.SetRegion(points, input.region, position)
                           : mesh.SetRegion(points, position);
}

// A radius that is not a number is no sphere: the callers read 0 as failure.
void Finish(unsigned int count, const SphereFit::Points& points, SphereFit::SphereFitResult& result) {
    // The root behind the radius turns NaN when its argument is negative. The centre stays as
    // solved, so the radius has to be looked at first.
    if (!std::isfinite(result.radius)) {
        result.radius = 0.0;
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    SphereFit::GetResult(count, points, result);
}

// Points on a plane make the normal equations singular, and rounding can
// leave a pivot that solves them into a sphere that is not there.
template <int N>
bool Solvable(const cv::Matx<double, N, N>& a) {
    // A NaN or an infinity in the sums is turned away here, before it can reach the decomposition.
    if (!cv::checkRange(cv::Mat(a))) {
        return false;
    }
    cv::Mat singular;
    cv::SVD::compute(cv::Mat(a), singular, cv::SVD::NO_UV);
    const double largest = singular.at<double>(0);
    // OpenCV returns singular values in descending order, so 0 is the largest and N - 1 the
    // smallest. The limit is relative and so independent of the cloud's units: with a largest
    // value of 1e6 the smallest must exceed 1e-6. An all-zero matrix, as from no points, fails the
    // first test.
    return largest > 0.0 && singular.at<double>(N - 1) > largest * 1e-12;
}

}  // namespace

namespace {

// The cells a fit takes, as the collections take them: the whole grid, or
// the region's box with its polygon and height range.
struct TakenCells {
    // Both are references, so the mesh and the parameters must outlive this object.
    const scan::ScanPointCloudMesh& mesh;
    const SphereFit::InputParm& input;
    // The starting ranges are empty, last before first, so each early return of the constructor
    // leaves nothing to visit.
    std::int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;

    TakenCells(const scan::ScanPointCloudMesh& cloud, const SphereFit::InputParm& parameters)
        : mesh(cloud), input(parameters) {
        // VisitColumns indexes the heights by width and row without further checks, so their
        // number must match the grid.
        if (mesh.heights_.size() != mesh.CellCount() || (input.useRegion && !input.region.valid_)) {
            return;
        }
        if (!input.useRegion) {
            lastColumn = mesh.width_ - 1, lastRow = mesh.height_ - 1;
            return;
        }
        // Only the box becomes index ranges here; polygon and height range are tested cell by cell
        // in VisitColumns.
        const scan::RegionInform& region = input.region;
        scan::GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, region.x_min_, region.x_max_,
                           firstColumn, lastColumn);
        scan::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, region.y_min_, region.y_max_,
                           firstRow, lastRow);
    }

    // visit(x, y, z) for every taken cell, columns outer and rows inner: the
    // order in which the cloud hands out its points. Strips of columns are
    // first copied out row by row, so a column is then read in one run.
    template <class Visit>
    void VisitColumns(Visit&& visit) const {
        if (lastColumn < firstColumn || lastRow < firstRow) {
            return;
        }
        constexpr std::int32_t kStrip = 16;
        const scan::RegionInform& region = input.region;
        const auto rows = static_cast<std::size_t>(lastRow - firstRow + 1);
        // Each column of the strip is contiguous: with 100 rows, row 5 of the strip's column 2
        // sits at 2 * 100 + 5 = 205.
        std::vector<float> strip(rows * kStrip);
        for (std::int32_t c0 = firstColumn; c0 <= lastColumn; c0 += kStrip) {
            // The last strip may be narrower: columns 0 to 60 give strips of 16, 16, 16 and 60 -
            // 48 + 1 = 13.
            const std::int32_t width = std::min(kStrip, lastColumn - c0 + 1);
            for (std::size_t k = 0; k < rows; ++k) {
                const float* line =
                    mesh.heights_.data() +
                    (static_cast<std::size_t>(firstRow) + k) * static_cast<std::size_t>(mesh.width_) +
                    static_cast<std::size_t>(c0);
                for (std::int32_t i = 0; i < width; ++i) {
                    strip[static_cast<std::size_t>(i) * rows + k] = line[i];
                }
            }
            for (std::int32_t i = 0; i < width; ++i) {
                // Computed from the index rather than by adding pitches, so rounding does not
                // build up across the grid.
                const double x = mesh.x_origin_ + (c0 + i) * mesh.x_pitch_;
                const float* column = strip.data() + static_cast<std::size_t>(i) * rows;
                for (std::size_t k = 0; k < rows; ++k) {
                    const double z = column[k];
                    const double y =
                        mesh.y_origin_ + (firstRow + static_cast<std::int32_t>(k)) * mesh.y_pitch_;
                    // Empty cells go first, before the costlier polygon test. The height range is
                    // written as a negated inclusion, so both limits belong to it and a NaN height
                    // falls outside.
                    if (z == scan::InvalidValue ||
                        (input.useRegion &&
                         ((region.has_polygon_ &&
                           !scan::RegionInform::IsInterPolygon(x, y, region.polygon_)) ||
                          (region.has_z_range_ && !(region.z_min_ <= z && z <= region.z_max_))))) {
                        continue;
                    }
                    visit(x, y, z);
                }
            }
        }
    }
};

// The normal equations' sums.
struct SphereSums {
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    double sxr = 0, syr = 0, szr = 0, sr = 0;
    unsigned int count = 0;

    // Floating-point addition depends on its order, so these sums match those of a point list bit
    // for bit only if the points arrive in the same order.
    void Add(double x, double y, double z) {
        const double r2 = x * x + y * y + z * z;
        sx += x, sy += y, sz += z;
        sxx += x * x, syy += y * y, szz += z * z;
        sxy += x * y, sxz += x * z, syz += y * z;
        sxr += x * r2, syr += y * r2, szr += z * r2, sr += r2;
        ++count;
    }
};

}  // namespace

// Straight from the grid with no list of points, the sums one chain in the
// order the cloud hands out its points.
void SphereFit::getSphere(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                          SphereFitResult& result) {
    const TakenCells cells(mesh, input);
    SphereSums t;
    cells.VisitColumns([&](double x, double y, double z) { t.Add(x, y, z); });
    const unsigned int count = t.count;
    // With centre (a, b, c) and radius R, each point satisfies x * 2a + y * 2b + z * 2c - d = r2,
    // where d = a² + b² + c² - R². That is linear in s = (2a, 2b, 2c, d), and these are the normal
    // equations of the rows (x, y, z, -1).
    const cv::Matx44d a(t.sxx, t.sxy, t.sxz, -t.sx, t.sxy, t.syy, t.syz, -t.sy, t.sxz, t.syz, t.szz, -t.sz,
                        -t.sx, -t.sy, -t.sz, static_cast<double>(count));
    const cv::Vec4d b(t.sxr, t.syr, t.szr, -t.sr);
    // Without a solution s is all zero, which makes centre and radius 0 below.
    const cv::Vec4d s = Solvable(a) ? a.inv(cv::DECOMP_LU) * b : cv::Vec4d::all(0.0);
    result.centerX = s[0] / 2.0;
    result.centerY = s[1] / 2.0;
    result.centerZ = s[2] / 2.0;
    // For centre (5, 5, -30) and radius 40, s is (10, 10, -60, -650), and the root of 25 + 25 +
    // 900 + 650 gives 40 back.
    result.radius = std::sqrt(result.centerX * result.centerX + result.centerY * result.centerY +
                              result.centerZ * result.centerZ - s[3]);
    if (!std::isfinite(result.radius)) {
        result.radius = 0.0;
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (count == 0) {
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double sum = 0.0;
    // The second pass takes the same cells as the first, so count is the right divisor for its
    // sum.
    cells.VisitColumns([&](double x, double y, double z) {
        const double d = std::sqrt((x - result.centerX) * (x - result.centerX) +
                                   (y - result.centerY) * (y - result.centerY) +
                                   (z - result.centerZ) * (z - result.centerZ)) -
                         result.radius;
        sum += d * d;
    });
    result.deviation = std::sqrt(sum / count);
}

// Subtracting the means removes the fourth unknown, which leaves a 3 x 3 system for the centre
// alone; the radius follows from the centre.
void SphereFit::getSphere1(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                           SphereFitResult& result) {
    Points points;
    const unsigned int count = Collect(mesh, input, points);
    double mx = 0, my = 0, mz = 0, mxx = 0, myy = 0, mzz = 0, mxy = 0, mxz = 0, myz = 0, mxr = 0, myr = 0,
           mzr = 0;
    for (unsigned int i = 0; i < count && i < points.size(); ++i) {
        const auto& [x, y, z] = points[i];
        const double r2 = x * x + y * y + z * z;
        mx += x;
        my += y;
        mz += z;
        mxx += x * x;
        myy += y * y;
        mzz += z * z;
        mxy += x * y;
        mxz += x * z;
        myz += y * z;
        mxr += x * r2;
        myr += y * r2;
        mzr += z * r2;
    }
    // With no points k is infinite and the means become NaN, which Solvable rejects below.
    const double k = 1.0 / static_cast<double>(count);
    for (double* m : {&mx, &my, &mz, &mxx, &myy, &mzz, &mxy, &mxz, &myz, &mxr, &myr, &mzr}) {
        *m *= k;
    }
    // The covariance of the points. For points on a plane it has no spread along the normal and is
    // singular.
    const cv::Matx33d a(mxx - mx * mx, mxy - mx * my, mxz - mx * mz, mxy - mx * my, myy - my * my,
                        myz - my * mz, mxz - mx * mz, myz - my * mz, mzz - mz * mz);
    const double m2 = mxx + myy + mzz;
    // Half the covariance of each coordinate with the squared distance from the origin.
    const cv::Vec3d b((mxr - mx * m2) / 2.0, (myr - my * m2) / 2.0, (mzr - mz * m2) / 2.0);
    if (!Solvable(a)) {
        // Clears whatever an earlier fit left in result. Radius 0 is finite, so Finish still goes
        // on to GetResult, which sets NaN for an empty cloud.
        result = {};
        Finish(count, points, result);
        return;
    }
    const cv::Vec3d c = a.inv(cv::DECOMP_LU) * b;
    result.centerX = c[0];
    result.centerY = c[1];
    result.centerZ = c[2];
    // This is the mean of |p - c|² multiplied out as |c|² + m2 - 2 c·m, so no second pass over the
    // points is needed.
    result.radius =
        std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + m2 - 2.0 * (c[0] * mx + c[1] * my + c[2] * mz));
    Finish(count, points, result);
}

// Needs centre and radius already set in result. Distances of 41 and 39 from the centre of a
// sphere of radius 40 give differences of 1 and -1, so a deviation of 1.
void SphereFit::GetResult(unsigned int count, const Points& points, SphereFitResult& result) {
    if (count == 0) {
        result.deviation = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double sum = 0.0;
    unsigned int used = 0;
    // Both limits apply, so a count above the list's length does not read past its end.
    for (; used < count && used < points.size(); ++used) {
        const auto& [x, y, z] = points[used];
        const double d = std::sqrt((x - result.centerX) * (x - result.centerX) +
                                   (y - result.centerY) * (y - result.centerY) +
                                   (z - result.centerZ) * (z - result.centerZ)) -
                         result.radius;
        sum += d * d;
    }
    result.deviation = std::sqrt(sum / count);
}

}  // namespace Quorvane::tools
