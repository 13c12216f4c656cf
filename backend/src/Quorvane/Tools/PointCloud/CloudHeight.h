#pragma once

// Local step heights of a cloud: a rectangle cut into cells, in each cell a
// measure square and a base square beside it; the cell's height is the
// deviation of the measure square's points from the base square's mean
// height, reduced to one value and judged against limits. Up to six square
// layouts (regions) over the same cells in one call.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Quorvane::tools {

class CloudHeight {
public:
    static constexpr std::int32_t kMostRegions = 6;

    using Rectangle = scan::RegionInform::Rectangle;
    // (x, y), (x + w, y), (x, y + l), (x + w, y + l).
    using Corners = std::vector<std::pair<double, double>>;

    struct Square {
        bool enabled = false;     // the calling tool's
        double baseOffset = 0.0;  // x from the measure square to the base square
        double side = 0.0;
        double topOffset = 0.0;  // half of it shifts the squares along y
    };

    struct InputParm {
        bool enabled = false;  // the calling tool's
        Rectangle region;      // cells over x, y, width, length; z band [z, z + height]; angle 0
        std::int32_t regionCount = 1;
        std::int32_t mode = 1;  // 1 every deviation, 2 a percentile band
        double highPercent = 100.0;
        double lowPercent = 0.0;
        std::int32_t columnCount = 1;
        std::int32_t rowCount = 1;
        std::int32_t feature = 0;  // 0 mean, 1 maximum, 2 minimum
        std::vector<Square> squares;
        double upperLimit = 0.0;
        double lowerLimit = 0.0;
    };

    struct CloudHeightResult {
        std::vector<std::vector<Rectangle>> measureRectangles;
        std::vector<std::vector<Rectangle>> baseRectangles;
        std::vector<std::vector<double>> cellValues;  // always kMostRegions lists
        std::vector<double> outOfLimitCounts;
        std::int32_t status = 0;  // 2 all within limits, 3 some cell outside
        std::vector<Corners> gridCells;
        std::vector<std::vector<std::pair<bool, Corners>>> measureCells;
        std::vector<std::vector<Corners>> baseCells;
        std::vector<std::vector<double>> heights;
    };

    // 1 when the cell values were computed (status set), 0 otherwise. Cells
    // are numbered column x rows + row.
    std::int32_t GetHeght(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                          CloudHeightResult& result) const;

    // Grid window of [low, high] edges within a thousandth (the profile
    // tools' index window); an unusable pitch gives a window that misses.
    static void GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                             std::int32_t& first, std::int32_t& last);
};

}  // namespace Quorvane::tools
