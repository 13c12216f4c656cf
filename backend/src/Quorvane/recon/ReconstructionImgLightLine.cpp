/*
 * Builds the tables that turn a laser-line pixel into plane coordinates x and z. A coordinate
 * system call stores the plane matrix and its inverse, SetRoi uses the inverse to find the sensor
 * window that covers a rectangle of the plane, and SetStaticCalibration combines matrix, window
 * and mounting angles into the pixel map, the affine grid, the code scales and the measuring area.
 * Those tables are rebuilt in SetStaticCalibration alone, so it has to run again after the
 * coordinate system or the ROI changes. The camera model must be set before the other steps can
 * map pixels, and the work on it is done in single precision.
 */
#include "Quorvane/recon/ReconstructionImgLightLine.h"

#include "Quorvane/recon/FixedPoint.h"
#include "common/runtime/Logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Matrix = std::array<float, 9>;

// A singular matrix makes cv::invert return 0 and leaves the output untouched, but a non-finite
// element is found while copying, when earlier elements are already written. Callers therefore
// pass a local matrix and store it in a member after success.
bool Invert(const Matrix& m, Matrix& inverse) {
    cv::Matx33f result;
    if (cv::invert(cv::Matx33f(m.data()), result, cv::DECOMP_LU) == 0.0) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(result.val[i])) {
            return false;
        }
        inverse[i] = result.val[i];
    }
    return true;
}

// Row-major copy: element 5 comes from row 1, column 2. The conversion first lets a matrix of
// doubles be passed as well.
Matrix ToArray(const cv::Mat& m) {
    Matrix out{};
    cv::Mat converted;
    m.convertTo(converted, CV_32F);
    for (int i = 0; i < 9; ++i) {
        out[i] = converted.at<float>(i / 3, i % 3);
    }
    return out;
}

// Allocates its own buffer, so the result does not depend on the lifetime of the array.
cv::Mat ToMat(const Matrix& m) {
    cv::Mat out(3, 3, CV_32F);
    for (int i = 0; i < 9; ++i) {
        out.at<float>(i / 3, i % 3) = m[i];
    }
    return out;
}

// Pixel bounds far enough inside the 32-bit range that the rounding and the
// widths built from them stay in it; false also when no corner mapped to a
// pixel (the bounds still hold their starting values).
bool PixelBoundsFit(double umin, double umax, double vmin, double vmax) {
    // The limit is 1073741824, just above the starting bounds of 1e9. Untouched bounds therefore
    // pass the size test and are caught by the order test, as 1e9 <= -1e9 is false.
    constexpr double kLimit = 1 << 30;
    const auto fits = [](double value) { return std::isfinite(value) && std::fabs(value) < kLimit; };
    return fits(umin) && fits(umax) && fits(vmin) && fits(vmax) && umin <= umax && vmin <= vmax;
}

// Rounds towards minus infinity: 103 with multiple 28 gives 84, and -5 with multiple 4 gives -8.
// The value must fit 32 bits, which PixelBoundsFit ensures for pixel bounds.
std::int32_t FloorTo(double value, double multiple) {
    return static_cast<std::int32_t>(std::floor(value / multiple) * multiple);
}

// Halves go away from zero: 10 with multiple 4 is 2.5 steps and gives 12.
std::int32_t RoundTo(double value, double multiple) {
    return static_cast<std::int32_t>(std::round(value / multiple) * multiple);
}

}  // namespace

ReconstructionImgLightLine::ReconstructionImgLightLine(std::int32_t imageWidth, std::int32_t imageHeight) {
    ResizeTables(imageWidth, imageHeight);
}

// Clears the pixel map to (0, 0) and sizes the affine grid. Negative sizes count as 0, which
// leaves an empty map and a single cell.
void ReconstructionImgLightLine::ResizeTables(std::int32_t imageWidth, std::int32_t imageHeight) {
    image_width_ = std::max(0, imageWidth);
    image_height_ = std::max(0, imageHeight);
    pixel_map_.assign(static_cast<std::size_t>(image_width_) * static_cast<std::size_t>(image_height_), {});
    // The extra column and row cover the remainder of an image that is no multiple of the cell:
    // with a cell width of 16, 2048 pixels give 129 columns, and 2050 pixels still fall inside
    // them.
    affine_columns_ = image_width_ / affine_cell_width_ + 1;
    affine_rows_ = image_height_ / affine_cell_height_ + 1;
    affine_grid_.resize(static_cast<std::size_t>(affine_columns_) * static_cast<std::size_t>(affine_rows_),
                        AffineCell{});
}

// Takes a ready 3 x 3 matrix. The members change together after the inverse exists, so a refused
// matrix leaves the former system in place.
bool ReconstructionImgLightLine::SetCoordinateSystem(const cv::Mat& plane) {
    if (plane.rows != 3 || plane.cols != 3) {
        return false;
    }
    const Matrix p = ToArray(plane);
    Matrix inverse{};
    if (!Invert(p, inverse)) {
        return false;
    }
    plane_matrix_ = ToMat(p);
    aligned_plane_matrix_ = p;
    inverse_plane_matrix_ = inverse;
    return true;
}

bool ReconstructionImgLightLine::SetCoordinateSystem(const cv::Mat& rotation, const cv::Mat& translation,
                                                     const double& zscale) {
    return BuildCoordinateSystem(rotation, translation, zscale, false);
}

// Differs from SetCoordinateSystem just in how the common factor is chosen when the denominator
// leaves its bounds.
bool ReconstructionImgLightLine::SetCoordinateSystem2(const cv::Mat& rotation, const cv::Mat& translation,
                                                      const double& zscale) {
    return BuildCoordinateSystem(rotation, translation, zscale, true);
}

// Derives the plane matrix from a rotation and a translation: the plane y = 0 is written as a
// mapping from (x, z, 1) to camera rays, and inverting that mapping takes rays to plane
// coordinates. The result is then multiplied by a factor that keeps its denominator in range.
bool ReconstructionImgLightLine::BuildCoordinateSystem(const cv::Mat& rotation, const cv::Mat& translation,
                                                       double zscale, bool extendedBound) {
    if (rotation.total() != 9 || translation.total() != 3 || !camera_model_ || !camera_model_->IsValid()) {
        return false;
    }
    cv::Mat t;
    translation.convertTo(t, CV_32F);
    t = t.reshape(1, 3);
    const Matrix r = ToArray(rotation);
    // The transpose of r, which for a rotation is also its inverse.
    const Matrix q{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        // The origin of the plane system seen from the camera, -q t: with no rotation and a
        // translation of (0, 0, 100) it is (0, 0, -100).
        c[i] = -(q[i * 3] * t.at<float>(0) + q[i * 3 + 1] * t.at<float>(1) + q[i * 3 + 2] * t.at<float>(2));
    }
    // Columns 0 and 2 of q carry x and z. Column 1 would carry y, which is zero on the plane, and
    // the offset takes its place.
    const Matrix g{q[0], q[2], c[0], q[3], q[5], c[1], q[6], q[8], c[2]};
    Matrix p{};
    Matrix inverse{};
    if (!Invert(g, p)) {
        return false;
    }
    // The middle row yields z, so zscale stretches heights and leaves x alone. A zscale of 0 makes
    // the matrix singular, and the call returns false below.
    for (int i = 3; i < 6; ++i) {
        p[i] *= static_cast<float>(zscale);
    }
    if (!Invert(p, inverse)) {
        return false;
    }
    // Stored ahead of the final result because SetRoi reads the inverse from the member to find
    // the pixels of the measuring area.
    aligned_plane_matrix_ = p;
    inverse_plane_matrix_ = inverse;
    // The area is kept as x min, x max, z min, z max, while SetRoi wants origin and size: -40, 40,
    // 0, 25 becomes -40, 0, 80, 25.
    SetRoi({true, {measuring_area_[0], measuring_area_[2], measuring_area_[1] - measuring_area_[0],
                   measuring_area_[3] - measuring_area_[2]}},
           image_width_, image_height_);

    // The common factor keeps the homogeneous denominator inside its bounds
    // over the measuring range (with a 20-pixel margin).
    const float left = static_cast<float>(roi_left_), top = static_cast<float>(roi_top_);
    const float right = static_cast<float>(roi_left_ + roi_width_), bottom = static_cast<float>(roi_top_ + roi_height_);
    const std::array<std::pair<float, float>, 4> corners{
        {{left - 20, top - 20}, {right + 20, top - 20}, {right + 20, bottom + 20}, {left - 20, bottom + 20}}};
    const Matrix& h = camera_model_->InverseMatrix();
    float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
    for (const auto& [u, v] : corners) {
        const float w0 = h[6] * u + h[7] * v + h[8];
        const float xn = (h[0] * u + h[1] * v + h[2]) / w0;
        const float yn = (h[3] * u + h[4] * v + h[5]) / w0;
        const float r2 = xn * xn + yn * yn;
        // Dividing by 1 + k r2 undoes the lens distortion, so this is the same denominator the
        // tables later divide by, before scaling.
        const float w = (p[6] * xn + p[7] * yn) / (1.0f + camera_model_->k * r2) + p[8];
        mn = std::min(mn, w);
        mx = std::max(mx, w);
    }
    const double lo = homogeneous_scale_bounds_[0], hi = homogeneous_scale_bounds_[1];
    // Factor a lifts the smallest denominator to the lower bound, and b brings the largest one to
    // the upper bound. For positive values, a factor from a to b satisfies both, provided a is not
    // above b.
    const float a = static_cast<float>(lo / mn), b = static_cast<float>(hi / mx);
    const float mean = (a + b) / 2.0f;
    float scale = 1.0f;
    // With bounds 1 and 4 and denominators from 0.5 to 1, a is 2 and b is 4. This branch takes the
    // mean 3, giving 1.5 to 3. The extended branch wants b above 4 a, which is 8, before it uses
    // the mean, so it takes a and gives 1 to 2. Denominators already inside the bounds keep the
    // factor 1.
    if (!extendedBound) {
        if (mn < lo) {
            scale = b > a ? mean : (mx <= hi ? a : b);
        } else if (mx > hi) {
            scale = a >= b ? b : mean;
        }
    } else {
        if (mx > hi) {
            scale = a >= 4 * b ? b : mean;
        } else if (mn < lo) {
            scale = b > 4 * a ? mean : a;
        }
    }
    // A denominator of zero at a corner can make the factor infinite; the matrix then stays
    // unscaled.
    if (!std::isfinite(scale) || scale == 0.0f) {
        scale = 1.0f;
    }
    // Numerators and denominator grow alike, so the plane coordinates do not change, just the size
    // of the denominator.
    for (float& value : p) {
        value *= scale;
    }
    if (!Invert(p, inverse)) {
        return false;
    }
    plane_matrix_ = ToMat(p);
    // The ROI above served to find the pixel range. Left on, it would make SetStaticCalibration
    // use its area and add its origin to each pixel.
    roi_requested_ = false;
    roi_active_ = false;
    aligned_plane_matrix_ = p;
    inverse_plane_matrix_ = inverse;
    return true;
}

// Finds the sensor window for a rectangle of the plane given as origin and size, then fits it to
// the step sizes, margins and minimum size of the sensor width. The refusals come before the first
// member is written, so a refused ROI leaves the former one in force.
bool ReconstructionImgLightLine::SetRoi(const std::pair<bool, Rectangle>& roi, const std::int32_t& sensorWidth,
                                        const std::int32_t& sensorHeight) {
    if (!roi.first || !camera_model_) {
        return false;
    }
    const auto [x0, z0, width, height] = roi.second;
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(width) || !std::isfinite(height)) {
        utility::LogWarning("ROI refused: the rectangle {} {} {} {} is not finite", x0, z0, width, height);
        return false;
    }
    const double x1 = x0 + width, z1 = z0 + height, xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
    // The edge midpoints are tested along with the corners because distortion bends straight
    // edges, and the outermost pixel may lie in the middle of one.
    const std::array<std::pair<double, double>, 8> points{
        {{x0, z1}, {x1, z1}, {x0, z0}, {x1, z0}, {xm, z0}, {xm, z1}, {x0, zm}, {x1, zm}}};
    double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
    const Matrix& m = inverse_plane_matrix_;
    for (const auto& [px, pz] : points) {
        // A reversed sensor mirrors x, so the rectangle is mirrored before it is mapped to pixels.
        const double x = reversed_ ? -px : px;
        const float a = static_cast<float>(m[0] * x + m[1] * pz + m[2]);
        const float b = static_cast<float>(m[3] * x + m[4] * pz + m[5]);
        const float c = static_cast<float>(m[6] * x + m[7] * pz + m[8]);
        float u = 0.0f, v = 0.0f;
        camera_model_->distort(a / c, b / c, u, v);
        // A NaN pixel fails every comparison and changes nothing.
        umin = u < umin ? u : umin;
        umax = u > umax ? u : umax;
        vmin = v < vmin ? v : vmin;
        vmax = v > vmax ? v : vmax;
    }
    if (!PixelBoundsFit(umin, umax, vmin, vmax)) {
        utility::LogWarning("ROI refused: its pixel bounds u {} to {}, v {} to {} are not on the sensor", umin,
                         umax, vmin, vmax);
        return false;
    }
    roi_active_ = true;
    const std::int32_t j = sensorWidth, k = sensorHeight;
    const bool wide28 = j == 2100 || j > 4100;
    const bool wide64 = j > 4000 && j <= 4100;
    // Rounding down moves the left edge outwards and keeps the rectangle's start in the window. A
    // umin of 103.7 gives 84, 64 or 100 for steps of 28, 64 and 4.
    std::int32_t left = wide28 ? FloorTo(umin, 28) : wide64 ? FloorTo(umin, 64) : FloorTo(umin, 4);
    std::int32_t top = wide64 ? RoundTo(vmin, 8) : RoundTo(vmin, 4);
    std::int32_t minLeft = 0, minTop = 0, usableWidth = j, usableHeight = k;
    // These widths lose a margin at each side: for a width of 2448 the window starts at 8 or later
    // and ends by 2440.
    if (j > 2000 && j <= 4000 && j != 2100 && !(j == 2048 && k == 1152)) {
        minLeft = 8, minTop = 4, usableWidth = j - 8, usableHeight = k - 4;
    }
    left = std::max(left, minLeft);
    top = std::max(top, minTop);
    // The right end is the rectangle's own or the usable limit, whichever comes first.
    std::int32_t w = usableWidth < umax ? usableWidth - left : static_cast<std::int32_t>(std::round(umax - left));
    std::int32_t h =
        usableHeight < vmax ? usableHeight - top : static_cast<std::int32_t>(std::round(vmax - top));
    w = FloorTo(w, 16);
    if (j >= 4001 && j <= 4099) {
        w = FloorTo(w, 64);
        h = FloorTo(h, 4);
    } else {
        // The width is already a multiple of 16 and is cut again to 28: 500 becomes 496 and then
        // 476, which is no longer a multiple of 16.
        if (wide28) {
            w = FloorTo(w, 28);
        }
        if (w < min_roi_width_ && (j < 4000 || j > 4100)) {
            // A narrow window grows to the right if there is room; otherwise it is pushed left to
            // end at the limit. With a limit of 2440, a minimum of 256 and left at 2300, the new
            // left is 2184.
            if (usableWidth >= min_roi_width_ + left) {
                w = min_roi_width_;
            } else {
                left = std::max(0, usableWidth - min_roi_width_);
                w = min_roi_width_;
            }
        }
        h = FloorTo(h, 4);
    }
    if (j > 4000) {
        h = FloorTo(h, 8);
    }
    // A low window grows about its middle: top 100 and height 40 with a minimum of 100 give y =
    // 70, which rounds to 72. A negative height, from a top beyond the usable rows, is raised to
    // the minimum here too.
    if (h < min_roi_height_) {
        const double y = top + (h - min_roi_height_) / 2.0;
        h = min_roi_height_;
        top = j > 4000 ? static_cast<std::int32_t>(std::floor(std::round(y / 4) / 2) * 8) : RoundTo(y, 4);
        top = std::max(0, top);
        // After growing, the window may pass the lower limit, so it is moved up, but not above row
        // 0.
        if (usableHeight < top + h) {
            top = std::max(0, usableHeight - h);
        }
    }
    if (j == 2048 && k == 1152) {
        w = FloorTo(w, 32);
        left = FloorTo(left, 32);
    }
    roi_left_ = left, roi_top_ = top, roi_width_ = w, roi_height_ = h;
    roi_requested_ = roi.first;
    // The area keeps the requested rectangle, not the rounded window. The corner order, x first
    // and then z, is what SetStaticCalibration relies on when it reads entries 0, 1 and 2.
    roi_area_ = {{{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}}};
    aligned_measuring_area_ = roi_area_;
    measuring_area_ = {x0, x1, z0, z1};
    rotated_bounds_ = measuring_area_;
    utility::LogInfo("beginx:{}beginz{}width{}height{}", x0, z0, width, height);
    utility::LogInfo("roix:{}roiz{}roiw{}roih{}", left, top, w, h);
    return true;
}

// Applies the mounting angles, in degrees, and the shifts. It starts from plane_matrix_ and not
// from the aligned matrix, so repeated calls do not add up. The shifts move the measuring area but
// do not enter the matrix or the tables.
bool ReconstructionImgLightLine::SetStaticCalibration(const double& angleX, const double& angleY,
                                                      const double& angleZ, const double& shiftX,
                                                      const double& shiftY, const double& shiftZ) {
    alignment_y_extent_ = 0.0;
    angle_x_ = angleX, angle_y_ = angleY, angle_z_ = angleZ;
    shift_x_ = shiftX, shift_y_ = shiftY, shift_z_ = shiftZ;
    const float beta = static_cast<float>(angleY * kDegreeToRadian);
    const float c = std::cos(beta), s = std::sin(beta);
    Matrix ry{c, -s, 0, s, c, 0, 0, 0, 1};
    // Negating the first column mirrors x before the rotation is applied.
    if (reversed_) {
        ry[0] = -ry[0], ry[3] = -ry[3];
    }
    const Matrix p = plane_matrix_.empty() ? Matrix{} : ToArray(plane_matrix_);
    for (int i = 0; i < 3; ++i) {
        for (int jj = 0; jj < 3; ++jj) {
            aligned_plane_matrix_[i * 3 + jj] =
                ry[i * 3] * p[jj] + ry[i * 3 + 1] * p[3 + jj] + ry[i * 3 + 2] * p[6 + jj];
        }
    }

    // Without a requested ROI the factory area is used. The bounds start at its unrotated centre
    // and widen over the four rotated corners.
    const Corners& source = roi_requested_ ? roi_area_ : factory_measuring_area_;
    double xMin = (source[0].first + source[1].first) / 2, xMax = xMin;
    double zMin = (source[0].second + source[2].second) / 2, zMax = zMin;
    for (const auto& [x, z] : source) {
        const double xr = x * c - z * s, zr = z * c + x * s;
        xMin = std::min(xMin, xr), xMax = std::max(xMax, xr);
        zMin = std::min(zMin, zr), zMax = std::max(zMax, zr);
    }
    rotated_bounds_ = {xMin, xMax, zMin, zMax};
    const double xRange = xMax - xMin, zRange = zMax - zMin;
    // A tilted line covers less ground: 80 mm at 60 degrees leaves 40 mm.
    const double effectiveX = angleZ != 0.0 ? xRange * std::cos(angleZ * kDegreeToRadian) : xRange;
    const double effectiveZ = angleX != 0.0 ? zRange * std::cos(angleX * kDegreeToRadian) : zRange;

    const auto codeScale = [this](double factoryExtent, double range, double& scale, double& resolution) {
        // The larger of the two extents is taken, so a small ROI does not make the codes finer
        // than the factory area does. An extent of 80 with a code_span_ of 40960 gives q = 0.5, a
        // scale of 2097152 and a resolution of 80 / 40960 = 0.001953125.
        const double q = code_span_ / std::max(factoryExtent, range) / 1024.0;
        // The fixed values are those of q = 5, so a larger or unusable q falls back to that finest
        // step.
        if (q > 5.0 || !std::isfinite(q) || q <= 0.0) {
            scale = 20971520.0;
            resolution = 0.0001953125;
        } else {
            scale = std::round(q * 4194304.0);
            resolution = 0.0009765625 / q;
        }
    };
    codeScale(factory_measuring_area_[1].first - factory_measuring_area_[0].first, xRange, x_code_scale_,
              x_resolution_);
    codeScale(factory_measuring_area_[2].second - factory_measuring_area_[0].second, zRange, z_code_scale_,
              z_resolution_);

    // The cosine turns negative beyond 90 degrees, and an extent must not. With bounds -40 to 40,
    // 60 degrees and a shift of 5, the area runs from 5 - 20 = -15 to 25.
    const double ax = std::fabs(effectiveX), az = std::fabs(effectiveZ);
    measuring_area_ = {shiftX + (xMin + xMax) / 2 - ax / 2, shiftX + (xMin + xMax + ax) / 2,
                       shiftZ + (zMin + zMax) / 2 - az / 2, shiftZ + (zMin + zMax + az) / 2};
    aligned_measuring_area_ = {{{measuring_area_[0], measuring_area_[2]},
                                {measuring_area_[1], measuring_area_[2]},
                                {measuring_area_[0], measuring_area_[3]},
                                {measuring_area_[1], measuring_area_[3]}}};

    // Plane coordinates of every sensor pixel.
    const Matrix& a = aligned_plane_matrix_;
    // The table is indexed by pixels inside the window, so the window's origin is added: with
    // roi_top_ at 200, row 0 holds the coordinates of sensor row 200.
    const float roiLeft = roi_active_ ? static_cast<float>(roi_left_) : 0.0f;
    const float roiTop = roi_active_ ? static_cast<float>(roi_top_) : 0.0f;
    if (camera_model_) {
        const TitlCameraParamater& model = *camera_model_;
        std::pair<float, float>* entry = pixel_map_.data();
        const std::size_t width = image_width_ > 0 ? static_cast<std::size_t>(image_width_) : 0;
        // An unusable model writes nothing: its pixels keep (0, 0), as pixel by pixel.
        std::vector<float> rowX(width), rowY(width);
        for (std::int32_t i = 0; i < image_height_; ++i) {
            model.UndistortRow(roiLeft, static_cast<float>(i) + roiTop, image_width_, rowX.data(), rowY.data());
            for (std::size_t j = 0; j < width; ++j, ++entry) {
                const float x = rowX[j], y = rowY[j];
                // The matrix is homogeneous, so both numerators are divided by the third row;
                // taking the reciprocal once saves a division per pixel.
                const float inverseW = 1.0f / (a[6] * x + a[7] * y + a[8]);
                entry->first = (a[0] * x + a[1] * y + a[2]) * inverseW;
                entry->second = (a[3] * x + a[4] * y + a[5]) * inverseW;
            }
        }
    }
    // Has to follow the alignment above, since the cells are fitted to aligned_plane_matrix_.
    GenAffineIndex();

    for (int i = 0; i < 9; ++i) {
        const bool thirdColumn = i % 3 == 2;
        aligned_plane_matrix_fixed_[i] =
            FixedPoint(static_cast<double>(a[i]), 16777216.0, thirdColumn ? 67108864 : 536870912);
    }

    // With both angles zero the tilt matrices stay as they are, and alignment_y_extent_ keeps the
    // 0 set at the top.
    if (angleX != 0.0 || angleZ != 0.0) {
        const float ca = static_cast<float>(std::cos(angleX * kDegreeToRadian));
        const float sa = static_cast<float>(std::sin(angleX * kDegreeToRadian));
        const float cg = static_cast<float>(std::cos(angleZ * kDegreeToRadian));
        const float sg = static_cast<float>(std::sin(angleZ * kDegreeToRadian));
        const Matrix rx{1, 0, 0, 0, ca, sa, 0, -sa, ca};
        const Matrix rz{cg, -sg, 0, sg, cg, 0, 0, 0, 1};
        Matrix tr{};
        for (int i = 0; i < 3; ++i) {
            for (int jj = 0; jj < 3; ++jj) {
                // The product rz rx tilts about x first and about z second.
                tr[i * 3 + jj] = rz[i * 3] * rx[jj] + rz[i * 3 + 1] * rx[3 + jj] + rz[i * 3 + 2] * rx[6 + jj];
            }
        }
        tilt_rotation_ = tr;
        // The y that the far corner (xMax, 0, zMax) gets from the tilt. The profile has no y of
        // its own, so the middle element plays no part.
        alignment_y_extent_ = std::fabs(tr[3] * xMax + tr[5] * zMax);
        const float dx = static_cast<float>(x_resolution_), dz = static_cast<float>(z_resolution_);
        const float ix = static_cast<float>(1.0 / x_resolution_), iz = static_cast<float>(1.0 / z_resolution_);
        // Wraps the rotation so that it takes codes to codes: resolution times code gives a
        // length, the rotation acts on lengths, and the inverse resolution leads back. The element
        // from z to x thus becomes tr[2] times dz / dx.
        const std::array<float, 3> left{ix, 1.0f, iz}, right{dx, 1.0f, dz};
        for (int i = 0; i < 3; ++i) {
            for (int jj = 0; jj < 3; ++jj) {
                tilt_rotation_codes_[i * 3 + jj] = left[i] * tr[i * 3 + jj] * right[jj];
            }
        }
    }
    return true;
}

// Fits one affine map per cell, a cheap local replacement for undistortion and homogeneous
// division. Cells are laid out in full-image pixels without the ROI origin, and those in the last
// column and row can reach past the image.
bool ReconstructionImgLightLine::GenAffineIndex() {
    if (!camera_model_) {
        return false;
    }
    const Matrix& a = aligned_plane_matrix_;
    std::vector<std::pair<float, float>> source(4), destination(4);
    cv::Mat affine;
    for (std::int32_t r = 0; r < affine_rows_; ++r) {
        for (std::int32_t c = 0; c < affine_columns_; ++c) {
            const float u0 = static_cast<float>(c * affine_cell_width_);
            const float v0 = static_cast<float>(r * affine_cell_height_);
            const float u1 = static_cast<float>((c + 1) * affine_cell_width_);
            const float v1 = static_cast<float>((r + 1) * affine_cell_height_);
            source = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
            for (int i = 0; i < 4; ++i) {
                float x = 0.0f, y = 0.0f;
                camera_model_->undistort(source[i].first, source[i].second, x, y);
                const float inverseW = 1.0f / (a[6] * x + a[7] * y + a[8]);
                destination[i] = {(a[0] * x + a[1] * y + a[2]) * inverseW, (a[3] * x + a[4] * y + a[5]) * inverseW};
            }
            AffineCell& cell = affine_grid_[static_cast<std::size_t>(r) * affine_columns_ + c];
            if (CalAffine(affine, source, destination)) {
                const float* m = affine.ptr<float>();
                // The first two rows hold the map: x = m0 u + m1 v + m2 and z = m3 u + m4 v + m5.
                cell = {m[0], m[1], m[2], m[3], m[4], m[5]};
            } else {
                // No usable map here (a degenerate or non-finite cell): its
                // points convert to no point rather than to a wrong one.
                cell.fill(kNaN);
            }
        }
    }
    return true;
}

// Least-squares fit of an affine map from source to destination. Three points fix its six values,
// so four cell corners leave a small residual where the true mapping bends. Fewer than three
// points, lists of different length or points on one line return false and leave affine unchanged.
bool ReconstructionImgLightLine::CalAffine(cv::Mat& affine, const std::vector<std::pair<float, float>>& source,
                                           const std::vector<std::pair<float, float>>& destination) {
    const std::size_t n = source.size();
    if (n < 3 || n != destination.size()) {
        return false;
    }
    float mx = 0, my = 0, nx = 0, ny = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += source[i].first, my += source[i].second;
        nx += destination[i].first, ny += destination[i].second;
    }
    const float count = static_cast<float>(n);
    mx /= count, my /= count, nx /= count, ny /= count;
    // The normal equations of the two rows share one 3 x 3 block.
    cv::Matx33f normal = cv::Matx33f::zeros();
    cv::Vec3f rowX(0, 0, 0), rowZ(0, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Working from the means keeps the sums small in single precision: corners at 1600 and
        // 1616 enter as -8 and 8.
        const cv::Vec3f v(source[i].first - mx, source[i].second - my, 1.0f);
        normal += v * v.t();
        rowX += v * (destination[i].first - nx);
        rowZ += v * (destination[i].second - ny);
    }
    cv::Matx33f inverse;
    if (cv::invert(normal, inverse, cv::DECOMP_LU) == 0.0) {
        return false;
    }
    const cv::Vec3f gx = inverse * rowX, gz = inverse * rowZ;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(gx[i]) || !std::isfinite(gz[i])) {
            return false;
        }
    }
    // Tr(n) G Tr(-m).
    affine = (cv::Mat_<float>(3, 3) << gx[0], gx[1], gx[2] - gx[0] * mx - gx[1] * my + nx,  //
              gz[0], gz[1], gz[2] - gz[0] * mx - gz[1] * my + ny,                         //
              0.0f, 0.0f, 1.0f);
    return true;
}

}  // namespace Quorvane::scan
