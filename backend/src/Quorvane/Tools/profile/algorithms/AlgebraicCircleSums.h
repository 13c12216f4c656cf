#pragma once

#include <cmath>
#include <cstddef>

namespace Quorvane::tools {

// Power sums of the algebraic (least-squares) circle fit, taken about a
// reference point; every term is scaled by the same small factor so that
// the third powers stay tame, which leaves the circle unchanged. Points can
// be taken out again, so a trimmed refit needs no second walk.
class AlgebraicCircleSums {
public:
    // (u, v) relative to the reference point.
    void Add(double u, double v) { Accumulate(u, v, 1.0); }
    void Remove(double u, double v) { Accumulate(u, v, -1.0); }
    std::size_t count() const { return count_; }

    // The circle x^2 + z^2 + A x + B z + C = 0 of least algebraic error;
    // false for fewer than four points, and for nearly collinear or
    // coincident points (the smaller eigenvalue of their scatter below a
    // thousandth of the larger, or 0/0).
    bool Solve(double referenceX, double referenceZ, double& centerX, double& centerZ, double& radius) const {
        if (count_ < 4) {
            return false;
        }
        const double n = static_cast<double>(count_);
        const double g = n * kScale;
        const double c11 = g * suu_ - su_ * su_;
        const double c22 = g * svv_ - sv_ * sv_;
        const double c12 = g * suv_ - su_ * sv_;
        const double h = std::sqrt((c11 - c22) * (c11 - c22) + 4.0 * c12 * c12);
        const double spread = c11 + c22 + h;
        if (!(spread > 0.0) || !((c11 + c22 - h) / spread >= 0.001)) {
            return false;
        }
        const double p = g * (suuu_ + suvv_) - (suu_ + svv_) * su_;
        const double q = g * (svvv_ + suuv_) - (suu_ + svv_) * sv_;
        const double det = c11 * c22 - c12 * c12;
        const double a = (c12 * q - p * c22) / det;
        const double b = (c11 * q - c12 * p) / -det;
        const double squared = a * a + b * b + (sv_ * b + su_ * a + suu_ + svv_) * 8000.0 / n;
        const double x = referenceX - a / 2.0;
        const double z = referenceZ - b / 2.0;
        const double r = 0.5 * std::sqrt(squared);
        if (!(squared > 0.0) || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(r)) {
            return false;
        }
        centerX = x;
        centerZ = z;
        radius = r;
        return true;
    }

private:
    static constexpr double kScale = 5e-4;

    void Accumulate(double u, double v, double sign) {
        const double s = sign * kScale;
        su_ += s * u;
        sv_ += s * v;
        suu_ += s * u * u;
        svv_ += s * v * v;
        suv_ += s * u * v;
        suuu_ += s * u * u * u;
        svvv_ += s * v * v * v;
        suuv_ += s * u * u * v;
        suvv_ += s * u * v * v;
        count_ = sign > 0.0 ? count_ + 1 : count_ - 1;
    }

    double su_ = 0.0, sv_ = 0.0, suu_ = 0.0, svv_ = 0.0, suv_ = 0.0;
    double suuu_ = 0.0, svvv_ = 0.0, suuv_ = 0.0, suvv_ = 0.0;
    std::size_t count_ = 0;
};

}  // namespace Quorvane::tools
