#pragma once

// Least-squares polynomial surface z = f(x, y) of order 0 to 8 over a
// gridded cloud, optionally inside box regions and with outlier rejection
// passes; yields the fitted surface and the residual as new clouds.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// base multiplied exponent times; 1 for an exponent of 0 or less.
double pow1(double& base, int& exponent);

class CloudCurvature {
public:
    // Cell range of one region; empty is (0, 0, -1, -1, 0, 0).
    struct regionint {
        std::int32_t firstColumn = 0;
        std::int32_t firstRow = 0;
        std::int32_t lastColumn = -1;
        std::int32_t lastRow = -1;
        std::int32_t columnCount = 0;
        std::int32_t rowCount = 0;
    };
    static constexpr int kMaxOrder = 8;

    // The whole fit: region path when regions are used, else the whole grid.
    bool excute(const scan::ScanPointCloudMesh& cloud);
    bool excute_fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& coefficients);
    bool excute_fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& coefficients,
                    const std::vector<scan::RegionInform>& regions);
    void init_mask(const scan::ScanPointCloudMesh& cloud);
    bool init_mask(const scan::ScanPointCloudMesh& cloud, const std::vector<scan::RegionInform>& regions);
    // Both fits visit the window (the whole grid after the whole-grid mask).
    bool fit(const scan::ScanPointCloudMesh& cloud, std::vector<double>& coefficients);
    bool fit2(const scan::ScanPointCloudMesh& cloud, std::vector<double>& coefficients);
    // One rejection pass; true when another fit is worthwhile.
    bool updata_mask(const scan::ScanPointCloudMesh& cloud);
    void compute_z_fit_and_z_diff(const scan::ScanPointCloudMesh& cloud,
                                  const std::vector<double>& coefficients);
    void regiontoregionint(const scan::ScanPointCloudMesh& cloud, const scan::RegionInform& region,
                           regionint& range) const;
    static int get_col_num(int order) { return (order * (order + 3) + 2) / 2; }
    // Term vector of the cell offset (dx, dy) from the window's centre cell.
    void get_polynomial(double dx, double dy, std::vector<double>& terms) const;
    // The monomial terms x^(d-k) y^k of the metric offset (dx x pitch, dy
    // y pitch), by degree and within a degree by falling power of x; the
    // fit itself runs on the scaled basis of get_polynomial. The power lists
    // are work space (n + 1 each), starts[d] = d (d + 1) / 2.
    void get_polynomial3(double dx, double dy, std::vector<double>& terms, std::vector<double>& xPowers,
                         std::vector<double>& yPowers, const std::vector<int>& starts) const;
    // The same terms from std::pow; get_polynomial2 builds each degree in a
    // buffer of its own first.
    void get_polynomial(double dx, double dy, std::vector<double>& terms, std::vector<double>& xPowers,
                         std::vector<double>& yPowers) const;
    void get_polynomial2(double dx, double dy, std::vector<double>& terms, std::vector<double>& xPowers,
                         std::vector<double>& yPowers) const;
    // out[k] = xPowers[d - k] yPowers[k], k = 0 .. d.
    static void get_subpolynomial(const std::vector<double>& xPowers, const std::vector<double>& yPowers,
                                  int d, std::vector<double>& out);
    // Whether a cell lies in a non-empty range and that range's z band.
    bool isinpolyrectangle(std::int32_t column, std::int32_t row, double z,
                           const std::vector<regionint>& ranges) const;
    // Fitted height of a window cell.
    double FittedHeight(std::int32_t windowColumn, std::int32_t windowRow,
                        const std::vector<double>& coefficients) const;

    int order = 0;
    bool useRegions = false;
    int sampleStep = 1;
    int regionCount = 0;
    bool rejectOutliers = false;
    int sharePasses = 0;
    float negativeShare = 0.0F;
    float positiveShare = 0.0F;
    std::vector<scan::RegionInform> regions;
    std::vector<std::pair<double, double>> zRanges;
    // [row][column] over the window, row-major.
    std::vector<std::uint8_t> fitMask;
    std::vector<std::uint8_t> regionMask;
    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = -1;
    std::int32_t lastRow = -1;
    std::int32_t windowColumns = 0;
    std::int32_t windowRows = 0;
    std::shared_ptr<scan::ScanPointCloudMesh> fittedCloud;
    std::shared_ptr<scan::ScanPointCloudMesh> residualCloud;
    std::int32_t centreColumn = 0;
    std::int32_t centreRow = 0;
    // Negated least-squares solution: f = -(c . t).
    std::vector<double> coefficients;
    // Monotonic durations of the last fit's accumulation and solution, ms.
    double accumulateMs = 0.0;
    double solveMs = 0.0;
    double xPitch = 0.0;
    double yPitch = 0.0;
    int distancePasses = 0;
    double negativeDistance = 0.0;
    double positiveDistance = 0.0;
    int rejectionMode = 0;
    int rejectionSide = 0;

private:
    // Chebyshev values T_0 .. T_n of every window column and row.
    void TermTables(int n, std::vector<double>& columns, std::vector<double>& rows) const;
    // Per x-degree sums of one row, so a cell costs n + 1 products.
    void RowFactors(const std::vector<double>& c, const double* rowTerms, int n, double* factors) const;
    // Calls visit(cell index, height, fitted height) for every valid window
    // cell of rows [rowBegin, rowEnd) that the mask holds.
    template <class Visit>
    void VisitFitted(const scan::ScanPointCloudMesh& cloud, const std::vector<double>& c,
                     const std::vector<std::uint8_t>& mask, Visit&& visit, std::int32_t rowBegin = 0,
                     std::int32_t rowEnd = std::numeric_limits<std::int32_t>::max()) const;
    bool FitWindow(const scan::ScanPointCloudMesh& cloud, std::vector<double>& coefficients);
    void SetWindow(std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1);
    double xScale_ = 1.0;
    double yScale_ = 1.0;
};

}  // namespace Quorvane::tools
