#pragma once

// Plane fits over a gridded cloud: least squares of z = a x + b y + c with
// an optional percentile band refit, and total least squares through the
// centroid, over the whole cloud or over box-shaped fit regions.

#include "Quorvane/Tools/PointCloud/RankOrder.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// The grid window of one fit region; it takes part when both counts are positive.
struct regionset {
    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = 0;
    std::int32_t lastRow = 0;
    std::int32_t columnCount = 0;
    std::int32_t rowCount = 0;
};

// Running sums of a least-squares plane fit.
struct planePar {
    double sumXX = 0.0;
    double sumXY = 0.0;
    double sumYY = 0.0;
    double sumXZ = 0.0;
    double sumYZ = 0.0;
    double sumZZ = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    double sumZ = 0.0;
    std::int32_t count = 0;
};

// One point's share of the sums; every road that sums adds it this way, so
// the same points in the same order give the same sums.
inline void AddToPlaneSums(double x, double y, double z, planePar& sums) {
    sums.sumXX += x * x;
    sums.sumXY += x * y;
    sums.sumYY += y * y;
    sums.sumXZ += x * z;
    sums.sumYZ += y * z;
    sums.sumZZ += z * z;
    sums.sumX += x;
    sums.sumY += y;
    sums.sumZ += z;
    ++sums.count;
}

class CloudFitPlane {
public:
    using Point = std::tuple<double, double, double>;
    using Points = std::vector<Point>;
    // x min, x max, y min, y max, z min, z max (stored); x, y, z, size x,
    // size y, size z (as given to SetFitRegion).
    using Box = std::tuple<double, double, double, double, double, double>;
    using Plane = std::tuple<double, double, double, double>;

    struct CloudFitPlaneResult {
        double normalX = 0.0;
        double normalY = 0.0;
        double normalZ = 0.0;
        double offset = 0.0;  // normal . p + offset = 0
        Points points;
        std::pair<bool, Points> allPoints;
        std::vector<std::pair<bool, Points>> regionPoints;
        Point centroid{};
        std::vector<Plane> regionPlanes;
        Plane plane{};

        // Back to a fresh record for the next frame's fit, its point lists
        // emptied but keeping their storage (about 100 MB on a large cloud,
        // which a new record would allocate and fault in again).
        void ResetKeepingStorage();
    };

    void SetFitRegion(const std::pair<bool, std::vector<Box>>& regions);
    static bool BeginXScend(const Box& a, const Box& b);
    void SetFilter(const std::int32_t& mode, const double& upper, const double& lower);

    static void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                             const double& low, const double& high, std::int32_t& first, std::int32_t& last);
    // 1 when one of the windows (with its height range) holds the cell.
    std::int32_t isinpolyrectangle(std::int32_t column, std::int32_t row, double z,
                                   const std::vector<regionset>& windows) const;

    // Least squares over the fit regions or the whole cloud, with the band
    // refit when filterMode is 0.
    bool getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result);
    // Total least squares over the fit regions or the whole cloud.
    bool getPlane2(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result);
    // Total least squares over the fit regions, region by region.
    bool getPlaneRegion(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result);
    // Fits of the first n points (n held to the list): total least squares
    // about the position's centroid, and least squares by the normal
    // equations; false for a singular problem.
    bool getPlanetest(const Points& points, const scan::ScanPointCloudMesh::Position& position,
                      std::uint32_t n, CloudFitPlaneResult& result) const;
    bool getPlane1(const Points& points, const scan::ScanPointCloudMesh::Position& position, std::uint32_t n,
                   CloudFitPlaneResult& result) const;

    // (circle, ring, inner radius): least squares over the circle inscribed
    // in each fit box, or its ring outside the inner radius, with the band
    // refit when filterMode is 0 (points keeps every point of the circles).
    using CircleOptions = std::tuple<bool, bool, float>;
    // The same plus (start angle, span) in whole degrees: a ring, the full
    // circle (span 360) or the sector from start over span, counter-clockwise
    // from +x; no band refit.
    using SectorOptions = std::tuple<bool, bool, float, std::int32_t, std::int32_t>;
    bool getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result,
                  const CircleOptions& options);
    bool getPlane(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result,
                  const SectorOptions& options);

    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = 0;
    std::int32_t lastRow = 0;
    std::int32_t columnCount = 0;
    std::int32_t rowCount = 0;
    bool useFitRegion = false;
    std::vector<Box> fitRegions;
    std::vector<std::pair<double, double>> heightRanges;
    double lowerPercent = 0.0;
    double upperPercent = 0.0;
    std::int32_t filterMode = 0;

private:
    // Work space of the band fit kept from fit to fit; a copied fit starts
    // with none of its own.
    struct BandWorkspace {
        std::vector<double> distances;
        std::vector<std::uint32_t> names;
        RankOrder ranks;
        BandWorkspace() = default;
        BandWorkspace(const BandWorkspace&) {}
        BandWorkspace& operator=(const BandWorkspace&) { return *this; }
        BandWorkspace(BandWorkspace&&) noexcept = default;
        BandWorkspace& operator=(BandWorkspace&&) noexcept = default;
        ~BandWorkspace() = default;
    };

    bool CollectRegionWindows(const scan::ScanPointCloudMesh& mesh, std::vector<regionset>& windows);
    bool Sample(const scan::ScanPointCloudMesh& mesh, planePar& sums, Points& points);
    // getPlane's band over the whole grid, into an empty point list.
    bool BandOverGrid(const scan::ScanPointCloudMesh& mesh, CloudFitPlaneResult& result);
    // The least-squares plane of the sums with the band refit when filterMode
    // is 0; points becomes the band's unless keepAllPoints.
    bool SolveBanded(const planePar& sums, CloudFitPlaneResult& result, bool keepAllPoints) const;

    BandWorkspace workspace_;
};

void computePlaneParm(double x, double y, double z, planePar& sums, CloudFitPlane::Points& points);
// The least-squares plane of the sums; false when no direction of the
// normal matrix is usable (normal and offset then untouched).
bool computePlane(const planePar& sums, CloudFitPlane::CloudFitPlaneResult& result);
// Refits on the points of signed-distance ranks low .. high - 1 (held to
// the point count) into kept; false when no point is in the band.
bool getDataFilter(std::int32_t low, std::int32_t high, CloudFitPlane::CloudFitPlaneResult& result,
                   CloudFitPlane::Points& kept);

}  // namespace Quorvane::tools
