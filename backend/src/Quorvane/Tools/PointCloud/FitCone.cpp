/*
 * Fits a circular cone to the heights of a grid in one pass over the cells. That pass only gathers
 * power sums of the coordinates up to degree four, and both later fits work on these sums without
 * reading the cloud again. The first fit solves for a general quadric, whose null vector gives the
 * apex. The second moves the sums to that apex and fits a quadric with no linear terms, whose
 * eigenvalues give the opening angle. The order is fixed, since the second fit needs the apex of
 * the first.
 */
#include "Quorvane/Tools/PointCloud/FitCone.h"

#include "Quorvane/Tools/PointCloud/GridWindow.h"

#include <opencv2/core.hpp>

#include <array>
#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr float kEmpty = 1e9F;

// Sums of x^i y^j z^k for i + j + k <= 4.
struct Moments {
    // Indexed in base five, so x y² sits at 1 * 25 + 2 * 5 + 0 = 35. Slots of total degree above 4
    // are never filled and stay zero.
    std::array<double, 125> m{};
    double& at(int i, int j, int k) { return m[static_cast<std::size_t>(i * 25 + j * 5 + k)]; }
    double at(int i, int j, int k) const { return m[static_cast<std::size_t>(i * 25 + j * 5 + k)]; }
    void Add(double x, double y, double z) {
        double xp[5] = {1, x, x * x, x * x * x, x * x * x * x};
        double yp[5] = {1, y, y * y, y * y * y, y * y * y * y};
        double zp[5] = {1, z, z * z, z * z * z, z * z * z * z};
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; i + j <= 4; ++j) {
                for (int k = 0; i + j + k <= 4; ++k) {
                    at(i, j, k) += xp[i] * yp[j] * zp[k];
                }
            }
        }
    }
};

using Exponent = std::array<int, 3>;

// Table lookup for 0 <= k <= n <= 4, for example Binomial(4, 2) = 6; the arguments are not
// checked.
double Binomial(int n, int k) {
    static const double table[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    return table[n][k];
}

// Sum of (x - a)^i (y - b)^j (z - c)^k from the raw moments.
double Shifted(const Moments& m, const Exponent& e, const cv::Vec3d& shift) {
    // Binomial expansion of each factor. For e = (1, 0, 0) it gives -a * m(0,0,0) + m(1,0,0),
    // which is the sum of x minus a times the point count.
    double sum = 0.0;
    for (int p = 0; p <= e[0]; ++p) {
        for (int q = 0; q <= e[1]; ++q) {
            for (int r = 0; r <= e[2]; ++r) {
                sum += Binomial(e[0], p) * Binomial(e[1], q) * Binomial(e[2], r) *
                       std::pow(-shift[0], e[0] - p) * std::pow(-shift[1], e[1] - q) *
                       std::pow(-shift[2], e[2] - r) * m.at(p, q, r);
            }
        }
    }
    return sum;
}

// Multiplying two monomials adds their exponents: xy times xz is (1,1,0) + (1,0,1) = (2,1,1), or
// x²yz.
Exponent Sum(const Exponent& a, const Exponent& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

}  // namespace

bool FitCone::fitCone(const scan::ScanPointCloudMesh& mesh, const Region& region, Apex& apex, double& angle) {
    if (!GridHeightsUsable(mesh)) {
        return false;
    }
    // Without a region the last values are one past the grid, so the loops below, which stop
    // before them, read every cell.
    GridWindow g{0, mesh.width_, 0, mesh.height_};
    bool banded = false;
    double zLow = 0.0;
    double zHigh = 0.0;
    if (region.first) {
        const auto& [x, y, z, width, length, height, unused] = region.second;
        (void)unused;
        g = WindowOf(mesh, x, x + width, y, y + length);
        // Rows on the raw coordinates: only the columns are taken in
        // thousandths.
        scan::GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, y, y + length, g.firstRow, g.lastRow);
        // The last row is not read, so a range of a single row holds no points. An empty column
        // range is caught later by the point count.
        if (g.firstRow >= g.lastRow) {
            return false;
        }
        banded = true;
        zLow = z;
        zHigh = z + height;
    }
    Moments moments;
    std::int64_t n = 0;
    // The region's last row and column stay out, as the stored results expect.
    for (int row = g.firstRow; row < g.lastRow; ++row) {
        for (int column = g.firstColumn; column < g.lastColumn; ++column) {
            const float h =
                mesh.heights_[static_cast<std::size_t>(row) * static_cast<std::size_t>(mesh.width_) +
                              static_cast<std::size_t>(column)];
            // The band is open at both ends: a height equal to zLow or zHigh is left out.
            if (h == kEmpty || (banded && !(zLow < h && h < zHigh))) {
                continue;
            }
            moments.Add(mesh.x_origin_ + column * mesh.x_pitch_, mesh.y_origin_ + row * mesh.y_pitch_, h);
            ++n;
        }
    }
    // Nine coefficients are unknown, so ten points are the least that overdetermine them.
    if (n < 10) {
        return false;
    }
    // General quadric p . v = 1, v = (x², y², z², xy, xz, yz, x, y, z).
    const Exponent v[9] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 1},
                           {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    cv::Mat normal(9, 9, CV_64F);
    cv::Mat rhs(9, 1, CV_64F);
    // Normal equations of the least squares fit: the sum of v vᵀ times p equals the sum of v.
    // Products of two terms reach degree four, the highest that Moments keeps.
    for (int a = 0; a < 9; ++a) {
        for (int b = 0; b < 9; ++b) {
            const Exponent e = Sum(v[a], v[b]);
            normal.at<double>(a, b) = moments.at(e[0], e[1], e[2]);
        }
        rhs.at<double>(a) = moments.at(v[a][0], v[a][1], v[a][2]);
    }
    cv::Mat inverse;
    // A singular system describes no quadric.
    if (cv::invert(normal, inverse, cv::DECOMP_LU) == 0.0) {
        return false;
    }
    const cv::Mat p = inverse * rhs;
    const auto P = [&p](int i) { return p.at<double>(i); };
    // The quadric as hᵀ q h = 0 with h = (x, y, z, 1). Mixed terms occur twice in that product,
    // hence the halves.
    const cv::Matx44d q(P(0), P(3) / 2, P(4) / 2, P(6) / 2,  //
                        P(3) / 2, P(1), P(5) / 2, P(7) / 2,  //
                        P(4) / 2, P(5) / 2, P(2), P(8) / 2,  //
                        P(6) / 2, P(7) / 2, P(8) / 2, -1.0);
    cv::Mat w;
    cv::Mat u;
    cv::Mat vt;
    cv::SVD::compute(cv::Mat(q), w, u, vt, 0);
    // Singular values come in falling order, so index 3 is the smallest. Only a degenerate quadric
    // such as a cone has one near zero, and the matching row of vt is then the apex in homogeneous
    // coordinates.
    if (std::fabs(w.at<double>(3)) >= 0.001) {
        return false;
    }
    const double fourth = vt.at<double>(3, 3);
    // An apex at infinity is a cylinder, not a cone.
    if (fourth == 0.0) {
        return false;
    }
    const cv::Vec3d top(vt.at<double>(3, 0) / fourth, vt.at<double>(3, 1) / fourth,
                        vt.at<double>(3, 2) / fourth);
    apex = {top[0], top[1], top[2]};
    // Quadric without linear terms about the apex.
    const Exponent u6[6] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    cv::Mat s(6, 6, CV_64F);
    for (int a = 0; a < 6; ++a) {
        for (int b = a; b < 6; ++b) {
            s.at<double>(a, b) = s.at<double>(b, a) = Shifted(moments, Sum(u6[a], u6[b]), top);
        }
    }
    cv::Mat w6;
    cv::Mat u6m;
    cv::Mat vt6;
    // The coefficients are the unit vector that makes the sum of squared residuals least, the last
    // row of vt6. Unit length rules out the all-zero solution and gives the 0.1 tolerance below a
    // fixed scale.
    cv::SVD::compute(s, w6, u6m, vt6, 0);
    const auto c = [&vt6](int i) { return vt6.at<double>(5, i); };
    const cv::Matx33d cm(c(0), c(3) / 2, c(4) / 2, c(3) / 2, c(1), c(5) / 2, c(4) / 2, c(5) / 2, c(2));
    cv::Mat values;
    cv::eigen(cv::Mat(cm), values);
    std::array<double, 3> l{values.at<double>(0), values.at<double>(1), values.at<double>(2)};
    // The sign of a singular vector is arbitrary, so the same cone may show one positive
    // eigenvalue or two. Both branches take the pair of nearly equal values as the circular
    // section and the odd one as the axis.
    int positive = 0;
    for (double x : l) {
        positive += x > 0.0 ? 1 : 0;
    }
    // eigen sorts descending: with one positive it is l[0], with two l[0], l[1].
    double r = 0.0;
    if (positive == 1 && std::fabs(l[1] - l[2]) < 0.1) {
        r = -2.0 * l[0] / (l[1] + l[2]);
    } else if (positive == 2 && std::fabs(l[0] - l[1]) < 0.1) {
        r = -2.0 * l[2] / (l[0] + l[1]);
    } else {
        return false;
    }
    // r is the squared tangent of the half angle; the factor doubles the angle and turns it into
    // degrees. A half angle of 30 has r = 1/3, atan(0.577) = 0.5236, and the result is 60.
    angle = std::atan(std::sqrt(r)) * 114.59155902616465;
    return true;
}

}  // namespace Quorvane::tools
