#pragma once

#include <cstdint>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Height-step search on one profile: the first, last or strongest place
// where z changes by more than a threshold between two samples a set
// distance apart, optionally comparing averaged levels on both sides. Used
// by the edge tools and the point-cloud edge search; no state.
class ToolEdge {
public:
    // Search settings, copied whole. The members between null_fill and
    // step_threshold belong to the calling tools; the search does not read them.
    struct edge {
        double region_x = 0.0;
        double region_width = 0.0;
        double region_z = 0.0;
        double region_height = 0.0;
        bool region_enabled = false;
        bool null_fill = false;
        bool caller_flag = false;
        double gap_width = 0.0;
        double step_threshold = 0.0;
        double step_smoothing = 0.0;
        double step_width = 0.0;
        double max_gap = 0.0;
        double null_fill_value = 0.0;
        std::int32_t selection = 0;  // 0 strongest, 1 first from the left, 2 last from the left
        std::int32_t direction = 3;  // 1 rising, 2 falling, 3 either
    };

    // Written only when an edge is found: callers preset center_x to NaN.
    struct edge_result {
        double center_x = 0.0;
        double center_z = 0.0;
        double step_height = 0.0;
        double left_x = 0.0;
        double left_z = 0.0;
        double right_x = 0.0;
        double right_z = 0.0;
        double caller_value = 0.0;  // not written by the search
    };

    using GapList = std::vector<std::vector<int>>;

    static void compute_edge(const scan::ProfileData& profile, edge settings, edge_result& result);
    // Prepares z (the whole profile or the region), bridges or fills gaps
    // and appends the gaps left open, as whole-profile indices. x is not written.
    static void process_data(const scan::ProfileData& profile, edge settings, GapList& gaps,
                             std::vector<double>& x, std::vector<double>& z);
    static void first(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                      double xStep, int offset, edge_result& result);
    static void last(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                     double xStep, int offset, edge_result& result);
    static void best(std::vector<double>& z, int leftHalf, int rightHalf, edge settings, double xOrigin,
                     double xStep, int offset, edge_result& result);
};

}  // namespace Quorvane::tools
