#pragma once

#include "Quorvane/Tools/profile/BoundingBoxMath.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Area enclosed by the contour that the valid points of profiles describe
// around a centre: one polygon vertex per ray at a fixed angular spacing,
// closed and measured with the shoelace formula; an optional longest edge
// turns a contour with a wide opening into no area. Stateless.
class ClosedAreaMath {
public:
    struct ClosedAreaInput {
        std::int32_t center_mode = 0;  // 0 the centre of the points' extremes, 1 the given centre
        std::pair<bool, double> max_gap{false, 1.0};
        double sample_spacing = 5.0;  // degrees; 0 or less: every point is a vertex
        BoundingBoxMath::Region region{false, {0.0, 0.0, 0.0, 0.0}};
        double center_x = 0.0;
        double center_z = 0.0;
    };

    // The operations append to the lists and never clear them.
    struct Result {
        double area = 0.0;
        std::vector<double> vertex_x;
        std::vector<double> vertex_z;
        std::vector<int> edge_later_index;  // per edge that passed the gap test
        std::vector<int> edge_earlier_index;
        double center_x = 0.0;
        double center_z = 0.0;
    };

    // True when an area was computed; the vertices and passed edges are
    // there also when an edge was too long.
    static bool ClosedAreaResult(const BoundingBoxMath::ProfileList& profiles, const ClosedAreaInput& input,
                                 Result& result);
    // The polygon of count >= 1 points given by their polar angles around the
    // centre; order receives the points' indices in angle order.
    static void SortIndex(const BoundingBoxMath::GetBoundingBox& center, const int& count, std::vector<int>& order,
                          const std::vector<double>& angles, const std::vector<double>& xs,
                          const std::vector<double>& zs, const double& sampleSpacing, Result& result);
    static bool ComputePolygonArea(const std::pair<bool, double>& maxGap, Result& result);
};

}  // namespace Quorvane::tools
