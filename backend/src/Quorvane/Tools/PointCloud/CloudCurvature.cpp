/*
 * Fits a polynomial height surface to a gridded scan by least squares and can turn the result into
 * a fitted cloud and a residual cloud. An excute_fit overload runs init_mask to choose the window
 * and fill fitMask and regionMask, solves through FitWindow, then alternates updata_mask and
 * refitting while outlier rejection is on. Window, scales, masks and order are shared member
 * state, so coefficients mean something only with the window and order they were fitted under. The
 * coefficients describe the negated surface: a height is minus the sum of coefficient times term.
 * compute_z_fit_and_z_diff relies on the window and regionMask left by the last init_mask.
 */
#include "Quorvane/Tools/PointCloud/CloudCurvature.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace Quorvane::tools {

namespace {

// Marks a cell that has no height. Float holds 1e9 exactly, so the plain equality tests against it
// are reliable.
constexpr float kEmpty = 1e9F;
// Eigen values below this share of the largest carry no information.
constexpr double kRelativeCut = 1e-12;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Guards the raw pointer and index arithmetic used later: a cloud whose height array does not
// match its cell count is treated as having no data.
bool HeightsUsable(const scan::ScanPointCloudMesh& cloud) {
    return cloud.CellCount() != 0 && cloud.heights_.size() == cloud.CellCount();
}

// Heights are stored row by row. There is no bounds check, so the caller keeps column and row
// inside the cloud.
float HeightAt(const scan::ScanPointCloudMesh& cloud, std::int32_t column, std::int32_t row) {
    return cloud.heights_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cloud.width_) +
                          static_cast<std::size_t>(column)];
}

// Chebyshev values T_0 .. T_n at u.
void Chebyshev(double u, int n, double* out) {
    out[0] = 1.0;
    if (n >= 1) {
        out[1] = u;
    }
    // Three-term recurrence T_k = 2u T_(k-1) - T_(k-2). At u = 0.5 it gives T_2 = 2 * 0.5 * 0.5 -
    // 1 = -0.5 and T_3 = 2 * 0.5 * -0.5 - 0.5 = -1. The caller provides room for n + 1 values.
    for (int k = 2; k <= n; ++k) {
        out[k] = 2.0 * u * out[k - 1] - out[k - 2];
    }
}

}  // namespace

// Takes inclusive cloud indices and resets everything that depends on the window. Earlier
// coefficients no longer match afterwards, because centre and scale have changed.
void CloudCurvature::SetWindow(std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1) {
    firstColumn = c0;
    firstRow = r0;
    lastColumn = c1;
    lastRow = r1;
    windowColumns = c1 - c0 + 1;
    windowRows = r1 - r0 + 1;
    // With an even size the centre sits past the middle: 4 columns give centre 2 and offsets -2 to
    // 1, which the scale 1/2 maps to -1 to 0.5. The 1 inside the max below keeps a single-cell
    // window from dividing by zero.
    centreColumn = windowColumns / 2;
    centreRow = windowRows / 2;
    // The terms run over [-1, 1] across the window so that high orders keep
    // their precision whatever the pitch and size.
    xScale_ = 1.0 / std::max({1, centreColumn, windowColumns - 1 - centreColumn});
    yScale_ = 1.0 / std::max({1, centreRow, windowRows - 1 - centreRow});
    const auto cells = static_cast<std::size_t>(std::max(0, windowColumns)) *
                       static_cast<std::size_t>(std::max(0, windowRows));
    // Both masks start cleared, so the callers only have to mark the cells they take. fitMask
    // later loses rejected outliers while regionMask keeps the full selection.
    fitMask.assign(cells, 0);
    regionMask.assign(cells, 0);
}

// Selects the whole cloud. When the heights are unusable the window is still set but both masks
// stay zero, and FitWindow then refuses the same cloud.
void CloudCurvature::init_mask(const scan::ScanPointCloudMesh& cloud) {
    xPitch = cloud.x_pitch_;
    yPitch = cloud.y_pitch_;
    SetWindow(0, 0, cloud.width_ - 1, cloud.height_ - 1);
    if (!HeightsUsable(cloud)) {
        return;
    }
    constexpr std::size_t kCellsPerBlock = 1 << 16;
    // Blocks cover disjoint index ranges and each mask element is its own byte, so no two blocks
    // write the same memory.
    ForEachBlock(BlockCount(fitMask.size(), kCellsPerBlock), [&](std::size_t block) {
        const std::size_t end = std::min(fitMask.size(), (block + 1) * kCellsPerBlock);
        for (std::size_t i = block * kCellsPerBlock; i < end; ++i) {
            fitMask[i] = regionMask[i] = cloud.heights_[i] != kEmpty ? 1 : 0;
        }
    });
}

// Converts a region in cloud coordinates to inclusive cell indices. The result has columnCount 0
// when no cell falls inside, and init_mask and isinpolyrectangle test only that count.
void CloudCurvature::regiontoregionint(const scan::ScanPointCloudMesh& cloud,
                                       const scan::RegionInform& region, regionint& range) const {
    range = regionint{};
    const double x0 = cloud.x_origin_;
    const double x1 = cloud.x_end_;
    const double y0 = cloud.y_origin_;
    const double y1 = cloud.y_end_;
    // The negated comparisons also turn away a NaN pitch, which a test for pitch <= 0 would let
    // through to the divisions below.
    if (region.x_min_ > x1 || region.x_max_ < x0 || region.y_min_ > y1 || region.y_max_ < y0 ||
        !(cloud.x_pitch_ > 0.0) || !(cloud.y_pitch_ > 0.0)) {
        return;
    }
    const double xMin = std::max(region.x_min_, x0);
    const double yMin = std::max(region.y_min_, y0);
    const double xMax = std::min(region.x_max_, x1);
    const double yMax = std::min(region.y_max_, y1);
    // Rounding the start up and the end down keeps just the cells whose position lies within the
    // region. With origin 0, pitch 0.5 and x from 1.2 to 2.9, ceil(2.4) = 3 and floor(5.8) = 5, so
    // columns 3 to 5 are taken.
    range.firstColumn = static_cast<std::int32_t>(std::ceil((xMin - x0) / cloud.x_pitch_));
    range.firstRow = static_cast<std::int32_t>(std::ceil((yMin - y0) / cloud.y_pitch_));
    range.lastColumn =
        std::min(cloud.width_ - 1, static_cast<std::int32_t>(std::floor((xMax - x0) / cloud.x_pitch_)));
    range.lastRow =
        std::min(cloud.height_ - 1, static_cast<std::int32_t>(std::floor((yMax - y0) / cloud.y_pitch_)));
    range.columnCount = std::max(0, range.lastColumn - range.firstColumn + 1);
    range.rowCount = std::max(0, range.lastRow - range.firstRow + 1);
    // A range without rows must also report no columns, since emptiness is judged by columnCount
    // alone.
    if (range.rowCount == 0) {
        range.columnCount = 0;
    }
}

// Selects the cells inside at least one region, in a window that is the bounding box of all
// non-empty ranges. On a false return the previous window and masks are left as they were; only
// the pitches have been updated.
bool CloudCurvature::init_mask(const scan::ScanPointCloudMesh& cloud,
                               const std::vector<scan::RegionInform>& list) {
    xPitch = cloud.x_pitch_;
    yPitch = cloud.y_pitch_;
    if (list.empty()) {
        return false;
    }
    // Keeps one entry per region, empty ones included, so that index k still pairs with zRanges[k]
    // in isinpolyrectangle.
    std::vector<regionint> ranges(list.size());
    bool any = false;
    std::int32_t c0 = 0;
    std::int32_t r0 = 0;
    std::int32_t c1 = 0;
    std::int32_t r1 = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        regiontoregionint(cloud, list[k], ranges[k]);
        const regionint& r = ranges[k];
        if (r.columnCount == 0) {
            continue;
        }
        // The first non-empty range sets the box and later ones widen it. Starting from the zero
        // initial values instead would drag the box to the cloud's corner.
        c0 = any ? std::min(c0, r.firstColumn) : r.firstColumn;
        r0 = any ? std::min(r0, r.firstRow) : r.firstRow;
        c1 = any ? std::max(c1, r.lastColumn) : r.lastColumn;
        r1 = any ? std::max(r1, r.lastRow) : r.lastRow;
        any = true;
    }
    if (!any || !HeightsUsable(cloud)) {
        return false;
    }
    SetWindow(c0, r0, c1, r1);
    for (std::int32_t row = r0; row <= r1; ++row) {
        for (std::int32_t column = c0; column <= c1; ++column) {
            const float h = HeightAt(cloud, column, row);
            // Skipped cells need no write, because SetWindow has already cleared both masks.
            if (h == kEmpty) {
                continue;
            }
            const bool taken = isinpolyrectangle(column, row, h, ranges);
            const std::size_t i =
                static_cast<std::size_t>(row - r0) * static_cast<std::size_t>(windowColumns) +
                static_cast<std::size_t>(column - c0);
            fitMask[i] = regionMask[i] = taken ? 1 : 0;
        }
    }
    return true;
}

// Evaluates the basis that FitWindow solves for, at an offset in cells from the window centre.
// Terms run by total degree and, within a degree, by rising row order: for order 2 that is 1, u,
// v, T_2(u), uv, T_2(v). RowFactors, FitWindow and ScaledToMetric use the same sequence, so it has
// to change in all of them together.
void CloudCurvature::get_polynomial(double dx, double dy, std::vector<double>& terms) const {
    const int n = std::clamp(order, 0, kMaxOrder);
    double tx[kMaxOrder + 1];
    double ty[kMaxOrder + 1];
    Chebyshev(dx * xScale_, n, tx);
    Chebyshev(dy * yScale_, n, ty);
    terms.resize(static_cast<std::size_t>(get_col_num(n)));
    std::size_t t = 0;
    for (int d = 0; d <= n; ++d) {
        for (int k = 0; k <= d; ++k) {
            terms[t++] = tx[d - k] * ty[k];
        }
    }
}

// Plain repeated multiplication that leaves both arguments unchanged. An exponent of zero or below
// skips the loop and gives 1.
double pow1(double& base, int& exponent) {
    double value = 1.0;
    for (int i = 0; i < exponent; ++i) {
        value *= base;
    }
    return value;
}

// Builds monomials x^(d-k) y^k of the metric offsets, not the scaled Chebyshev terms, so
// FitWindow's coefficients cannot be applied to them directly. starts gives the position of each
// degree's first term, and positions that no degree writes stay zero.
void CloudCurvature::get_polynomial3(double dx, double dy, std::vector<double>& terms,
                                     std::vector<double>& xPowers, std::vector<double>& yPowers,
                                     const std::vector<int>& starts) const {
    const int n = std::clamp(order, 0, kMaxOrder);
    const auto size = static_cast<std::size_t>(n + 1);
    xPowers.resize(size);
    yPowers.resize(size);
    terms.assign(static_cast<std::size_t>(get_col_num(n)), 0.0);
    const double x = dx * xPitch, y = dy * yPitch;
    xPowers[0] = yPowers[0] = 1.0;
    for (std::size_t p = 1; p < size; ++p) {
        xPowers[p] = xPowers[p - 1] * x;
        yPowers[p] = yPowers[p - 1] * y;
    }
    for (int d = 0; d <= n; ++d) {
        // A short start list falls back on the start every degree has.
        const int start = static_cast<std::size_t>(d) < starts.size() ? starts[static_cast<std::size_t>(d)]
                                                                       : d * (d + 1) / 2;
        for (int k = 0; k <= d; ++k) {
            const auto t = static_cast<std::size_t>(start + k);
            // Drops terms that a supplied start would place outside the vector.
            if (start >= 0 && t < terms.size()) {
                terms[t] = xPowers[static_cast<std::size_t>(d - k)] * yPowers[static_cast<std::size_t>(k)];
            }
        }
    }
}

namespace {

void MetricPowers(double x, double y, int n, std::vector<double>& xPowers, std::vector<double>& yPowers) {
    xPowers.resize(static_cast<std::size_t>(n + 1));
    yPowers.resize(static_cast<std::size_t>(n + 1));
    for (int p = 0; p <= n; ++p) {
        // std::pow(0, 0) is 1, so the constant term stays 1 at the window centre where both
        // offsets are zero.
        xPowers[static_cast<std::size_t>(p)] = std::pow(x, p);
        yPowers[static_cast<std::size_t>(p)] = std::pow(y, p);
    }
}

}  // namespace

// Gives metric monomials in the same degree order as the three-argument overload, but in a
// different basis; coefficients of one do not fit the other. The power vectors are handed back to
// the caller as well.
void CloudCurvature::get_polynomial(double dx, double dy, std::vector<double>& terms,
                                    std::vector<double>& xPowers, std::vector<double>& yPowers) const {
    const int n = std::clamp(order, 0, kMaxOrder);
    MetricPowers(dx * xPitch, dy * yPitch, n, xPowers, yPowers);
    terms.resize(static_cast<std::size_t>(get_col_num(n)));
    std::size_t t = 0;
    for (int d = 0; d <= n; ++d) {
        for (int k = 0; k <= d; ++k) {
            terms[t++] = xPowers[static_cast<std::size_t>(d - k)] * yPowers[static_cast<std::size_t>(k)];
        }
    }
}

// Yields the same terms as the five-argument get_polynomial, assembled one degree at a time
// through get_subpolynomial.
void CloudCurvature::get_polynomial2(double dx, double dy, std::vector<double>& terms,
                                     std::vector<double>& xPowers, std::vector<double>& yPowers) const {
    const int n = std::clamp(order, 0, kMaxOrder);
    MetricPowers(dx * xPitch, dy * yPitch, n, xPowers, yPowers);
    terms.clear();
    terms.reserve(static_cast<std::size_t>(get_col_num(n)));
    std::vector<double> degree;
    for (int d = 0; d <= n; ++d) {
        get_subpolynomial(xPowers, yPowers, d, degree);
        terms.insert(terms.end(), degree.begin(), degree.end());
    }
}

// Writes the d + 1 products of total degree d. A product whose power is not supplied stays zero,
// and d = -1 gives an empty result.
void CloudCurvature::get_subpolynomial(const std::vector<double>& xPowers, const std::vector<double>& yPowers,
                                       int d, std::vector<double>& out) {
    out.assign(static_cast<std::size_t>(std::max(0, d + 1)), 0.0);
    for (int k = 0; k <= d; ++k) {
        const auto xi = static_cast<std::size_t>(d - k), yi = static_cast<std::size_t>(k);
        if (xi < xPowers.size() && yi < yPowers.size()) {
            out[static_cast<std::size_t>(k)] = xPowers[xi] * yPowers[yi];
        }
    }
}

// A cell belongs if one range contains it and its height lies in the band with the same index, all
// limits included. A range without a band accepts practically every height.
bool CloudCurvature::isinpolyrectangle(std::int32_t column, std::int32_t row, double z,
                                       const std::vector<regionint>& ranges) const {
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const regionint& r = ranges[k];
        const auto band = k < zRanges.size() ? zRanges[k] : std::pair<double, double>{-1e300, 1e300};
        if (r.columnCount != 0 && r.firstColumn <= column && column <= r.lastColumn && r.firstRow <= row &&
            row <= r.lastRow && band.first <= z && z <= band.second) {
            return true;
        }
    }
    return false;
}

// Tabulates T_0 to T_n once per window column and row, n + 1 values side by side for each. The
// stride follows the n passed in: VisitFitted asks for the order itself, FitWindow for twice the
// order.
void CloudCurvature::TermTables(int n, std::vector<double>& columns, std::vector<double>& rows) const {
    const auto stride = static_cast<std::size_t>(n + 1);
    columns.assign(static_cast<std::size_t>(std::max(0, windowColumns)) * stride, 0.0);
    rows.assign(static_cast<std::size_t>(std::max(0, windowRows)) * stride, 0.0);
    for (std::int32_t k = 0; k < windowColumns; ++k) {
        Chebyshev((k - centreColumn) * xScale_, n, columns.data() + static_cast<std::size_t>(k) * stride);
    }
    for (std::int32_t j = 0; j < windowRows; ++j) {
        Chebyshev((j - centreRow) * yScale_, n, rows.data() + static_cast<std::size_t>(j) * stride);
    }
}

// Collapses the surface to a polynomial in the column for one fixed row: factors[a] is the sum
// over b of c[a,b] T_b(v). A cell then costs n + 1 products instead of one for each term.
// Coefficients missing from a short c count as zero.
void CloudCurvature::RowFactors(const std::vector<double>& c, const double* rowTerms, int n,
                                double* factors) const {
    for (int i = 0; i <= n; ++i) {
        factors[i] = 0.0;
    }
    std::size_t t = 0;
    for (int d = 0; d <= n; ++d) {
        for (int k = 0; k <= d; ++k, ++t) {
            if (t < c.size()) {
                factors[d - k] += c[t] * rowTerms[k];
            }
        }
    }
}

// Calls visit(window index, height, fitted height) for masked cells that hold a height, row by row
// within rowBegin to rowEnd, clipped to the window. The cloud must cover the window chosen by
// init_mask, as the row pointers are not checked against its size. Nothing is visited when the
// mask does not match the window.
template <class Visit>
void CloudCurvature::VisitFitted(const scan::ScanPointCloudMesh& cloud, const std::vector<double>& c,
                                 const std::vector<std::uint8_t>& mask, Visit&& visit, std::int32_t rowBegin,
                                 std::int32_t rowEnd) const {
    if (!HeightsUsable(cloud) || mask.size() != static_cast<std::size_t>(std::max(0, windowColumns)) *
                                                    static_cast<std::size_t>(std::max(0, windowRows))) {
        return;
    }
    const int n = std::clamp(order, 0, kMaxOrder);
    const auto stride = static_cast<std::size_t>(n + 1);
    std::vector<double> columnTerms;
    std::vector<double> rowTerms;
    TermTables(n, columnTerms, rowTerms);
    // The column terms by degree, so a row's cells take each degree side by
    // side; every cell's fitted height is still its own chain of products
    // in degree order.
    const auto columns = static_cast<std::size_t>(windowColumns);
    std::vector<double> byDegree(stride * columns);
    for (std::size_t k = 0; k < columns; ++k) {
        for (std::size_t p = 0; p < stride; ++p) {
            byDegree[p * columns + k] = columnTerms[k * stride + p];
        }
    }
    std::vector<double> fitted(columns);
    double factors[kMaxOrder + 1];
    for (std::int32_t j = std::max(0, rowBegin); j < std::min(windowRows, rowEnd); ++j) {
        RowFactors(c, rowTerms.data() + static_cast<std::size_t>(j) * stride, n, factors);
        std::fill(fitted.begin(), fitted.end(), 0.0);
        for (std::size_t p = 0; p < stride; ++p) {
            const double factor = factors[p];
            const double* tu = byDegree.data() + p * columns;
            for (std::size_t k = 0; k < columns; ++k) {
                // Subtracting applies the sign convention of the fit, so fitted already holds a
                // height rather than its negative.
                fitted[k] -= factor * tu[k];
            }
        }
        const std::size_t row = static_cast<std::size_t>(j) * columns;
        const float* line = cloud.heights_.data() +
                            static_cast<std::size_t>(firstRow + j) * static_cast<std::size_t>(cloud.width_) +
                            static_cast<std::size_t>(firstColumn);
        for (std::size_t k = 0; k < columns; ++k) {
            const float h = line[k];
            if (h == kEmpty || mask[row + k] == 0) {
                continue;
            }
            visit(row + k, h, fitted[k]);
        }
    }
}

// Evaluates a single cell given by window indices, not cloud indices. An empty c gives 0, and the
// minus on return undoes the sign of the coefficients.
double CloudCurvature::FittedHeight(std::int32_t windowColumn, std::int32_t windowRow,
                                    const std::vector<double>& c) const {
    if (c.empty()) {
        return 0.0;
    }
    // Reused between calls to avoid an allocation per cell, and kept per thread so that concurrent
    // callers do not share it.
    thread_local std::vector<double> terms;
    get_polynomial(windowColumn - centreColumn, windowRow - centreRow, terms);
    double f = 0.0;
    for (std::size_t i = 0; i < terms.size() && i < c.size(); ++i) {
        f += c[i] * terms[i];
    }
    return -f;
}

namespace {

// The normal equations' sums of a block of sampled rows. Products of
// Chebyshev values fold into single values, T_a T_c = (T_(a+c) + T_|a-c|) / 2,
// so a cell adds its column's T_0 .. T_2n and its height times T_0 .. T_n,
// and each row's sums meet the row's own values once.
struct ChebyshevSums {
    // rowDegree x columnDegree, each 0 .. 2n: sum of T_p(v) T_m(u).
    std::array<double, (2 * CloudCurvature::kMaxOrder + 1) * (2 * CloudCurvature::kMaxOrder + 1)> cross{};
    // rowDegree x columnDegree, each 0 .. n: sum of h T_b(v) T_a(u).
    std::array<double, (CloudCurvature::kMaxOrder + 1) * (CloudCurvature::kMaxOrder + 1)> heights{};
    // Number of sampled cells behind the sums; FitWindow requires at least three in total.
    std::int64_t used = 0;
};

// Strides follow the highest supported order, not the current one, so the fixed arrays are indexed
// alike for any n.
constexpr int kSumsStride = 2 * CloudCurvature::kMaxOrder + 1;
constexpr int kHeightsStride = CloudCurvature::kMaxOrder + 1;
// Sampled rows per block: fixed, so the sums come out the same on any
// number of cores.
constexpr std::int32_t kRowsPerBlock = 16;

// The map from coefficients of the scaled terms T_a(u) T_b(v) to those of
// the millimetre terms x^i y^j, with u = rhoX x and v = rhoY y.
Eigen::MatrixXd ScaledToMetric(int n, double rhoX, double rhoY) {
    // chebyshev[a][i]: coefficient of u^i in T_a(u).
    std::vector<std::vector<double>> chebyshev(static_cast<std::size_t>(n + 1),
                                               std::vector<double>(static_cast<std::size_t>(n + 1), 0.0));
    chebyshev[0][0] = 1.0;
    if (n >= 1) {
        chebyshev[1][1] = 1.0;
    }
    // Same recurrence applied to coefficients: multiplying by 2u moves each one up a power. For a
    // = 2 it gives -1, 0, 2, that is 2u^2 - 1. Entries above a row's degree are zero, which keeps
    // the read from row a - 2 valid at i = a.
    for (int a = 2; a <= n; ++a) {
        for (int i = 0; i <= a; ++i) {
            const double up = i > 0 ? 2.0 * chebyshev[a - 1][i - 1] : 0.0;
            chebyshev[a][i] = up - chebyshev[a - 2][i];
        }
    }
    const int terms = CloudCurvature::get_col_num(n);
    Eigen::MatrixXd map = Eigen::MatrixXd::Zero(terms, terms);
    int column = 0;
    for (int d = 0; d <= n; ++d) {
        for (int b = 0; b <= d; ++b, ++column) {
            const int a = d - b;
            int row = 0;
            for (int e = 0; e <= n; ++e) {
                for (int j = 0; j <= e; ++j, ++row) {
                    const int i = e - j;
                    // T_a(u) T_b(v) expands only into powers up to a and b, so the remaining
                    // entries of this column stay zero.
                    if (i <= a && j <= b) {
                        map(row, column) =
                            chebyshev[a][i] * chebyshev[b][j] * std::pow(rhoX, i) * std::pow(rhoY, j);
                    }
                }
            }
        }
    }
    return map;
}

}  // namespace

// Accumulates the normal equations over sampled cells in fitMask and solves them by eigen
// decomposition. result is written only on success, so a failed refit leaves the previous
// coefficients in place.
bool CloudCurvature::FitWindow(const scan::ScanPointCloudMesh& cloud, std::vector<double>& result) {
    if (!HeightsUsable(cloud) || windowColumns <= 0 || windowRows <= 0) {
        return false;
    }
    const int n = std::clamp(order, 0, kMaxOrder);
    const int terms = get_col_num(n);
    const int step = std::max(1, sampleStep);
    const auto start = Clock::now();
    // T_0 .. T_2n of every window column and row.
    const int wide = 2 * n;
    std::vector<double> columnTerms;
    std::vector<double> rowTerms;
    TermTables(wide, columnTerms, rowTerms);
    const auto stride = static_cast<std::size_t>(wide + 1);
    // Rounds up so that the last partial step is still sampled: 10 rows with step 3 give 4
    // samples, rows 0, 3, 6 and 9.
    const std::int32_t sampledRows = (windowRows + step - 1) / step;
    std::vector<ChebyshevSums> blocks(BlockCount(static_cast<std::size_t>(sampledRows), kRowsPerBlock));
    // Each block fills only its own sums, so the workers need no locking. Adding the blocks
    // afterwards in index order keeps the floating-point result repeatable.
    ForEachBlock(blocks.size(), [&](std::size_t block) {
        ChebyshevSums& sums = blocks[block];
        std::array<double, kSumsStride> rowValues{};
        std::array<double, kHeightsStride> rowHeights{};
        const auto first = static_cast<std::int32_t>(block) * kRowsPerBlock;
        const std::int32_t end = std::min(sampledRows, first + kRowsPerBlock);
        for (std::int32_t sampled = first; sampled < end; ++sampled) {
            const std::int32_t j = sampled * step;
            rowValues.fill(0.0);
            rowHeights.fill(0.0);
            const std::uint8_t* mask = fitMask.data() + static_cast<std::size_t>(j) * windowColumns;
            const float* line =
                cloud.heights_.data() +
                static_cast<std::size_t>(firstRow + j) * static_cast<std::size_t>(cloud.width_) +
                static_cast<std::size_t>(firstColumn);
            std::int64_t used = 0;
            for (std::int32_t k = 0; k < windowColumns; k += step) {
                const float h = line[k];
                if (mask[k] == 0 || h == kEmpty) {
                    continue;
                }
                const double* tu = columnTerms.data() + static_cast<std::size_t>(k) * stride;
                // Column values are needed up to 2n because the product of two terms of order n
                // folds into T_2n.
                for (int m = 0; m <= wide; ++m) {
                    rowValues[m] += tu[m];
                }
                for (int a = 0; a <= n; ++a) {
                    rowHeights[a] += h * tu[a];
                }
                ++used;
            }
            if (used == 0) {
                continue;
            }
            sums.used += used;
            const double* tv = rowTerms.data() + static_cast<std::size_t>(j) * stride;
            // The row value is the same for every cell of the row, so it multiplies the finished
            // row sums once here instead of once per cell.
            for (int p = 0; p <= wide; ++p) {
                for (int m = 0; m <= wide; ++m) {
                    sums.cross[p * kSumsStride + m] += tv[p] * rowValues[m];
                }
            }
            for (int b = 0; b <= n; ++b) {
                for (int a = 0; a <= n; ++a) {
                    sums.heights[b * kHeightsStride + a] += tv[b] * rowHeights[a];
                }
            }
        }
    });
    ChebyshevSums total;
    for (const ChebyshevSums& sums : blocks) {
        for (std::size_t i = 0; i < total.cross.size(); ++i) {
            total.cross[i] += sums.cross[i];
        }
        for (std::size_t i = 0; i < total.heights.size(); ++i) {
            total.heights[i] += sums.heights[i];
        }
        total.used += sums.used;
    }
    const std::int64_t used = total.used;
    // Term p is T_(d - q)(u) T_q(v).
    std::vector<std::pair<int, int>> degrees;
    for (int d = 0; d <= n; ++d) {
        for (int q = 0; q <= d; ++q) {
            degrees.emplace_back(d - q, q);
        }
    }
    Eigen::MatrixXd a(terms, terms);
    Eigen::VectorXd b(terms);
    const auto cross = [&](int p, int m) { return total.cross[p * kSumsStride + m]; };
    for (int i = 0; i < terms; ++i) {
        const auto [a1, b1] = degrees[static_cast<std::size_t>(i)];
        // Only the lower triangle is filled; the solver below reads the matrix through a lower
        // self-adjoint view and never touches the rest.
        for (int k = 0; k <= i; ++k) {
            const auto [a2, b2] = degrees[static_cast<std::size_t>(k)];
            const int columnSum = a1 + a2, columnDifference = std::abs(a1 - a2);
            const int rowSum = b1 + b2, rowDifference = std::abs(b1 - b2);
            // Each direction folds into two values with a factor of one half, hence four sums and
            // 0.25. For u times u the column part is (T_2 + T_0) / 2, which at u = 0.5 is (-0.5 +
            // 1) / 2 = 0.25.
            a(i, k) = 0.25 * (cross(rowSum, columnSum) + cross(rowSum, columnDifference) +
                              cross(rowDifference, columnSum) + cross(rowDifference, columnDifference));
        }
        // The minus makes the solution describe the negated heights, and VisitFitted and
        // FittedHeight negate again. Changing the sign here requires changing it in both.
        b[i] = -total.heights[b1 * kHeightsStride + a1];
    }
    if (used < 3) {
        return false;
    }
    const auto accumulated = Clock::now();
    accumulateMs = Milliseconds(start, accumulated);
    // Minimum-norm solution: directions without support add nothing.
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a.selfadjointView<Eigen::Lower>());
    const Eigen::VectorXd& lambda = solver.eigenvalues();
    const Eigen::MatrixXd& v = solver.eigenvectors();
    const double largest = lambda.cwiseAbs().maxCoeff();
    Eigen::VectorXd w = v.transpose() * b;
    std::vector<int> open;
    for (int k = 0; k < terms; ++k) {
        // Eigenvalues near zero belong to combinations of terms the sampled cells cannot tell
        // apart. Dividing by them would blow noise up into huge coefficients, so they contribute
        // zero and are remembered in open.
        const bool dropped = lambda[k] <= kRelativeCut * largest || lambda[k] <= 0.0;
        w[k] = dropped ? 0.0 : w[k] / lambda[k];
        if (dropped) {
            open.push_back(k);
        }
    }
    Eigen::VectorXd c = v * w;
    if (!open.empty() && xPitch > 0.0 && yPitch > 0.0 && std::isfinite(xScale_ / xPitch) &&
        std::isfinite(yScale_ / yPitch)) {
        // Where the cells leave the surface open, the surface among the
        // least-squares ones whose millimetre coefficients are smallest.
        const Eigen::MatrixXd map = ScaledToMetric(n, xScale_ / xPitch, yScale_ / yPitch);
        Eigen::MatrixXd directions(terms, static_cast<Eigen::Index>(open.size()));
        for (std::size_t k = 0; k < open.size(); ++k) {
            directions.col(static_cast<Eigen::Index>(k)) = v.col(open[k]);
        }
        const Eigen::MatrixXd mapped = map * directions;
        const Eigen::VectorXd shift = mapped.completeOrthogonalDecomposition().solve(-(map * c));
        // Moving along the open directions leaves the fit at the sampled cells practically
        // unchanged, as those directions have almost no effect there.
        c += directions * shift;
    }
    solveMs = Milliseconds(accumulated, Clock::now());
    result.assign(c.data(), c.data() + terms);
    return true;
}

bool CloudCurvature::fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& c) {
    return FitWindow(cloud, c);
}

bool CloudCurvature::fit2(const scan::ScanPointCloudMesh& cloud, std::vector<double>& c) {
    return FitWindow(cloud, c);
}

// Removes outliers from fitMask, judged by height minus the surface held in the coefficients
// member. Only cells still in fitMask are visited, so a rejected cell does not return until the
// next init_mask. A false return tells excute_fit to stop its passes.
bool CloudCurvature::updata_mask(const scan::ScanPointCloudMesh& cloud) {
    const std::size_t cells = fitMask.size();
    // Cells that are not visited keep kEmpty, which the loops below use to leave them alone.
    std::vector<float> residual(cells, kEmpty);
    std::vector<float> positive;
    std::vector<float> negative;
    VisitFitted(cloud, coefficients, fitMask, [&](std::size_t i, float h, double f) {
        const float r = h - static_cast<float>(f);
        residual[i] = r;
        if (r > 0.0F) {
            positive.push_back(r);
        } else if (r < 0.0F) {
            negative.push_back(r);
        }
    });
    if (positive.empty()) {
        return false;
    }
    bool cleared = false;
    if (rejectionMode != 0) {
        for (std::size_t i = 0; i < cells; ++i) {
            const float r = residual[i];
            if (r == kEmpty) {
                continue;
            }
            // Side 0 rejects below the surface, 1 above it and 2 on both sides. negativeDistance
            // is a magnitude, negated here, and a residual exactly at a limit is rejected too.
            if ((rejectionSide == 0 || rejectionSide == 2) && r <= -negativeDistance) {
                fitMask[i] = 0;
                cleared = true;
            } else if ((rejectionSide == 1 || rejectionSide == 2) && r >= positiveDistance) {
                fitMask[i] = 0;
                cleared = true;
            }
        }
        return cleared;
    }
    // The share of each sign is cut down to a whole count: 250 positive residuals with a share of
    // 0.01 give 2.5, so 2. When both counts are zero there is nothing to reject and the passes
    // end. An empty negative list gives a count of 0, so it is never indexed below.
    const auto kp = static_cast<std::size_t>(static_cast<float>(positive.size()) * positiveShare);
    const auto kq = static_cast<std::size_t>(static_cast<float>(negative.size()) * negativeShare);
    if (kp == 0 && kq == 0) {
        return false;
    }
    std::sort(positive.begin(), positive.end());
    std::sort(negative.begin(), negative.end());
    // After the ascending sort the strongest negatives come first and the strongest positives
    // last. With kp = 2 of 250 the upper limit is positive[248], the second largest; residuals
    // equal to a limit go as well, so ties can remove more than the count. A zero count puts the
    // limit out of practical reach.
    const double lower = kq > 0 ? negative[std::min(kq, negative.size()) - 1] : -1e9;
    const double upper = kp > 0 ? positive[positive.size() - std::min(kp, positive.size())] : 1e9;
    for (std::size_t i = 0; i < cells; ++i) {
        const float r = residual[i];
        if (r != kEmpty && (r <= lower || r >= upper)) {
            fitMask[i] = 0;
        }
    }
    return true;
}

// The return value reports the first fit. A later pass that finds nothing to reject or fails to
// solve only ends the loop, and c keeps the last successful solution.
bool CloudCurvature::excute_fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& c) {
    init_mask(cloud);
    const bool ok = fit(cloud, c);
    if (!ok || !rejectOutliers) {
        return ok;
    }
    const int passes = rejectionMode != 0 ? distancePasses : sharePasses;
    for (int pass = 0; pass < passes; ++pass) {
        if (!updata_mask(cloud) || !fit(cloud, c)) {
            break;
        }
    }
    return ok;
}

// Same sequence for a list of regions. If they select no cell, it returns before any fitting and c
// is unchanged.
bool CloudCurvature::excute_fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& c,
                                const std::vector<scan::RegionInform>& list) {
    if (!init_mask(cloud, list)) {
        return false;
    }
    const bool ok = fit2(cloud, c);
    if (!ok || !rejectOutliers) {
        return ok;
    }
    const int passes = rejectionMode != 0 ? distancePasses : sharePasses;
    for (int pass = 0; pass < passes; ++pass) {
        if (!updata_mask(cloud) || !fit2(cloud, c)) {
            break;
        }
    }
    return ok;
}

// Passes the coefficients member as the output vector, so each refit updates the surface that the
// next updata_mask measures against.
bool CloudCurvature::excute(const scan::ScanPointCloudMesh& cloud) {
    if (useRegions && regionCount > 0) {
        // regionCount may exceed the stored list: a count of 5 with 3 regions uses those 3. With a
        // positive count and no stored regions the list is empty and the result is false, not a
        // fit of the whole cloud.
        std::vector<scan::RegionInform> used(
            regions.begin(), regions.begin() + std::min<std::size_t>(regions.size(), regionCount));
        return excute_fit(cloud, coefficients, used);
    }
    return excute_fit(cloud, coefficients);
}

// Creates two new clouds the size of the window, so window indices address their cells directly. c
// must come from a fit with the current window and order.
void CloudCurvature::compute_z_fit_and_z_diff(const scan::ScanPointCloudMesh& cloud,
                                              const std::vector<double>& c) {
    fittedCloud = std::make_shared<scan::ScanPointCloudMesh>();
    residualCloud = std::make_shared<scan::ScanPointCloudMesh>();
    for (auto* out : {fittedCloud.get(), residualCloud.get()}) {
        out->width_ = std::max(0, windowColumns);
        out->height_ = std::max(0, windowRows);
        out->y_pitch_ = cloud.y_pitch_;
        out->x_pitch_ = cloud.x_pitch_;
        out->z_pitch_ = cloud.z_pitch_;
        out->x_origin_ = cloud.x_origin_ + firstColumn * cloud.x_pitch_;
        // The end is the position of the last cell, not the edge beyond it, matching how
        // regiontoregionint relates origin, pitch and index.
        out->x_end_ = cloud.x_origin_ + lastColumn * cloud.x_pitch_;
        out->y_origin_ = cloud.y_origin_ + firstRow * cloud.y_pitch_;
        out->y_end_ = cloud.y_origin_ + lastRow * cloud.y_pitch_;
        out->heights_.assign(out->CellCount(), kEmpty);
        out->z_min_ = 1e9;
        out->z_max_ = -1e9;
    }
    if (HeightsUsable(cloud) && regionMask.size() == fittedCloud->CellCount()) {
        // Rows in blocks; each block writes its own cells and its own
        // extremes, which join in any order to the same values.
        struct Extremes {
            double fittedMin = 1e9, fittedMax = -1e9, residualMin = 1e9, residualMax = -1e9;
        };
        std::vector<Extremes> extremes(BlockCount(static_cast<std::size_t>(windowRows), kRowsPerBlock));
        ForEachBlock(extremes.size(), [&](std::size_t block) {
            Extremes& e = extremes[block];
            const auto rowBegin = static_cast<std::int32_t>(block) * kRowsPerBlock;
            // Visiting by regionMask rather than fitMask gives cells rejected as outliers a fitted
            // height and a residual too. The last block may reach past the window; VisitFitted
            // clips it.
            VisitFitted(
                cloud, c, regionMask,
                [&](std::size_t i, float h, double f) {
                    // Positive residuals lie above the fitted surface, the same sign as in
                    // updata_mask.
                    const double d = h - f;
                    fittedCloud->heights_[i] = static_cast<float>(f);
                    residualCloud->heights_[i] = static_cast<float>(d);
                    e.fittedMin = std::min(e.fittedMin, f);
                    e.fittedMax = std::max(e.fittedMax, f);
                    e.residualMin = std::min(e.residualMin, d);
                    e.residualMax = std::max(e.residualMax, d);
                },
                rowBegin, rowBegin + kRowsPerBlock);
        });
        for (const Extremes& e : extremes) {
            fittedCloud->z_min_ = std::min(fittedCloud->z_min_, e.fittedMin);
            fittedCloud->z_max_ = std::max(fittedCloud->z_max_, e.fittedMax);
            residualCloud->z_min_ = std::min(residualCloud->z_min_, e.residualMin);
            residualCloud->z_max_ = std::max(residualCloud->z_max_, e.residualMax);
        }
    }
    for (auto* out : {fittedCloud.get(), residualCloud.get()}) {
        // Widens the height range by 10 at each end. If no cell was visited, the starting values
        // remain and the minimum stays above the maximum.
        out->z_min_ -= 10.0;
        out->z_max_ += 10.0;
    }
}

}  // namespace Quorvane::tools
