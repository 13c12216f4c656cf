/*
 * Turns a polygon over the grid into runs of cell indices, one run for each stretch of a grid line
 * that lies between two paired crossings of the outline. RowRuns hands over the polygon as it is,
 * while ColumnRuns swaps x and y, so both directions share the same routine. That routine takes
 * the crossings from GetIntersectionPoints, finds the line index from each crossing, and cuts the
 * stretch down to cells with one of two edge rules. Nothing is kept between calls, and input
 * without usable pitches, cells or crossings gives an empty list.
 */
#include "Quorvane/Tools/PointCloud/CloudScanLines.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvane::tools {
namespace {

// Runs along lines origin + k pitch (k < lineCount) of the polygon's
// crossings, with cells origin2 + i pitch2 (i < cellCount) along each line.
// The polygon is given with the line coordinate second.
std::vector<ScanRun> Runs(const scan::RegionInform::Polygon& polygon, double low, double high, double origin,
                          double pitch, double end, std::int32_t lineCount, double origin2, double pitch2,
                          std::int32_t cellCount, RunWindow window) {
    std::vector<ScanRun> runs;
    // Both pitches are divisors further down, so an unusable one ends the work here.
    if (!IsUsableGridPitch(pitch) || !IsUsableGridPitch(pitch2) || lineCount <= 0 || cellCount <= 0) {
        return runs;
    }
    std::vector<std::vector<scan::RegionInform::Vertex>> lines;
    if (!scan::RegionInform::GetIntersectionPoints(low, high, pitch, origin, end, polygon, lines)) {
        return runs;
    }
    for (const auto& crossings : lines) {
        // Crossings are read in pairs, entry then exit. An odd last one has no partner and is
        // passed over.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const auto& [entry, y] = crossings[i];
            const double exit = crossings[i + 1].first;
            // The crossing lies on a grid line by construction; rounding
            // keeps the accumulated steps on it.
            const double k = std::floor((y - origin) / pitch + 0.5);
            // Written as a negation so that a NaN index is dropped too, before the cast to an
            // integer.
            if (!(k >= 0.0) || k >= static_cast<double>(lineCount)) {
                continue;
            }
            ScanRun run;
            run.line = static_cast<std::int32_t>(k);
            run.position = y;
            if (window == RunWindow::kThousandths) {
                const IndexWindow w =
                    ProfileIndexWindow(origin2, pitch2, static_cast<std::size_t>(cellCount), entry, exit);
                run.first = w.first;
                run.last = w.last;
            } else {
                // Rounds inward, so only cells lying between the crossings count. With origin2 0,
                // pitch2 0.5, entry 1.2 and exit 2.9, the quotients 2.4 and 5.8 give cells 3 to 5,
                // at 1.5 to 2.5.
                const double first = std::max(0.0, std::ceil((entry - origin2) / pitch2));
                const double last =
                    std::min(static_cast<double>(cellCount - 1), std::floor((exit - origin2) / pitch2));
                // A stretch that passes between two neighbouring cells holds none: entry 1.1 and
                // exit 1.4 at pitch 0.5 give first 3 and last 2.
                if (!(first <= last)) {
                    continue;
                }
                run.first = static_cast<std::int32_t>(first);
                run.last = static_cast<std::int32_t>(last);
            }
            // The raw branch has already clamped its range, so this test matters for the
            // thousandths window, whose result is copied unchecked.
            if (run.first > run.last || run.first >= cellCount || run.last < 0) {
                continue;
            }
            runs.push_back(run);
        }
    }
    return runs;
}

}  // namespace

std::vector<ScanRun> RowRuns(const scan::ScanPointCloudMesh& mesh, const scan::RegionInform::Polygon& polygon,
                             double yMin, double yMax, RunWindow window) {
    return Runs(polygon, yMin, yMax, mesh.y_origin_, mesh.y_pitch_, mesh.y_end_, mesh.height_, mesh.x_origin_,
                mesh.x_pitch_, mesh.width_, window);
}

std::vector<ScanRun> ColumnRuns(const scan::ScanPointCloudMesh& mesh,
                                const scan::RegionInform::Polygon& polygon, double xMin, double xMax,
                                RunWindow window) {
    // Runs expects the line coordinate second, and for columns that is x.
    scan::RegionInform::Polygon swapped;
    swapped.reserve(polygon.size());
    for (const auto& [x, y] : polygon) {
        swapped.emplace_back(y, x);
    }
    return Runs(swapped, xMin, xMax, mesh.x_origin_, mesh.x_pitch_, mesh.x_end_, mesh.width_, mesh.y_origin_,
                mesh.y_pitch_, mesh.height_, window);
}

}  // namespace Quorvane::tools
