#pragma once

#include <array>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::scan {

// The measurement area that the active areas of several aligned sensors
// cover together. Lives for one computation.
class CalMainMeasureRange {
public:
    // Per sensor, in layout order: (id, (Y angle in degrees, X translation, Z translation)).
    using Alignments = std::vector<std::pair<std::string, std::tuple<double, double, double>>>;
    // Per sensor: (X start, Z start, width, height).
    using Rectangles = std::unordered_map<std::string, std::tuple<double, double, double, double>>;

    // Fills the flag and the area; a sensor without a rectangle throws
    // std::out_of_range. No sensor leaves the flag false.
    void compute(const Alignments& alignments, const Rectangles& rectangles);

    bool result_ = false;
    // Corners (X min, Z min), (X max, Z min), (X min, Z max), (X max, Z max).
    std::array<double, 8> area_{};
};

}  // namespace Quorvane::scan
