/*
 * Finds the smallest rectangle around a part in a 16-bit height grid, turns the part so that its
 * long axis lies at the model angle, and resamples it into an upright grid. compute drives this:
 * CalRectAngle outlines the part, picks the axis and its half turn, and fills the sampling frame,
 * which compute then walks cell by cell to read the input cloud. The side lengths, corners and
 * angle are reported from that same frame, so its rotation and origin have to stay consistent with
 * each other.
 */
#include "Quorvane/recon/CalPointCloudModel.h"

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Codes from this value upwards count as empty, not just the value itself; the tests below compare
// with < and >= for that reason.
constexpr std::int16_t kEmpty16 = 32000;
// A resampled grid of more cells than this is not made.
constexpr double kMaxCells = 1 << 26;

// Guards the unchecked r * width + j indexing below. An array longer than the grid is accepted;
// its surplus is ignored.
bool HoldsItsGrid(const ScanPointCloudMesh& cloud) {
    return cloud.CellCount() > 0 && cloud.heights16_.size() >= cloud.CellCount();
}

// The long axis of the rectangle as a unit vector.
std::pair<double, double> LongAxis(const cv::RotatedRect& rect, double& shortSide, double& longSide) {
    const double w = rect.size.width, h = rect.size.height;
    const double a = rect.angle * kRadiansPerDegree;
    // The rectangle's angle belongs to its width side. When the height is longer, the axis is that
    // direction turned by 90 degrees: at angle 0 it is (0, 1).
    if (h > w) {
        shortSide = w, longSide = h;
        return {-std::sin(a), std::cos(a)};
    }
    shortSide = h, longSide = w;
    // Both branches give the same line but opposite ends: angle 0 yields (1, 0), angle 30 yields
    // (-0.87, -0.5). Without a side test this sign alone decides which way round the part comes
    // out.
    if (rect.angle == 0.0f) {
        return {std::cos(a), std::sin(a)};
    }
    return {-std::cos(a), -std::sin(a)};
}

// Whether the half of the part on the far side of the dividing line holds
// the larger sum of heights.
bool HeavierSideFlips(const ScanPointCloudMesh& cloud, std::pair<double, double> u, const cv::Point2f& centre,
                      std::int32_t mode) {
    const bool across = mode == 2;
    // (nx, ny) is the normal of a dividing line through the centre. Mode 2 uses the long axis
    // itself as normal, so the line cuts across the part; other modes use the perpendicular, so
    // the line runs along it.
    const double nx = across ? -u.first : u.second;
    const double ny = across ? -u.second : -u.first;
    const bool forward = across ? u.first >= 0 : true;
    const double nc = nx * centre.x + ny * centre.y;
    double s1 = 0, s2 = 0;
    const std::size_t width = static_cast<std::size_t>(cloud.width_);
    for (std::int32_t r = 0; r < cloud.height_; ++r) {
        const double y = cloud.y_origin_ + r * cloud.y_pitch_;
        // Solves nx * x + ny * y = nc for the x where the line crosses this row. A line almost
        // parallel to the rows has no usable crossing; 1e9 marks that case, and the whole row then
        // goes to one side by its y.
        const double xl = std::fabs(nx) > 0.0001 ? (nc - ny * y) / nx : 1e9;
        const double kl = (xl - cloud.x_origin_) / cloud.x_pitch_;
        for (std::size_t j = 0; j < width; ++j) {
            const std::int16_t v = cloud.heights16_[r * width + j];
            if (v >= kEmpty16) {
                continue;
            }
            bool first = false;
            if (xl >= 999999999.0) {
                first = y < nc / ny;
            } else {
                first = forward ? j < kl : j > kl;
            }
            (first ? s1 : s2) += v;
        }
    }
    // The sums are of raw codes, so negative codes count against their side. Equal sums do not
    // flip.
    return s1 < s2;
}

}  // namespace

bool CalPointCloudModel::CalRectAngle(const ScanPointCloudMesh& cloud, ModelSampleParam& param, Corners& corners,
                                      double& shortSide, double& longSide) const {
    if (!HoldsItsGrid(cloud)) {
        return false;
    }
    std::vector<cv::Point2f> outline;
    const std::size_t width = static_cast<std::size_t>(cloud.width_);
    // The first and last valid cell of a row are enough: the cells between them lie on the segment
    // joining the two and cannot widen the rectangle.
    for (std::int32_t r = 0; r < cloud.height_; ++r) {
        const float y = static_cast<float>(cloud.y_origin_ + r * cloud.y_pitch_);
        const auto row = cloud.heights16_.begin() + r * width;
        const auto valid = [](std::int16_t v) { return v < kEmpty16; };
        const auto first = std::find_if(row, row + width, valid);
        if (first == row + width) {
            continue;
        }
        const auto last = std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(first),
                                       valid);
        // The reverse search counts from the row's end. With width 12 and the last valid column 10
        // it stops after one step, and 12 - 1 - 1 gives 10.
        const std::size_t f = first - row, l = width - 1 - (last - std::make_reverse_iterator(row + width));
        outline.emplace_back(static_cast<float>(cloud.x_origin_ + f * cloud.x_pitch_), y);
        if (l != f) {
            outline.emplace_back(static_cast<float>(cloud.x_origin_ + l * cloud.x_pitch_), y);
        }
    }
    if (outline.empty()) {
        return false;
    }
    const cv::RotatedRect rect = cv::minAreaRect(outline);
    cv::Point2f p[4];
    rect.points(p);
    std::pair<double, double> u = LongAxis(rect, shortSide, longSide);
    const bool flipped = parameter_.side_test_mode != 0 && HeavierSideFlips(cloud, u, rect.center, parameter_.side_test_mode);

    const double theta = parameter_.model_angle * kRadiansPerDegree;
    // With the axis at angle p, a and b are the cosine and sine of p - theta, and the matrix (a,
    // b; -b, a) turns p onto theta. For u = (1, 0) and 90 degrees, a = 0 and b = -1, so the point
    // (9, 0) goes to (0, 9).
    double a = u.first * std::cos(theta) + u.second * std::sin(theta);
    double b = u.second * std::cos(theta) - u.first * std::sin(theta);
    // Negating both adds a half turn. It has to come before c and the corners are derived from
    // them.
    if (flipped) {
        a = -a, b = -b;
    }
    const double c = -b;
    corners.resize(4);
    for (int i = 0; i < 4; ++i) {
        corners[i] = {a * p[i].x + b * p[i].y, c * p[i].x + a * p[i].y};
    }
    // The first edge is the short one here, so the list is walked the other way round: after
    // exchanging corners 1 and 3, the step from 0 to 1 follows the long side.
    if (std::fabs(shortSide - std::hypot(p[0].x - p[1].x, p[0].y - p[1].y)) < 0.1) {
        std::swap(corners[1], corners[3]);
    }
    double xMin = corners[0].first, xMax = xMin, yMin = corners[0].second, yMax = yMin;
    for (const auto& [x, y] : corners) {
        xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    // The minimum corner is known in the turned frame; the transposed matrix, which is the inverse
    // of a rotation, carries it back into the cloud's frame.
    param.origin_x = a * xMin + c * yMin;
    param.origin_y = b * xMin + a * yMin;
    param.extent_x = xMax - xMin;
    param.extent_y = yMax - yMin;
    param.r00 = a, param.r01 = b, param.r10 = c, param.r11 = a;
    return true;
}

bool CalPointCloudModel::compute(const ScanPointCloudMesh& in, ScanPointCloudMesh& out,
                                 const std::map<std::int32_t, std::shared_ptr<ProfileData>>&,
                                 ModelResult& result) const {
    // Cleared before the first check, so a failed call leaves no old verdict. The corners, lengths
    // and angle keep their earlier values on failure.
    result.flag = false;
    result.shortSideInRange = false;
    result.longSideInRange = false;
    if (!in.connected_part_) {
        return false;
    }
    ModelSampleParam param;
    Corners corners;
    double shortSide = 0, longSide = 0;
    if (!CalRectAngle(in, param, corners, shortSide, longSide)) {
        return false;
    }
    // A rotation that is no number (a model angle that is none) gives no part.
    if (!std::isfinite(param.r01)) {
        return false;
    }
    // Partial cells are dropped: 9.7 at pitch 1 gives 9. A zero pitch makes these infinite or NaN,
    // and the test below then skips the resampling while the measurements are still reported.
    const double columns = std::floor(param.extent_x / in.x_pitch_);
    const double rows = std::floor(param.extent_y / in.y_pitch_);
    if (in.y_pitch_ >= 0.00001 && in.x_pitch_ > 0.00001 && columns * rows < kMaxCells) {
        out.is_16bit_type_ = true;
        out.x_pitch_ = in.x_pitch_, out.y_pitch_ = in.y_pitch_;
        out.width_ = static_cast<std::int32_t>(columns), out.height_ = static_cast<std::int32_t>(rows);
        out.rotation_ = {1.0, 0.0, 0.0, 1.0};
        out.has_intensity_ = in.has_intensity_;
        // Turning the origin forward again gives the minimum corner in the turned frame, where the
        // new grid lies with no rotation of its own.
        out.x_origin_ = param.r00 * param.origin_x + param.r01 * param.origin_y;
        out.y_origin_ = param.r10 * param.origin_x + param.r11 * param.origin_y;
        const std::size_t cells = out.CellCount();
        out.heights16_.assign(cells, kEmpty16);
        out.intensity_.assign(out.has_intensity_ ? cells : 0, 0);
        for (std::int32_t j = 0; j < out.height_; ++j) {
            for (std::int32_t i = 0; i < out.width_; ++i) {
                // A column step moves along (r00, r01) and a row step along (r10, r11) in the
                // input frame. With r01 = -1 and r10 = 1, columns run down y and rows run up x.
                const double x = param.origin_x + param.r00 * (i * in.x_pitch_) + param.r10 * (j * in.y_pitch_);
                const double y = param.origin_y + param.r01 * (i * in.x_pitch_) + param.r11 * (j * in.y_pitch_);
                if (x < in.x_origin_ || x > in.x_end_ || y < in.y_origin_ || y > in.y_end_) {
                    continue;
                }
                const std::size_t cell = static_cast<std::size_t>(j) * out.width_ + i;
                std::int16_t height = kEmpty16;
                if (out.has_intensity_) {
                    in.GetPoint16(x, y, height, out.intensity_[cell]);
                } else {
                    in.GetPoint16(x, y, height);
                }
                out.heights16_[cell] = height < kEmpty16 ? height : kEmpty16;
            }
        }
        // The float heights follow the new grid, so that no reader finds the
        // old grid's array under the new size.
        out.heights_.assign(cells, 1e9f);
        for (std::size_t k = 0; k < cells; ++k) {
            if (out.heights16_[k] < kEmpty16) {
                out.heights_[k] = static_cast<float>(out.z_offset_ + out.heights16_[k] * out.z_pitch_);
            }
        }
    }
    // The angle below comes from a sine alone, so it stays within -90 to 90 degrees: turns of 30
    // and 150 degrees both read 30.
    result.corners = corners;
    result.shortSide = shortSide;
    result.shortSideInRange = parameter_.width_lower < shortSide && shortSide < parameter_.width_upper;
    result.longSide = longSide;
    result.longSideInRange = parameter_.length_lower < longSide && longSide < parameter_.length_upper;
    // Rounding can carry the sine of a quarter turn just past 1.
    result.angle = std::asin(std::clamp(param.r01, -1.0, 1.0)) * kDegreesPerRadian;
    return true;
}

}  // namespace Quorvane::scan
