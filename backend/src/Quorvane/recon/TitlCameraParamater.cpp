/*
 * Maps pixels to undistorted normalised coordinates and back through a pair of 3x3 matrices and a
 * radial distortion formula chosen by method. setparameter fills the fields that the method uses
 * and calls K, which builds forward_ and inverse_ and sets valid_ once both are finite. undistort
 * and UndistortRow apply inverse_ and then correct the radius; distort reverses this, bending the
 * point first and then applying forward_. The parameter fields are public, so a direct change to
 * one reaches the matrices only after K runs again. RotationTrans stands apart and shares only the
 * conversion to a float column.
 */
#include "Quorvane/recon/TitlCameraParamater.h"

#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr double kRadianToDegree = 57.29577951308232;

// The values as a float column: a row vector is transposed.
cv::Mat AsFloatColumns(cv::InputArray input) {
    // A 1x3 input becomes 3x1, while a square one such as 3x3 is not transposed, which
    // RotationTrans relies on. The conversion goes into a separate matrix, so the caller's data is
    // not changed.
    cv::Mat values = input.getMat();
    if (values.empty()) {
        return values;
    }
    cv::Mat converted;
    values.convertTo(converted, CV_32F);
    if (converted.rows < converted.cols) {
        converted = converted.t();
    }
    return converted;
}

// A value past the end reads as 0, so a short vector is accepted: eight values for method 1 give
// k1 = k2 = 0, which is no distortion.
float Element(const cv::Mat& column, int index) {
    return index < column.rows ? column.at<float>(index, 0) : 0.0f;
}

using Matrix = std::array<float, 9>;

// Row-major product a b: with column vectors, b acts on the point first and a second.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
        }
    }
    return r;
}

}  // namespace

// Fields that the chosen method does not use keep their earlier values, and any failure leaves
// valid_ false, even if the model was usable before.
bool TitlCameraParamater::setparameter(cv::InputArray values, int chosenMethod) {
    method = chosenMethod;
    valid_ = false;
    const cv::Mat column = AsFloatColumns(values);
    if (column.empty() || chosenMethod < 0 || chosenMethod > 4) {
        return false;
    }
    auto at = [&column](int i) { return Element(column, i); };
    switch (chosenMethod) {
        case 0:
            fx = at(0), fy = at(1), cx = at(2), cy = at(3), s = at(4), d = at(5);
            tilt_angle = at(6), tilt_axis = at(7), k = at(8);
            break;
        case 2:
            fx = at(0), cx = at(1), cy = at(2), tilt_angle = at(3), tilt_axis = at(4), k = at(5);
            break;
        // Methods 1, 3 and 4 take the eight homography entries first; their distortion
        // coefficients start at index 8.
        default:
            for (int i = 0; i < 8; ++i) {
                h[i] = at(i);
            }
            if (chosenMethod == 3) {
                k = at(8);
            } else {
                k1 = at(8), k2 = at(9);
            }
            break;
    }
    return K();
}

bool TitlCameraParamater::K() {
    valid_ = false;
    Matrix forward{};
    if (method == 0 || method == 2) {
        const float theta = static_cast<float>(tilt_angle * kDegreeToRadian);
        const float phi = static_cast<float>(tilt_axis * kDegreeToRadian);
        const float nx = std::cos(phi), ny = std::sin(phi);
        const float c = std::cos(theta), sn = std::sin(theta);
        // Rotation by theta about the axis (cos phi, sin phi, 0), which lies in the image plane.
        // For phi = 0 it is the plain rotation about x: 1, 0, 0 / 0, c, -sn / 0, sn, c.
        const Matrix r{c + nx * nx * (1 - c), nx * ny * (1 - c), ny * sn,
                       nx * ny * (1 - c),     c + ny * ny * (1 - c), -nx * sn,
                       -ny * sn,              nx * sn,           c};
        // Projective map onto the tilted plane, built from the rotation's entries. Without tilt it
        // is the identity, so forward is then the intrinsic matrix alone; for phi = 0 it is c, 0,
        // 0 / 0, 1, 0 / 0, -sn, c.
        Matrix tilt{r[0] * r[8] - r[2] * r[6], r[3] * r[8] - r[5] * r[6], 0.0f,
                    r[1] * r[8] - r[2] * r[7], r[4] * r[8] - r[5] * r[7], 0.0f,
                    r[2],                      r[5],                      r[8]};
        Matrix intrinsic{};
        // Method 0 enters fx and fy as reciprocals and divides the perspective terms by d; method
        // 2 uses fx directly for both axes and no d.
        if (method == 0) {
            tilt[6] = r[2] / d;
            tilt[7] = r[5] / d;
            intrinsic = {static_cast<float>(1.0 / fx), 0.0f, cx, 0.0f, static_cast<float>(1.0 / fy), cy,
                         0.0f, 0.0f, 1.0f};
        } else {
            intrinsic = {fx, 0.0f, cx, 0.0f, fx, cy, 0.0f, 0.0f, 1.0f};
        }
        forward = Multiply(intrinsic, tilt);
    } else if (method == 1 || method == 3 || method == 4) {
        // The values hold the homography column by column, with the ninth entry fixed at 1: h[6]
        // and h[7] are the column and row that the point (0, 0) maps to.
        forward = {h[0], h[3], h[6], h[1], h[4], h[7], h[2], h[5], 1.0f};
    } else {
        return false;
    }
    cv::Matx33f m(forward.data());
    cv::Matx33f inverse;
    // With DECOMP_LU, invert returns 0 for a singular matrix.
    if (cv::invert(m, inverse, cv::DECOMP_LU) == 0.0) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        forward_[i] = forward[i];
        inverse_[i] = inverse.val[i];
        // Division by a zero fx, for example, gives an infinite entry. Returning here may leave
        // the matrices partly written, but valid_ is still false, so undistort does not read them.
        if (!std::isfinite(forward_[i]) || !std::isfinite(inverse_[i])) {
            return false;
        }
    }
    valid_ = true;
    return true;
}

// One pixel's undistorted coordinates by the method given at compile time,
// so a row of them chooses the method once.
template <int Method>
void TitlCameraParamater::UndistortBy(float u, float v, float& x, float& y) const {
    // The pixel goes through the inverse homography, and dividing by w gives the still distorted
    // point whose squared radius r2 drives the correction.
    const std::array<float, 9>& m = inverse_;
    const float w = m[6] * u + m[7] * v + m[8];
    const float xn = (m[0] * u + m[1] * v + m[2]) / w;
    const float yn = (m[3] * u + m[4] * v + m[5]) / w;
    const float r2 = xn * xn + yn * yn;
    if constexpr (Method == 1) {
        const float f = 1.0f + (k1 + k2 * r2) * r2;
        x = xn * f, y = yn * f;
    } else if constexpr (Method == 4) {
        // The coefficient varies with the image row: v is the raw pixel row, not the normalised
        // yn.
        const float f = 1.0f / (1.0f + (k1 + k2 * v) * r2);
        x = xn * f, y = yn * f;
    } else if constexpr (Method == 0) {
        const float divisor = (1.0f + k * r2) * s;
        x = xn / divisor, y = yn / divisor;
    } else {
        const float divisor = 1.0f + k * r2;
        x = xn / divisor, y = yn / divisor;
    }
}

template <int Method>
void TitlCameraParamater::UndistortRowBy(float uOffset, float v, std::int32_t count, float* x, float* y) const {
    for (std::int32_t j = 0; j < count; ++j) {
        // The column is formed as float(j) + uOffset, so a caller who adds the same way gets
        // identical results from undistort.
        UndistortBy<Method>(static_cast<float>(j) + uOffset, v, x[j], y[j]);
    }
}

void TitlCameraParamater::undistort(float u, float v, float& x, float& y) const {
    if (!valid_) {
        return;
    }
    switch (method) {
        case 1:
            return UndistortBy<1>(u, v, x, y);
        case 4:
            return UndistortBy<4>(u, v, x, y);
        case 0:
            return UndistortBy<0>(u, v, x, y);
        // Method 3 lands here with method 2: they differ in how the matrix is built, not in the
        // distortion formula.
        default:
            return UndistortBy<2>(u, v, x, y);
    }
}

void TitlCameraParamater::UndistortRow(float uOffset, float v, std::int32_t count, float* x, float* y) const {
    if (!valid_) {
        return;
    }
    switch (method) {
        case 1:
            return UndistortRowBy<1>(uOffset, v, count, x, y);
        case 4:
            return UndistortRowBy<4>(uOffset, v, count, x, y);
        case 0:
            return UndistortRowBy<0>(uOffset, v, count, x, y);
        default:
            return UndistortRowBy<2>(uOffset, v, count, x, y);
    }
}

void TitlCameraParamater::distort(float x, float y, float& u, float& v) const {
    float px = 0.0f, py = 0.0f;
    const Matrix& m = forward_;
    switch (method) {
        case 1: {
            // The polynomial has no simple inverse, so p = x - dd * p is iterated from the
            // undistorted point until putting p back into the polynomial reproduces x and y to
            // within 1e-7.
            px = x, py = y;
            bool settled = false;
            for (int i = 0; i < 100 && !settled; ++i) {
                const float q2 = px * px + py * py;
                const float dd = (k1 + k2 * q2) * q2;
                const float rx = px * (1.0f + dd) - x, ry = py * (1.0f + dd) - y;
                const double residual = std::sqrt(static_cast<double>(rx * rx + ry * ry));
                px = x - dd * px;
                py = y - dd * py;
                settled = residual < 1e-7;
            }
            // Strong coefficients can make the iteration diverge; the point is then projected as
            // if there were no distortion.
            if (!settled) {
                px = x, py = y;
            }
            break;
        }
        case 0: {
            // Undoes the division by s in undistort before the radius is solved.
            const float qx = s * x, qy = s * y;
            const float f = 2.0f / (1.0f + std::sqrt(1.0f - 4.0f * k * (qx * qx + qy * qy)));
            px = qx * f, py = qy * f;
            break;
        }
        case 2:
        case 3: {
            // Closed inverse of x = p / (1 + k p^2), in a form that also holds for k = 0, where f
            // is 1. For k = 0.16 and x = 1 the root is 0.6 and f = 1.25; back again, 1.25 / (1 +
            // 0.16 * 1.5625) = 1. When 4 k r^2 exceeds 1 the root is NaN, and so is the pixel.
            const float f = 2.0f / (1.0f + std::sqrt(1.0f - 4.0f * k * (x * x + y * y)));
            px = x * f, py = y * f;
            break;
        }
        case 4: {
            const float r2 = x * x + y * y;
            const float f1 = 2.0f / (1.0f + std::sqrt(1.0f - 4.0f * k1 * r2));
            const float p1x = x * f1, p1y = y * f1;
            // The coefficient depends on the pixel row, which is the result being sought. A first
            // pass with k1 alone estimates that row, and the second pass uses it.
            const float rowEstimate = (m[3] * p1x + m[4] * p1y + m[5]) / (m[6] * p1x + m[7] * p1y + m[8]);
            const float f = 2.0f / (1.0f + std::sqrt(1.0f - 4.0f * (k1 + k2 * rowEstimate) * r2));
            px = x * f, py = y * f;
            break;
        }
        default:
            break;
    }
    const float w = m[6] * px + m[7] * py + m[8];
    u = (m[0] * px + m[1] * py + m[2]) / w;
    v = (m[3] * px + m[4] * py + m[5]) / w;
}

cv::Mat RotationTrans(cv::InputArray input) {
    const cv::Mat values = AsFloatColumns(input);
    if (values.rows == 3 && values.cols == 1) {
        float sine[3], cosine[3];
        for (int i = 0; i < 3; ++i) {
            const float angle = static_cast<float>(values.at<float>(i, 0) * kDegreeToRadian);
            sine[i] = std::sin(angle);
            cosine[i] = std::cos(angle);
        }
        const float sa = sine[0], ca = cosine[0], sb = sine[1], cb = cosine[1], sc = sine[2], cc = cosine[2];
        return (cv::Mat_<float>(3, 3) << cb * cc, sb * cc * sa - ca * sc, sa * sc + sb * cc * ca,  //
                cb * sc, ca * cc + sa * sb * sc, ca * sb * sc - sa * cc,                          //
                -sb, sa * cb, ca * cb);
    }
    if (values.rows == 3 && values.cols == 3) {
        const cv::Mat_<float> r(values);
        // At b = +-90 degrees cos(b) is 0: the x angle is then taken as 0 and
        // the z angle from the remaining block, instead of dividing by zero.
        const float b = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -r(2, 0))));
        const float cb = std::cos(b);
        float a = 0.0f, c = 0.0f;
        if (std::fabs(cb) > 1e-6f) {
            const float g = 1.0f / cb;
            a = -std::atan2(-r(2, 1) * g, r(2, 2) * g);
            c = -std::atan2(-r(1, 0) * g, r(0, 0) * g);
        } else {
            // Only the combined turn about x and z can be recovered here: the matrix of (10, 90,
            // 0) comes back as (0, 90, -10), which describes the same rotation.
            c = std::atan2(-r(0, 1), r(1, 1));
        }
        return (cv::Mat_<float>(3, 1) << static_cast<float>(a * kRadianToDegree),
                static_cast<float>(b * kRadianToDegree), static_cast<float>(c * kRadianToDegree));
    }
    return cv::Mat();
}

}  // namespace Quorvane::scan
