#pragma once

#include "Quorvane/records/ProfileData.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Direct least-squares ellipse fit to the points of one profile inside a
// rectangle, with outlier removal by percentage and the ellipse's highest
// point. One object serves one run of the ellipse tool.
class Ellipsefit {
public:
    struct Region {
        bool enabled = false;
        double x_min = -1e9;
        double x_max = 1e9;
        double z_min = -1e9;
        double z_max = 1e9;
    };
    // centre X, centre Z, minor semi-axis, major semi-axis, angle in degrees
    using Ellipse = std::array<double, 5>;

    void SetRegion(const std::pair<bool, std::tuple<double, double, double, double>>& region);
    void read_profiledata(const scan::ProfileData& source);
    // False with fewer than five working points or no ellipse through them;
    // the previous fit then stays.
    bool ellipseFit();
    bool ellipsePointFilterNew();
    bool ellipsePointFilter();
    // Highest point in centred coordinates; not finite when the conic has none.
    std::pair<double, double> extremepoint() const;
    Ellipse getellipse() const;
    std::tuple<bool, double, double> excute(const scan::ProfileData& source);

    double mean_x = 0.0;
    double mean_z = 0.0;
    std::vector<double> conic = std::vector<double>(6, 0.0);  // a, b, c, d, e, f with f = 1
    scan::ProfileData profile;
    std::vector<double> residuals;
    std::vector<std::pair<double, std::uint32_t>> residual_order;
    Region region;
    double outlier_fraction = 0.0;  // percent
    std::vector<std::pair<double, double>> removed_points;
};

}  // namespace Quorvane::tools
