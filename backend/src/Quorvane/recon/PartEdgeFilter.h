#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class ScanPointCloudMesh;

// Cleans the border of a part in a 16-bit gridded cloud: removes short runs
// of cells along rows and/or columns, takes the convex outline of what is
// left and clears every cell outside it. Not locked: the pre-processing
// builds a configured copy and swaps it in whole.
class PartEdgeFilter {
public:
    struct FilterParameter {
        bool crop_only = false;  // inside the outline keep the input's cells
        bool on = false;
        double window_x = 1.0;  // mm, run-length limit along rows
        double window_y = 1.0;  // mm, along columns
    };
    using Outline = std::vector<std::pair<double, double>>;  // (row, column)

    void SetFilterMethod(const FilterParameter& parameter, double xSpacing, double ySpacing);
    const FilterParameter& GetFilterParameter() const { return parameter_; }
    std::int32_t WindowCountX() const { return count_x_; }
    std::int32_t WindowCountY() const { return count_y_; }

    bool isValid(double a, double b) const;
    static void edgeFilter(ScanPointCloudMesh& cloud, Outline& outline, std::int32_t countX, std::int32_t countY);
    // out arrives as a copy of in.
    void Filter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out) const;

    // Convex hull of the points (sorted in place): the indices of its
    // vertices in hull order.
    static void ConvexHull(Outline& points, std::vector<std::size_t>& indices);
    // Inside or on the outline; false for an empty polygon.
    static bool IsInterPolygon(double x, double y, const Outline& polygon);

private:
    FilterParameter parameter_;
    std::int32_t count_x_ = 0;
    std::int32_t count_y_ = 0;
};

}  // namespace Quorvane::scan
