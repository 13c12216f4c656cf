#pragma once

#include <utility>
#include <vector>

namespace Quorvane::scan {

// What the part matcher found on the last point cloud: the rectangle fitted
// to the part's outline and whether each side lies within its limits. The
// matcher fills it; the part-matching model keeps it and stores the sides.
struct PointCloudModelResult {
    double angle = 0.0;  // degrees
    std::vector<std::pair<double, double>> corners;
    bool flag = false;   // cleared by the matcher, not set
    double value = 0.0;  // not set by the matcher
    bool shortSideInRange = false;
    double shortSide = 0.0;  // mm
    bool longSideInRange = false;
    double longSide = 0.0;  // mm
};

}  // namespace Quorvane::scan
