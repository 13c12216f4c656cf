#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

class FitLine;

// Base line of the difference-planes strip search.
enum class area_type : std::int32_t { left_line = 0, right_line = 1, left_and_right = 2 };

// Settings of the strip search and of the groove search, passed by value.
// The groove search reads threshold as its groove threshold, min_height as
// its smallest depth, same_plane_regions as its base line's fit regions and
// strip_type as its groove type.
struct Par {
    using Rect = std::tuple<double, double, double, double>;  // (x, z, width, height)
    using RegionList = std::pair<bool, std::vector<Rect>>;

    double threshold = 0.0;       // a strip point stands more than this above the line
    double region_enabled = 0.0;  // 0: the whole profile; otherwise crop to region
    double min_width = 0.0;
    double min_height = 0.0;
    double max_gap = 0.0;  // widest run of missing points bridged by interpolation
    bool null_fill = false;
    double null_fill_value = 0.0;
    Rect region{0.0, 0.0, 0.0, 0.0};
    RegionList same_plane_regions;
    RegionList left_line_regions;
    RegionList right_line_regions;
    area_type base_type = area_type::left_line;
    std::int32_t reserved = 0;
    std::int32_t strip_type = 0;  // 0 same plane, 1 difference planes
    std::int32_t location_point = 0;
};

// One strip or groove found. Points are (x, z); a foot is the point's
// projection on the base line. For a groove, centre_point is its bottom
// point and height its depth.
struct tool_result {
    using Point = std::array<double, 2>;
    using Segment = std::pair<Point, Point>;  // (point, base-line point below or above it)

    Point left_point{};
    Point left_foot{};
    Point middle_point{};  // the groove search's
    Point middle_foot{};
    Point right_point{};
    Point right_foot{};
    Point centre_point{};
    Point centre_foot{};
    std::vector<Segment> points;
    double height = 0.0;
    double width = 0.0;
    double area = 0.0;
    double weighted_x = 0.0;  // the groove search's depth-weighted centre x
};

// The fitted reference lines z = slope x + intercept (the groove search's
// base line is the same-plane line).
struct line_result {
    bool same_plane_valid = false;
    double same_plane_slope = 0.0;
    double same_plane_intercept = 0.0;
    bool left_valid = false;
    double left_slope = 0.0;
    double left_intercept = 0.0;
    bool right_valid = false;
    double right_slope = 0.0;
    double right_intercept = 0.0;
};

// Strip search on one profile: stretches standing above one fitted line
// (same plane), or one stretch between a left and a right line (difference
// planes). No state; the line fits belong to the caller.
class Strip {
public:
    using GapList = std::vector<std::vector<int>>;
    using FitPointer = std::shared_ptr<FitLine>;

    static void execute(const FitPointer& samePlaneFit, const FitPointer& leftFit, const FitPointer& rightFit,
                        const scan::ProfileData& profile, Par settings, std::vector<tool_result>& results,
                        line_result& lines);
    // Prepares x and z (the whole profile or the region) and bridges, fills
    // or records gaps; recorded gaps are indices of the prepared arrays.
    static void process_data(const scan::ProfileData& profile, Par settings, GapList& gaps,
                             std::vector<double>& x, std::vector<double>& z);
    static void find_edge(const std::vector<double>& x, const std::vector<double>& z, GapList& gaps,
                          double slope, double intercept, double threshold, std::vector<int>& edges);
    static void find_same_strip(const std::vector<double>& x, const std::vector<double>& z, double slope,
                                double intercept, double xStep, std::vector<int> edges, double minHeight,
                                double minWidth, std::vector<tool_result>& results);
    static void find_difference_strip(const std::vector<double>& x, const std::vector<double>& z,
                                      double leftSlope, double rightSlope, double leftIntercept,
                                      double rightIntercept, double threshold, double minWidth,
                                      double minHeight, area_type baseType,
                                      std::vector<tool_result>& results);
};

}  // namespace Quorvane::tools
