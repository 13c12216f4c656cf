#pragma once

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// The raise filter: along every row and every column, the stretches that
// rise above (or sink below) their surroundings by a step strictly between
// a lower and an upper height are kept with their own heights; the rest of
// the grid is empty.
class SurfaceRaiseFilter {
public:
    enum Direction : std::uint8_t { Up = 0, Down = 1 };
    struct Settings {
        std::uint8_t direction = Up;
        float heightMin = 20.0F;
        float heightMax = 40.0F;
        float gapLength = 1.0F;  // mm
        bool includeNullEdges = false;
        float nullFillValue = 0.0F;
        std::int32_t spaceWidth = 5;  // cells
    };
    using Segment = std::pair<std::int32_t, std::int32_t>;

    // A new cloud with the input's header: the kept cells with their input
    // height and intensity, every other cell empty (1e9) with intensity 0.
    static std::shared_ptr<scan::ScanPointCloudMesh> Filter(const scan::ScanPointCloudMesh& input,
                                                            const Settings& settings);

    // The steps of one line: cells bridged or filled as the gap limit says,
    // then the kept segments (first, last; both included).
    static std::vector<Segment> LineSegments(std::vector<double> line, const Settings& settings,
                                             std::int32_t gapLimit, double interpolationLimit);
    // Cells of a gap in a line of this pitch (0 for a pitch that is not
    // finite and positive: nothing bridged).
    static std::int32_t GapLimit(double gapLength, double pitch, std::int32_t length);
};

}  // namespace Quorvane::tools
