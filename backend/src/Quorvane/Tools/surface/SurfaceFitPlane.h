#pragma once

// The plane fit of the surface tools: a fitted plane's tilt angles, offset,
// normal and distance, the residuals of its points, the band of cells near
// it as a grid, and the level patches (blobs) near a reference plane.

#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

class SurfaceFitPlane {
public:
    using Point = std::tuple<double, double, double>;
    // (use it, box): x .. x + size x, y .. y + size y, z .. z + size z; the angle is not used.
    using Rectangle = std::pair<bool, scan::RegionInform::Rectangle>;
    // (lower, upper) signed plane distances, both exclusive.
    using Band = std::pair<float, float>;
    // (enabled, minimum, maximum), both limits inclusive.
    using BlobFilter = std::tuple<bool, float, float>;
    // (area filter in mm², side ratio filter).
    using BlobFilters = std::pair<BlobFilter, BlobFilter>;
    // (signed distance from the base plane, (x, y, value)).
    using BlobPlanes = std::vector<std::pair<double, Point>>;
    using Outline = std::vector<std::pair<double, double>>;
    // A mask cell: x the column, y the row.
    struct Cell {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Cell& other) const { return x == other.x && y == other.y; }
    };
    using Contour = std::vector<Cell>;

    struct SurfacePlaneResult {
        double angleX = 0.0;  // degrees
        double angleY = 0.0;  // degrees
        double zOffset = 0.0;
        double standardDeviation = 0.0;
        double minError = 0.0;
        double maxError = 0.0;
        double normalX = 0.0;
        double normalY = 0.0;
        double normalZ = 0.0;
        // Signed offset along the unit normal whose z component is positive.
        double distance = 0.0;
        Point maxErrorPoint{};
        Point minErrorPoint{};
        Point centroid{};
        // Its plane is turned to an upward normal by a successful measurement.
        CloudFitPlane::CloudFitPlaneResult fit;
    };

    // Sums of the least-squares height plane z = A x + B y + C; Solve drops
    // the directions of eigenvalue at most 1e-5 instead of failing.
    struct HeightPlaneSums {
        double n = 0.0, x = 0.0, y = 0.0, z = 0.0, xx = 0.0, yy = 0.0, xy = 0.0, xz = 0.0, yz = 0.0;
        void Add(double px, double py, double pz) {
            n += 1.0, x += px, y += py, z += pz;
            xx += px * px, yy += py * py, xy += px * py, xz += px * pz, yz += py * pz;
        }
        // False when the coefficients are not finite.
        bool Solve(double& A, double& B, double& C) const;
    };

    SurfaceFitPlane();

    // Total least squares; true when the fit succeeded.
    bool GetPlaneMeasurement1(const scan::ScanPointCloudMesh& grid, SurfacePlaneResult& result);
    // Least squares with the fitter's percentile band; over the circles of
    // the fit regions when asked and fit regions are on.
    bool GetPlaneMeasurement2(const scan::ScanPointCloudMesh& grid, SurfacePlaneResult& result,
                              bool useCircleRegion, bool useInnerCircle, float radius);
    // The plane's values from the fit record, its normal turned up first (a
    // fit may return it pointing down); false for values that are not finite.
    static bool DerivePlaneValues(SurfacePlaneResult& result);
    // Residuals of the fitted points; NaN statistics with fewer than two
    // points or a distance that is not finite.
    void GetStdAndError(SurfacePlaneResult& result) const;
    // An all-empty grid over the rectangle's cells (or the whole grid's).
    void GetPlaneCloud(const scan::ScanPointCloudMesh& grid,
                       std::shared_ptr<scan::ScanPointCloudMesh>& output, const Rectangle& rectangle) const;
    // The cells whose signed distance from the fitted plane lies inside the band.
    void GetPlaneCloud(const scan::ScanPointCloudMesh& grid, const SurfacePlaneResult& result,
                       std::shared_ptr<scan::ScanPointCloudMesh>& output, const Rectangle& rectangle,
                       const Band& band) const;
    void GetPlaneCloud1(const scan::ScanPointCloudMesh& grid, const SurfacePlaneResult& result,
                        std::shared_ptr<scan::ScanPointCloudMesh>& output, const Rectangle& rectangle,
                        const Band& band, double /*unused*/) const {
        GetPlaneCloud(grid, result, output, rectangle, band);
    }

    // Connected patches within the band around the result's plane, each
    // reported by its peak (or mean) height's distance from the plane fitted
    // to the rest of the surface; kernels (width, height), none when either is 0.
    void GetPlaneBlob(const scan::ScanPointCloudMesh& grid, const SurfacePlaneResult& result,
                      const Rectangle& rectangle, const Band& band,
                      std::pair<std::int32_t, std::int32_t> openKernel,
                      std::pair<std::int32_t, std::int32_t> closeKernel, std::int32_t useMean,
                      const BlobFilters& blobFilters, BlobPlanes& blobPlanes,
                      std::vector<Outline>& blobContours) const;
    static void featuresAndFilter(const std::vector<Contour>& contours, std::vector<Contour>& kept,
                                  std::pair<double, double> pitches, const BlobFilters& blobFilters);
    // The cells each contour encloses, column span by column span.
    static void fillContour(const std::vector<Contour>& contours, std::vector<Contour>& filled);

    // Column or row range of [low, high] on the grid axis; false when it
    // holds no grid line (off the grid, reversed, narrower than a pitch, or
    // not a number).
    static bool RectRange(double origin, double pitch, std::int32_t count, double low, double high,
                          std::int32_t& first, std::int32_t& last);

    std::shared_ptr<CloudFitPlane> cloudFitPlane;
};

}  // namespace Quorvane::tools
