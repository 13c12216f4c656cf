#pragma once

// Edge search on a cloud: each search region is cut into parallel height
// profiles (paths), the profile step-edge or corner search runs on the
// selected paths, and the hits go back to world coordinates; an edge line
// is fitted through them in the plan view (plainly, at a fixed angle, or
// rejecting a fraction of outliers).

#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"
#include "Quorvane/Tools/profile/algorithms/StraightLine.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

class CloudEdge {
public:
    struct CloudEdgePoint {
        double x = 0.0;
        std::int32_t index = 0;  // path cell just before the hit
        double y = 0.0;
        std::uint32_t path = 0;
        double z = 0.0;
        double step = 0.0;  // signed step height (edges only)
    };

    // 1 strongest, 6 left top, 7 left bottom, 8 right top, 9 right bottom.
    using corner_type = std::int32_t;

    struct MyStruct {
        std::int32_t region_num = 0;
        std::vector<scan::RegionInform::Rectangle> regions;
        // 1 +x, 2 +y, 3 -x, 4 -y of the region; the circle edge: 1 inward, 2 outward.
        std::int32_t direction = 1;
        bool fixed_angle = false;
        float fixed_angle_value = 0.0F;
        std::int32_t detection_mode = 1;  // 1 edges, 2 corners
        std::int32_t projection_mode = 1;
        corner_type corner = 1;
        double path_spacing = 0.0;
        double path_width = 0.0;
        double caliper_spacing = 0.0;
        double relative_threshold_value = 0.0;  // percent of the largest step
        double absolute_threshold = 0.0;
        double outlier_fraction = 0.0;  // percent
        bool relative_threshold = false;
        std::int32_t corner_choice = 0;
        ToolEdge::edge edge_par;
        std::int32_t circle_side = 1;  // 1 inner, 2 outer side of the step
    };

    struct FilterPar {
        double pitch = 0.0;
        bool flag = false;
        bool include_null = false;
        double path_spacing = 0.0;
        double path_width = 0.0;
        double caliper_spacing = 0.0;
    };

    using Profiles = std::vector<std::shared_ptr<scan::ProfileData>>;
    using Indices = std::vector<std::uint32_t>;
    using Points = std::vector<CloudEdgePoint>;
    // (across-Y flag, (spacing, pitch)).
    using KeyRequest = std::pair<bool, std::pair<double, double>>;
    using Offsets = std::tuple<double, double>;
    using Arrow = std::tuple<double, double, double, double>;
    using Point3 = std::tuple<double, double, double>;

    // Trimmed least-squares line a x + b y + c = 0 through edge points.
    class FitLineOutlier {
    public:
        // fraction 0 .. 1 of points rejected; normalAngle (degrees) gives the
        // normal of the starting lines. False (outputs untouched) without points.
        static bool compute(const Points& points, double& a, double& b, double& c, std::vector<bool>& mask,
                            double fraction, double normalAngle);
        // Sum of the k smallest distances (mode 1) or squared distances;
        // indices lists those k and the ties at the cut. Points whose
        // distance is not a number take no part.
        static double SumInlierDis(const Points& points, std::vector<std::int32_t>& indices, std::int32_t k,
                                   double a, double b, double c, std::int32_t mode);
        static bool DisAscend(const std::pair<std::int32_t, double>& a,
                              const std::pair<std::int32_t, double>& b);
    };

    // One profile per y pitch across the rectangle's grid, along its x side.
    void getRgeionData(const scan::ScanPointCloudMesh& mesh, const scan::RegionInform::Rectangle& rectangle,
                       Profiles& profiles, double& unusedA, double& unusedB) const;
    void getCloudKeyData(const scan::RegionInform::Rectangle& rectangle, const KeyRequest& request,
                         Indices& indices, const Offsets& offsets) const;
    // The same over an upright block of (columns, rows) cells.
    void getCloudKeyData_new(const std::pair<std::int32_t, std::int32_t>& counts, const KeyRequest& request,
                             Indices& indices, const Offsets& offsets) const;
    // Averages each selected path with the paths f - w/2 .. f + w/2, in place.
    std::int32_t MeanFilter(Profiles& paths, std::uint32_t window, const Indices& indices) const;
    void getFilterCloud(Profiles& paths, const FilterPar& filter, const Indices& indices) const;
    // Fills each empty height of the selected paths from the nearest
    // measured heights at most maxGap paths below and above it, by linear
    // interpolation across the paths; in place and in list order, so a
    // filled height serves later paths. No algorithm of ours calls it.
    void GapFull(Profiles& paths, std::uint32_t maxGap, const Indices& indices) const;
    // Every empty height of the selected paths becomes value. No algorithm
    // of ours calls it.
    void voidFull(Profiles& paths, double value, const Indices& indices) const;
    // Appends to out a copy of each profile's heights as a profile of point
    // pitch 1 whose x values are all 0. No algorithm of ours calls it.
    void getNewProfileData(const Profiles& profiles, Profiles& out) const;

    void getCloudEdgePoints(const Profiles& paths, const ToolEdge::edge& settings, Points& points,
                            const Indices& indices, const std::tuple<bool, double>& relative) const;
    void getCloudCornerPoints(const Profiles& paths, corner_type corner, Points& points,
                              const Indices& indices);
    // False when no region is given or no line could be made.
    bool getCloudEdgeLine(const scan::ScanPointCloudMesh& mesh, const MyStruct& input,
                          StraightLine::StraightLineResult& result, Points& points, std::vector<bool>& mask,
                          Arrow& arrow);
    std::int32_t getCloudEdgeDistance_new(const scan::ScanPointCloudMesh& mesh, const MyStruct& input,
                                          Points& points);
    void getCloudEdgeDistance(const scan::ScanPointCloudMesh& mesh, const MyStruct& input, Points& points);
    // x = the points' x, z = their y.
    std::int32_t getProfileData(const Points& points, Profiles& profiles) const;
    std::int32_t getFitLine(const Profiles& profiles, StraightLine::StraightLineResult& result) const;
    // Points onto the plane A x + B y + C z = D, then into the frame of
    // (direction, direction x normal, normal); false for a singular frame.
    bool getPlaneTransform(const Points& points, const Point3& direction,
                           const std::tuple<double, double, double, double>& plane, Points& out) const;
    // (centroid, direction of largest spread); a NaN centroid without points.
    void getFit3DLine(const Points& points, std::pair<Point3, Point3>& line) const;
    static bool comp(const std::tuple<std::int32_t, double, bool>& a,
                     const std::tuple<std::int32_t, double, bool>& b);

    // The region's own grid (columns along its x side) and its paths for a
    // direction; helpers shared with the circle edge.
    // A turned region is resampled at turnedPitch when it is positive.
    static void RegionGrid(const scan::ScanPointCloudMesh& mesh,
                           const scan::RegionInform::Rectangle& rectangle, scan::ScanPointCloudMesh& grid,
                           double turnedPitch = 0.0);
    static Profiles PathsOf(const scan::ScanPointCloudMesh& grid, std::int32_t direction,
                            bool intensity = false);
    // The grid cell of path position index on path path; false off the grid.
    static bool CellOf(const scan::ScanPointCloudMesh& grid, std::int32_t direction, std::int32_t index,
                       std::uint32_t path, std::int32_t& column, std::int32_t& row);

private:
    // Selects, averages and searches one grid's paths; hits in grid cells.
    void SearchGrid(const scan::ScanPointCloudMesh& grid, const MyStruct& input,
                    const scan::RegionInform::Rectangle& rectangle, bool byCounts, Points& hits);

    std::shared_ptr<DetectCorner> detector_;
};

}  // namespace Quorvane::tools
