/*
 * Measures how a scanned height grid lies against a fitted plane and picks out the cells or
 * patches near that plane. A measurement has the shared fitter fill the fit record, then turns the
 * plane upward and derives angles, offset and distance from it. The residual statistics, the band
 * grid and the blob search all read the plane back from that record, so a successful measurement
 * has to come before them. Rectangles become inclusive column and row ranges through one common
 * path. The blob search runs in stages: mask, morphology, contours, filters, filled cells, then
 * distances from a second plane fitted to the surroundings.
 */
#include "Quorvane/Tools/surface/SurfaceFitPlane.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Height given to output cells before any kept height is copied over it, so a cell that fails the
// band test still holds this value.
constexpr float kEmpty = 1e9F;
// An absolute limit on the eigenvalues of the raw sums, which are not divided by the point count.
constexpr double kSmallestEigenvalue = 1e-05;
// Valid cells at or below this distance under the reference plane stay out of the base plane.
constexpr double kBaseDepth = -1.0;
// With fewer base points GetPlaneBlob reports no distances, although the outlines have been
// appended by then.
constexpr std::int32_t kFewestBasePoints = 4;

// Inclusive at both ends. The default is the empty range: last -1 minus first 0 plus 1 gives a
// count of 0.
struct Range {
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = -1;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = -1;
    std::int32_t Columns() const { return lastColumn - firstColumn + 1; }
    std::int32_t Rows() const { return lastRow - firstRow + 1; }
};

// The work area of a rectangle, or of the whole grid; false when it holds no cell.
bool WorkArea(const scan::ScanPointCloudMesh& grid, const SurfaceFitPlane::Rectangle& rectangle,
              Range& range) {
    // An empty grid still gets a consistent range: width 0 sets lastColumn to -1, so Columns() is
    // 0.
    if (!rectangle.first) {
        range = {0, grid.width_ - 1, 0, grid.height_ - 1};
        return grid.width_ > 0 && grid.height_ > 0;
    }
    // The rows are worked out only when the columns succeed. After a failure at least one axis is
    // empty, but the other may hold a real range, so callers must go by the return value or by
    // both counts.
    const auto& r = rectangle.second;
    return SurfaceFitPlane::RectRange(grid.x_origin_, grid.x_pitch_, grid.width_, r.x_, r.x_ + r.size_x_,
                                      range.firstColumn, range.lastColumn) &&
           SurfaceFitPlane::RectRange(grid.y_origin_, grid.y_pitch_, grid.height_, r.y_, r.y_ + r.size_y_,
                                      range.firstRow, range.lastRow);
}

// The coefficients need not be of unit length, because Distance divides by length. With (0, 0, 2,
// -10) and length 2, a point at z = 7 gives (14 - 10) / 2 = 2, positive on the side the normal
// points to.
struct Plane {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double length = 0.0;
    double Distance(double x, double y, double z) const { return (a * x + b * y + c * z + d) / length; }
};

// The length has to be filled in here, since Distance divides by it.
Plane PlaneOf(const CloudFitPlane::CloudFitPlaneResult& fit) {
    Plane p{fit.normalX, fit.normalY, fit.normalZ, fit.offset, 0.0};
    p.length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    return p;
}

// The header of an output grid over the range: counts, pitches, bounds and
// the source's descriptive values.
void CopyHeader(const scan::ScanPointCloudMesh& grid, const Range* range, scan::ScanPointCloudMesh& out) {
    out.x_pitch_ = grid.x_pitch_;
    out.y_pitch_ = grid.y_pitch_;
    out.z_pitch_ = grid.z_pitch_;
    out.z_offset_ = grid.z_offset_;
    out.is_16bit_type_ = grid.is_16bit_type_;
    out.y_centre_ = grid.y_centre_;
    out.z_min_ = grid.z_min_;
    out.z_max_ = grid.z_max_;
    out.header_reserved_ = grid.header_reserved_;
    out.count_limits_ = grid.count_limits_;
    // A null range means the whole grid, whose bounds are copied as they stand instead of being
    // recomputed from the pitch.
    if (range == nullptr) {
        out.width_ = grid.width_;
        out.height_ = grid.height_;
        out.x_origin_ = grid.x_origin_;
        out.x_end_ = grid.x_end_;
        out.y_origin_ = grid.y_origin_;
        out.y_end_ = grid.y_end_;
        return;
    }
    // The end is the position of the last column or row, not one past it. With origin 10, pitch
    // 0.5 and columns 4 to 9, the output has width 6, origin 12 and end 14.5. An empty range gives
    // a count of 0 and an end one pitch below the grid's origin.
    out.width_ = std::max(range->Columns(), 0);
    out.height_ = std::max(range->Rows(), 0);
    out.x_origin_ = grid.x_origin_ + range->firstColumn * grid.x_pitch_;
    out.x_end_ = grid.x_origin_ + range->lastColumn * grid.x_pitch_;
    out.y_origin_ = grid.y_origin_ + range->firstRow * grid.y_pitch_;
    out.y_end_ = grid.y_origin_ + range->lastRow * grid.y_pitch_;
}

bool Finite(const SurfaceFitPlane::SurfacePlaneResult& r) {
    return std::isfinite(r.angleX) && std::isfinite(r.angleY) && std::isfinite(r.zOffset) &&
           std::isfinite(r.distance);
}

}  // namespace

// Changes the fit record itself, not just the derived values, so later distances taken from
// result.fit are positive above the plane. The record's centroid must be set before the call, as
// it is copied from there.
bool SurfaceFitPlane::DerivePlaneValues(SurfacePlaneResult& result) {
    auto& fit = result.fit;
    // Negating all four coefficients leaves the plane where it is and only swaps its positive
    // side: (0, 0, -2, 10) becomes (0, 0, 2, -10), for which zOffset and distance both come out as
    // 5.
    if (fit.normalZ < 0.0) {
        fit.normalX = -fit.normalX, fit.normalY = -fit.normalY, fit.normalZ = -fit.normalZ;
        fit.offset = -fit.offset;
    }
    const double a = fit.normalX, b = fit.normalY, c = fit.normalZ, d = fit.offset;
    // Written as a negation so that NaN is refused along with 0. A vertical plane has no height
    // over x and y, and 1 / c below would divide by zero.
    if (!(c > 0.0)) {
        return false;
    }
    result.centroid = fit.centroid;
    result.normalX = a, result.normalY = b, result.normalZ = c;
    const double n = std::sqrt(a * a + b * b + c * c);
    // The plane's height at x = 0, y = 0; it equals the distance below only when the plane is
    // level.
    result.zOffset = -d * (1.0 / c);
    result.distance = -d / n;
    // angleX must be computed before angleY, which scales its slope by the cosine of angleX. For
    // the normal (-1, -1, 1), angleX is atan(1) = 45 degrees and angleY is atan(0.7071), about
    // 35.26 degrees rather than 45.
    result.angleX = std::atan(-(b * (1.0 / c))) * kDegreesPerRadian;
    result.angleY =
        std::atan(-((1.0 / c) * std::cos(result.angleX * kRadiansPerDegree) * a)) * kDegreesPerRadian;
    return Finite(result);
}

namespace {

void Morph(cv::Mat& mask, std::pair<std::int32_t, std::int32_t> kernel, int operation) {
    // A kernel with a side of 0 or less switches the step off and leaves the mask untouched.
    if (kernel.first <= 0 || kernel.second <= 0) {
        return;
    }
    const cv::Mat element =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(kernel.first, kernel.second));
    // With OpenCV's default border value, cells outside the mask do not take part, so a patch
    // touching the edge of the work area is not eroded from that side.
    cv::morphologyEx(mask, mask, operation, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
}

}  // namespace

// Solves the normal equations through the eigenvectors of their symmetric matrix, which gives the
// smallest-norm answer where the points do not fix the plane. Four points at x = 0, y = 0, z = 5
// leave eigenvalues 4, 0 and 0; only the first is used, giving A = 0, B = 0 and C = 20 / 4 = 5.
bool SurfaceFitPlane::HeightPlaneSums::Solve(double& A, double& B, double& C) const {
    const cv::Mat m = (cv::Mat_<double>(3, 3) << xx, xy, x, xy, yy, y, x, y, n);
    const cv::Mat rhs = (cv::Mat_<double>(3, 1) << xz, yz, z);
    cv::Mat values, vectors;
    if (!cv::eigen(m, values, vectors)) {
        return false;
    }
    // OpenCV stores the eigenvectors as rows, so this product projects the right-hand side onto
    // them, and the transposed product after the loop turns the scaled result back into A, B and
    // C.
    cv::Mat t = vectors * rhs;
    for (int i = 0; i < 3; ++i) {
        const double lambda = values.at<double>(i);
        t.at<double>(i) = lambda <= kSmallestEigenvalue ? 0.0 : t.at<double>(i) / lambda;
    }
    const cv::Mat abc = vectors.t() * t;
    A = abc.at<double>(0), B = abc.at<double>(1), C = abc.at<double>(2);
    return std::isfinite(A) && std::isfinite(B) && std::isfinite(C);
}

// The fitter carries its own settings, such as useFitRegion, which callers can reach through the
// public pointer. Both measurements dereference it, so it must always point to a fitter.
SurfaceFitPlane::SurfaceFitPlane() : cloudFitPlane(std::make_shared<CloudFitPlane>()) {}

bool SurfaceFitPlane::RectRange(double origin, double pitch, std::int32_t count, double low, double high,
                                std::int32_t& first, std::int32_t& last) {
    // Set before any check so that each failure path leaves an empty range.
    first = 0, last = -1;
    // The negated pitch test refuses NaN as well as zero and negative pitches. A reversed low and
    // high is not tested here; it shows up below as crossed indices.
    if (count <= 0 || !std::isfinite(low) || !std::isfinite(high) || !std::isfinite(origin) ||
        !(pitch > 0.0) || !std::isfinite(pitch)) {
        return false;
    }
    CloudFitPlane::GetRectIndex(origin, pitch, count, low, high, first, last);
    // Refuses a range wholly beyond either end of the axis, or one whose bounds cross because no
    // grid line lies between them.
    if (first >= count || last < 0 || first > last) {
        first = 0, last = -1;
        return false;
    }
    return true;
}

// Uses the centroid found in the record after getPlane2, and derives nothing when the fit fails.
// The residual statistics are not filled here; GetStdAndError does that as a separate call.
bool SurfaceFitPlane::GetPlaneMeasurement1(const scan::ScanPointCloudMesh& grid, SurfacePlaneResult& result) {
    return cloudFitPlane->getPlane2(grid, result.fit) && DerivePlaneValues(result);
}

bool SurfaceFitPlane::GetPlaneMeasurement2(const scan::ScanPointCloudMesh& grid, SurfacePlaneResult& result,
                                           bool useCircleRegion, bool useInnerCircle, float radius) {
    // Both the argument and the fitter's own switch must be on for the circles to count; otherwise
    // useInnerCircle and radius are ignored.
    const bool fitted =
        useCircleRegion && cloudFitPlane->useFitRegion
            ? cloudFitPlane->getPlane(grid, result.fit,
                                      CloudFitPlane::CircleOptions{useCircleRegion, useInnerCircle, radius})
            : cloudFitPlane->getPlane(grid, result.fit);
    // The mean below divides by the number of points, so an empty list has to stop here.
    if (!fitted || result.fit.points.empty()) {
        return false;
    }
    // These fits leave the centroid alone: the mean of the fitted points.
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const auto& [x, y, z] : result.fit.points) {
        sx += x, sy += y, sz += z;
    }
    const auto n = static_cast<double>(result.fit.points.size());
    // Must precede DerivePlaneValues, which copies this centroid into the result.
    result.fit.centroid = {sx / n, sy / n, sz / n};
    return DerivePlaneValues(result);
}

// Errors are signed: minError is the lowest residual, not the one nearest zero. Among equal
// extremes the first point is reported.
void SurfaceFitPlane::GetStdAndError(SurfacePlaneResult& result) const {
    const Plane plane = PlaneOf(result.fit);
    const auto& points = result.fit.points;
    double sum = 0.0, maximum = -1e9, minimum = 1e9;
    std::size_t maxIndex = 0, minIndex = 0;
    // This flag also ends the loop at the first residual that is not finite; whatever was gathered
    // by then is discarded for NaN.
    bool finite = points.size() >= 2 && plane.length > 0.0 && std::isfinite(plane.length);
    for (std::size_t j = 0; finite && j < points.size(); ++j) {
        const auto& [x, y, z] = points[j];
        const double e = plane.Distance(x, y, z);
        finite = std::isfinite(e);
        sum += e * e;
        if (e > maximum) {
            maximum = e, maxIndex = j;
        }
        if (e < minimum) {
            minimum = e, minIndex = j;
        }
    }
    if (!finite) {
        result.standardDeviation = result.minError = result.maxError = kNaN;
        result.maxErrorPoint = result.minErrorPoint = {kNaN, kNaN, kNaN};
        return;
    }
    result.maxError = maximum, result.maxErrorPoint = points[maxIndex];
    result.minError = minimum, result.minErrorPoint = points[minIndex];
    // Divides by one less than the point count, hence the minimum of two points. Residuals are
    // taken from the plane without removing their mean: 1, -1 and 0 give sqrt(2 / 2) = 1.
    result.standardDeviation = std::sqrt(sum / static_cast<double>(points.size() - 1));
}

void SurfaceFitPlane::GetPlaneCloud(const scan::ScanPointCloudMesh& grid,
                                    std::shared_ptr<scan::ScanPointCloudMesh>& output,
                                    const Rectangle& rectangle) const {
    output = std::make_shared<scan::ScanPointCloudMesh>();
    // Counts, pitches, the 16-bit scale and the bounds only: the empty grid
    // keeps a new grid's other values.
    scan::ScanPointCloudMesh header;
    if (rectangle.first) {
        Range range;
        // The result can be ignored because a failed work area leaves at least one count at 0 in
        // the header.
        WorkArea(grid, rectangle, range);
        CopyHeader(grid, &range, header);
    } else {
        CopyHeader(grid, nullptr, header);
        // Only the whole-grid form takes over the intensity flag; with a rectangle the new grid's
        // default stays.
        output->has_intensity_ = grid.has_intensity_;
    }
    auto& out = *output;
    out.width_ = header.width_, out.height_ = header.height_;
    out.x_pitch_ = header.x_pitch_, out.y_pitch_ = header.y_pitch_, out.z_pitch_ = header.z_pitch_;
    out.x_origin_ = header.x_origin_, out.x_end_ = header.x_end_;
    out.y_origin_ = header.y_origin_, out.y_end_ = header.y_end_;
    if (out.has_intensity_) {
        out.intensity_.assign(out.CellCount(), 0);
    }
    out.heights_.assign(out.CellCount(), kEmpty);
}

void SurfaceFitPlane::GetPlaneCloud(const scan::ScanPointCloudMesh& grid, const SurfacePlaneResult& result,
                                    std::shared_ptr<scan::ScanPointCloudMesh>& output,
                                    const Rectangle& rectangle, const Band& band) const {
    const Plane plane = PlaneOf(result.fit);
    const double lower = band.first, upper = band.second;
    output = std::make_shared<scan::ScanPointCloudMesh>();
    auto& out = *output;
    Range range;
    const bool some = WorkArea(grid, rectangle, range);
    // The whole grid is passed as null to keep its stored bounds exactly.
    CopyHeader(grid, rectangle.first ? &range : nullptr, out);
    out.has_intensity_ = grid.has_intensity_;
    out.heights_.assign(out.CellCount(), kEmpty);
    // With a rectangle the intensity array is sized even if the grid has no intensity, and then
    // stays all zero.
    out.intensity_.assign(rectangle.first || out.has_intensity_ ? out.CellCount() : 0, 0);
    if (!some) {
        return;
    }
    // Intensities are copied only if the source array covers each cell; a shorter one leaves the
    // output at zero.
    const bool intensity = grid.has_intensity_ && grid.intensity_.size() >= grid.CellCount();
    if (grid.heights_.size() != grid.CellCount()) {
        return;  // no cell reads as a point
    }
    // These height limits apply only when the rectangle is in use, and unlike its column and row
    // bounds they are exclusive.
    const double zLow = rectangle.second.z_, zHigh = rectangle.second.z_ + rectangle.second.size_z_;
    // Each row of the band writes only its own cells: blocks of rows side by
    // side. A row's cells are read straight, the distance worked out as a
    // cell's point always gave it.
    constexpr std::int32_t kRowsPerBlock = 32;
    ForEachBlock(BlockCount(static_cast<std::size_t>(std::max(out.height_, 0)), kRowsPerBlock),
                 [&](std::size_t block) {
                     const auto first = static_cast<std::int32_t>(block) * kRowsPerBlock;
                     // The minimum cuts the last block short: with 70 rows, block 2 starts at row
                     // 64 and ends after row 69.
                     for (std::int32_t j = first; j < std::min(out.height_, first + kRowsPerBlock); ++j) {
                         const std::int32_t row = range.firstRow + j;
                         // Index of the work area's first cell in this source row, widened before
                         // multiplying to avoid 32-bit overflow. For width 100, row 3 and first
                         // column 5 it is 305, while the output row starts at j times its own,
                         // narrower width.
                         const std::size_t from =
                             static_cast<std::size_t>(row) * grid.width_ + range.firstColumn;
                         const std::size_t to = static_cast<std::size_t>(j) * out.width_;
                         const float* heights = grid.heights_.data() + from;
                         const double y = grid.y_origin_ + row * grid.y_pitch_;
                         for (std::int32_t k = 0; k < out.width_; ++k) {
                             const double z = heights[k];
                             const double x = grid.x_origin_ + (range.firstColumn + k) * grid.x_pitch_;
                             const double e = plane.Distance(x, y, z);
                             // The comparisons are false for a NaN distance, so a plane without a
                             // usable length keeps no cell.
                             const bool kept = z != scan::InvalidValue && std::isfinite(z) && lower < e &&
                                               e < upper && (!rectangle.first || (zLow < z && z < zHigh));
                             if (kept) {
                                 out.heights_[to + k] = heights[k];
                                 if (intensity) {
                                     out.intensity_[to + k] = grid.intensity_[from + k];
                                 }
                             }
                         }
                     }
                 });
}

void SurfaceFitPlane::GetPlaneBlob(const scan::ScanPointCloudMesh& grid, const SurfacePlaneResult& result,
                                   const Rectangle& rectangle, const Band& band,
                                   std::pair<std::int32_t, std::int32_t> openKernel,
                                   std::pair<std::int32_t, std::int32_t> closeKernel, std::int32_t useMean,
                                   const BlobFilters& blobFilters, BlobPlanes& blobPlanes,
                                   std::vector<Outline>& blobContours) const {
    Range range;
    // Both output lists are left as they were. Later results are appended to them, never replacing
    // what they hold, so a caller wanting fresh lists must pass empty ones.
    if (!WorkArea(grid, rectangle, range) || grid.heights_.size() != grid.CellCount()) {
        return;
    }
    const Plane plane = PlaneOf(result.fit);
    const double lower = band.first, upper = band.second;
    const double zLow = rectangle.second.z_, zHigh = rectangle.second.z_ + rectangle.second.size_z_;
    // Mask cell (0, 0) is the first cell of the work area, so each later grid access adds
    // firstColumn and firstRow.
    cv::Mat mask = cv::Mat::zeros(range.Rows(), range.Columns(), CV_8UC1);
    HeightPlaneSums base;
    for (std::int32_t j = 0; j < range.Rows(); ++j) {
        for (std::int32_t k = 0; k < range.Columns(); ++k) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (!grid.GetPoint(range.firstColumn + k, range.firstRow + j, x, y, z) || !std::isfinite(z)) {
                continue;
            }
            const double e = plane.Distance(x, y, z);
            if (lower < e && e < upper && (!rectangle.first || (zLow < z && z < zHigh))) {
                mask.at<std::uint8_t>(j, k) = 255;
            } else if (e > kBaseDepth) {
                // Takes each valid cell left out of the mask that is not too deep, including cells
                // above the band or outside the height limits. With a band of 0.5 to 3, distances
                // 0.2 and 5 go to the base, 1 goes to the mask and -2 to neither. The sums are
                // complete before the morphology, which therefore does not change the base plane.
                base.Add(x, y, z);
            }
        }
    }
    // Opening comes first to remove specks; closing first could join them to real patches and make
    // them permanent.
    Morph(mask, openKernel, cv::MORPH_OPEN);
    Morph(mask, closeKernel, cv::MORPH_CLOSE);
    std::vector<std::vector<cv::Point>> found;
    // Each border cell is kept, since fillContour needs the border cells of each column. Borders
    // of holes are returned as contours of their own, and the nesting is not asked for.
    cv::findContours(mask, found, cv::RETR_TREE, cv::CHAIN_APPROX_NONE, cv::Point(0, 0));
    std::vector<Contour> contours(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const cv::Point& p : found[i]) {
            contours[i].push_back({p.x, p.y});
        }
    }
    std::vector<Contour> kept;
    featuresAndFilter(contours, kept, {grid.x_pitch_, grid.y_pitch_}, blobFilters);
    const auto xOf = [&](std::int32_t px) {
        return grid.x_origin_ + (range.firstColumn + px) * grid.x_pitch_;
    };
    const auto yOf = [&](std::int32_t py) { return grid.y_origin_ + (range.firstRow + py) * grid.y_pitch_; };
    // Outlines are stored before the base plane is solved, and patches without a peak are skipped
    // later, so there can be more outlines than blob planes and the two lists need not match by
    // index.
    for (const Contour& contour : kept) {
        Outline outline;
        outline.reserve(contour.size());
        for (const Cell& c : contour) {
            outline.emplace_back(xOf(c.x), yOf(c.y));
        }
        blobContours.push_back(std::move(outline));
    }
    std::vector<Contour> filled;
    fillContour(kept, filled);
    std::vector<Point> peaks;
    for (const Contour& cells : filled) {
        double sum = 0.0, count = 0.0, peakHeight = 0.0;
        const Cell* peak = nullptr;
        for (const Cell& c : cells) {
            double z = 0.0;
            if (!grid.GetPoint(range.firstColumn + c.x, range.firstRow + c.y, z) || !std::isfinite(z)) {
                continue;
            }
            // Heights come from the grid, not the mask, so cells inside the outline count even if
            // they were outside the band.
            sum += z, count += 1.0;
            if (z > peakHeight) {
                peakHeight = z, peak = &c;
            }
        }
        if (peak != nullptr) {
            // The mean replaces only the value; the position stays that of the peak. Heights 2, 3
            // and 4 report 3 at the place of the 4. A peak implies at least one counted cell, so
            // the division is defined.
            peaks.emplace_back(xOf(peak->x), yOf(peak->y), useMean != 0 ? sum / count : peakHeight);
        }
    }
    double A = 0.0, B = 0.0, C = 0.0;
    if (base.n < kFewestBasePoints || peaks.empty() || !base.Solve(A, B, C)) {
        return;
    }
    // Turns a height difference into a perpendicular distance. With A = 0.75 and B = 0 the divisor
    // is 1.25, so a patch 2.5 above the base plane is reported at 2.
    const double tilt = std::sqrt(1.0 + A * A + B * B);
    for (const auto& [x, y, value] : peaks) {
        blobPlanes.emplace_back((value - (A * x + B * y + C)) / tilt, Point{x, y, value});
    }
}

void SurfaceFitPlane::featuresAndFilter(const std::vector<Contour>& contours, std::vector<Contour>& kept,
                                        std::pair<double, double> pitches, const BlobFilters& blobFilters) {
    const auto& [areaOn, areaMin, areaMax] = blobFilters.first;
    const auto& [ratioOn, ratioMin, ratioMax] = blobFilters.second;
    for (const Contour& contour : contours) {
        std::vector<cv::Point> points;
        points.reserve(contour.size());
        for (const Cell& c : contour) {
            points.emplace_back(c.x, c.y);
        }
        // The area is that of the polygon through the border cell centres, so it is smaller than
        // the cell count suggests: a block of 4 by 3 cells spans 3 by 2, giving 6 times both
        // pitches. A patch one cell wide has area 0.
        const double area =
            points.empty() ? 0.0 : cv::contourArea(points, false) * pitches.first * pitches.second;
        if (areaOn && (area < areaMin || area > areaMax)) {
            continue;
        }
        if (ratioOn) {
            if (points.empty()) {
                continue;
            }
            // Scaled to real lengths first, because unequal pitches change the shape: a span of 10
            // by 10 cells at pitches 0.1 and 0.2 is 1 by 2, a ratio of 0.5.
            std::vector<cv::Point2f> scaled;
            scaled.reserve(points.size());
            for (const cv::Point& p : points) {
                scaled.emplace_back(static_cast<float>(p.x * pitches.first),
                                    static_cast<float>(p.y * pitches.second));
            }
            cv::Point2f corners[4];
            cv::minAreaRect(scaled).points(corners);
            // Consecutive corners of the rotated rectangle, so these are two adjacent sides.
            // Shorter over longer keeps the ratio between 0 and 1 whichever way the patch is
            // turned.
            const float s1 = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
            const float s2 = std::hypot(corners[2].x - corners[1].x, corners[2].y - corners[1].y);
            const float longer = std::max(s1, s2);
            // A contour of no extent has no side ratio (0/0 would pass any limits).
            if (!(longer > 0.0F)) {
                continue;
            }
            const float ratio = std::min(s1, s2) / longer;
            if (ratio < ratioMin || ratio > ratioMax) {
                continue;
            }
        }
        // The contour passes on in mask cells, unscaled and in its original order.
        kept.push_back(contour);
    }
}

void SurfaceFitPlane::fillContour(const std::vector<Contour>& contours, std::vector<Contour>& filled) {
    for (const Contour& contour : contours) {
        Contour sorted = contour;
        // Sorting by column, then row, puts each column's cells together with its lowest and
        // highest rows at the ends of the run.
        std::sort(sorted.begin(), sorted.end(),
                  [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        Contour cells;
        for (std::size_t i = 0; i < sorted.size();) {
            std::size_t end = i;
            while (end + 1 < sorted.size() && sorted[end + 1].x == sorted[i].x) {
                ++end;
            }
            // Border cells in column 5 at rows 2, 4 and 9 yield rows 2 to 9, each once, even if
            // the border visits a cell twice. Gaps of a concave outline within a column are filled
            // as well.
            for (std::int32_t y = sorted[i].y; y <= sorted[end].y; ++y) {
                cells.push_back({sorted[i].x, y});
            }
            i = end + 1;
        }
        // An empty contour still adds an empty entry, so filled keeps the order and count of
        // contours.
        filled.push_back(std::move(cells));
    }
}

}  // namespace Quorvane::tools
