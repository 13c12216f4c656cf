#pragma once

// Flatness of a cloud's surface: least-squares planes through the points of
// measuring regions (a list of rectangles or a grid of equal cells), with
// the largest and smallest signed distance of the points from each plane
// and their difference. "All" fits one plane through every point besides
// each region's own; "average" fits the overall plane through the regions'
// mean points.

#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Bounding box of a grid cell's corners.
struct regionPolygon {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

class CloudFlatness {
public:
    using Points = CloudFitPlane::Points;
    using PointList = std::pair<bool, Points>;
    using Plane = CloudFitPlane::Plane;
    using Corner = std::pair<double, double>;
    // (valid, (maximum, minimum, flatness)) in the reporting unit.
    using FlatnessValue = std::pair<bool, std::tuple<double, double, double>>;

    struct InputParm {
        std::int32_t areaMode = 1;  // 1 the region list, else the grid
        std::vector<scan::RegionInform> regions;
        std::int32_t planeMode = 1;   // 1 "all", else "average"
        std::int32_t filterMode = 0;  // 2 percentile band refit
        std::int32_t unitMode = 1;    // 2 mm, else µm
        double upperPercent = 100.0;
        double lowerPercent = 0.0;
        scan::RegionInform::Rectangle gridArea;
        double cellWidth = 0.0;
        double cellLength = 0.0;
    };

    struct CloudFlatnessResult {
        FlatnessValue overall{};
        std::vector<FlatnessValue> regionValues;
        double maxDistance = 0.0;
        double minDistance = 0.0;
        double range = 0.0;
        bool gridRotated = false;
        std::vector<std::vector<Corner>> cellCorners;
        std::vector<regionPolygon> cellBoxes;
    };

    bool GetFlatness(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                     CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result);
    bool getPlaneFlatnessAll(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                             CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result);
    bool getPlaneFlatnessAverage(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                 CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result);
    bool getPlaneFlatnessAllGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                 CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result);
    bool getPlaneFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                     CloudFitPlane::CloudFitPlaneResult& fit, CloudFlatnessResult& result);

    // Working values from the signed distances of the points from the plane.
    static void GetFlatnessResult(const PointList& points, const Plane& plane, CloudFlatnessResult& result);
    static bool computePlaneNormal(const planePar& sums, CloudFitPlane::CloudFitPlaneResult& fit);
    static void computePlaneParmSingle(double x, double y, double z, std::int32_t index,
                                       std::vector<planePar>& sums, std::vector<PointList>& lists);
    static void computePlaneParmAll(double x, double y, double z, planePar& sums, PointList& list);
    // Refits on the points of signed-distance ranks low .. high - 1 (held to
    // the list), appending them to kept; false when none is in the band.
    static bool getDataFiltering(std::int32_t low, std::int32_t high, CloudFitPlane::CloudFitPlaneResult& fit,
                                 const Points& points, PointList& kept);
    static std::int32_t computePlaneDataFiltering(const InputParm& input, const planePar& sums,
                                                  CloudFitPlane::CloudFitPlaneResult& fit,
                                                  const Points& points, PointList& kept);
    // 1 when a listed region holds the point; every such region receives it.
    std::int32_t isinpolyrectangle(double x, double y, double z, std::int32_t column, std::int32_t row,
                                   const std::vector<regionset>& windows,
                                   const std::vector<std::pair<std::int32_t, scan::RegionInform>>& regions,
                                   std::vector<planePar>& sums, std::vector<PointList>& lists) const;
    static void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count,
                             const double& low, const double& high, std::int32_t& first, std::int32_t& last);
    static std::int32_t IsInterPolygonRegion(const double& x, const double& y,
                                             const scan::RegionInform::Polygon& polygon);
    // Corners of the cell turned by its angle about (cx, cy), and their box.
    static void computeRotatePoints(scan::RegionInform::Rectangle cell, std::int32_t index, double cx,
                                    double cy, std::vector<Corner> scratch, CloudFlatnessResult& result);

    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = 0;
    std::int32_t lastRow = 0;
    std::int32_t columnCount = 0;
    std::int32_t rowCount = 0;
    std::vector<std::pair<double, double>> heightRanges;
};

// Scan-line crossings of a polygon on grid rows (as the region's own).
bool GetIntersectionPoints(double& low, double& high, double& pitch, double& origin, double& limit,
                           const scan::RegionInform::Polygon& polygon,
                           std::vector<std::vector<scan::RegionInform::Vertex>>& lines);

}  // namespace Quorvane::tools
