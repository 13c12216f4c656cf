#pragma once

#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Two-pass algebraic circle fit to the points of one profile (or of a
// rectangle on it): all usable points, then again without the given share
// of the worst-fitting ones. The start of the circle crack and gap searches;
// keeps nothing between calls.
class TrimmedCircleFit {
public:
    // Enabled flag and rectangle (x, z, width, height).
    using Region = std::pair<bool, std::tuple<double, double, double, double>>;
    using CircleValues = std::tuple<double, double, double>;  // centre x, centre z, radius
    enum class TrimRounding { TowardZero, HalfAwayFromZero };

    // True when the second pass gave the circle. After a failure past the
    // first pass the circle holds the first pass's values, not to be trusted.
    // xs and zs receive the points of the first pass, in profile order.
    static bool Fit(const scan::ProfileData& profile, const Region& region, double trimPercent,
                    TrimRounding rounding, CircleValues& circle, std::vector<double>& xs,
                    std::vector<double>& zs);
};

}  // namespace Quorvane::tools
