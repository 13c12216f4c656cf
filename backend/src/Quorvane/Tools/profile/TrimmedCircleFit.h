#pragma once

#include <cstddef>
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

    // What a fit leaves for the searches that follow it.
    struct Points {
        // The points of the first pass, in profile order (positions 0 .. N - 1).
        std::vector<double> xs;
        std::vector<double> zs;
        // (first-pass residual, position), ascending; the last `dropped`
        // entries are the points the second pass left out.
        std::vector<std::pair<double, std::size_t>> residuals;
        std::size_t dropped = 0;
    };

    // True when the second pass gave the circle. After a failure past the
    // first pass the circle holds the first pass's values, not to be trusted.
    static bool Fit(const scan::ProfileData& profile, const Region& region, double trimPercent,
                    TrimRounding rounding, CircleValues& circle, Points& points);
};

}  // namespace Quorvane::tools
