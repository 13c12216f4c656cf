#pragma once

// The grid cells inside a turned region, line by line: crossings of the
// region's outline with the grid's rows (or columns), paired as
// (entry, exit), each pair a run of cells on that line.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <vector>

namespace Quorvane::tools {

struct ScanRun {
    std::int32_t line = 0;   // grid row (or column) of the run
    double position = 0.0;   // y of the row (or x of the column)
    std::int32_t first = 0;  // first and last cell along the line, inside the grid
    std::int32_t last = -1;
};

// How a run's cell range is taken from its crossings.
enum class RunWindow {
    kRaw,          // ceil / floor of the exact quotients
    kThousandths,  // the index window of the profile tools (edges within a thousandth count)
};

// Runs of the grid rows crossing the polygon between yMin and yMax, rows
// upward, runs of a row in x order; runs off the grid are left out.
std::vector<ScanRun> RowRuns(const scan::ScanPointCloudMesh& mesh, const scan::RegionInform::Polygon& polygon,
                             double yMin, double yMax, RunWindow window);

// The same with the grid columns between xMin and xMax, runs in y order.
std::vector<ScanRun> ColumnRuns(const scan::ScanPointCloudMesh& mesh,
                                const scan::RegionInform::Polygon& polygon, double xMin, double xMax,
                                RunWindow window);

}  // namespace Quorvane::tools
