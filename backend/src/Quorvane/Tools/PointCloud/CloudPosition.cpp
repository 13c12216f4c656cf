/*
 * Finds one characteristic point of a gridded cloud, over the whole grid or the cells of a region.
 * getPosition picks a method by mode; the x and y extremes scan grid lines inward from one side
 * and stop at the first hit, while the other modes visit the whole domain through ForEach and
 * gather a best value, sums or a median. Nothing is kept between calls. Each method returns 1
 * after storing a point, or 0 with the caller's result left as it was.
 */
#include "Quorvane/Tools/PointCloud/CloudPosition.h"

#include "Quorvane/Tools/PointCloud/CloudDomain.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Quorvane::tools {
namespace {

// Every mode gets its domain here. Extreme passes the same kRaw window to ColumnRuns and RowRuns,
// so a change to one has to be made to the other, or the modes may disagree about which cells a
// region holds.
CloudDomain DomainOf(const scan::ScanPointCloudMesh& mesh, const CloudPosition::InputParm& input) {
    return CloudDomain(mesh, input.useRegion, input.region, RunWindow::kRaw);
}

// Called only once a point is certain, which is what keeps the caller's result unchanged on
// failure.
void Store(CloudPosition::CloudPositionResult& result, double x, double y, double z) {
    result.x = x, result.y = y, result.z = z;
}

// Extreme in x (alongX) or y: lines across the axis from the far side
// (fromHigh) inward, the first valid point of the first line that has one.
std::int32_t Extreme(const scan::ScanPointCloudMesh& mesh, const CloudPosition::InputParm& input, bool alongX,
                     bool fromHigh, CloudPosition::CloudPositionResult& result) {
    const CloudDomain domain = DomainOf(mesh, input);
    if (!domain.Usable()) {
        return 0;
    }
    const auto width = static_cast<std::size_t>(mesh.width_);
    // Cells are stored row by row: column 3 of row 1 in a grid 5 wide is index 8. The casts come
    // before the product so that it is formed in std::size_t.
    const auto heightAt = [&](std::int32_t column, std::int32_t row) {
        return static_cast<double>(
            mesh.heights_[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * width]);
    };
    std::int32_t c0 = 0, c1 = mesh.width_ - 1, r0 = 0, r1 = mesh.height_ - 1;
    // A turned region has no single index rectangle, so its cells come as runs: a line number with
    // the first and last cell on that line.
    if (domain.Turned()) {
        const auto& region = domain.Region();
        const auto runs =
            alongX ? ColumnRuns(mesh, region.polygon_, region.x_min_, region.x_max_, RunWindow::kRaw)
                   : RowRuns(mesh, region.polygon_, region.y_min_, region.y_max_, RunWindow::kRaw);
        // Runs come line by line from the low side; a line's runs in order.
        std::size_t begin = 0;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        // The loop goes one past the last run to close the final group, and tests for the end
        // before reading runs[i]. With no runs it does not execute, lines stays empty and the
        // search returns 0.
        for (std::size_t i = 1; i <= runs.size(); ++i) {
            if (i == runs.size() || runs[i].line != runs[begin].line) {
                lines.emplace_back(begin, i);
                begin = i;
            }
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // fromHigh reverses only the order of the lines. Within a line the cells still go
            // upward, so a tie goes to the lowest cell from either side.
            const auto& [from, to] = lines[fromHigh ? lines.size() - 1 - n : n];
            for (std::size_t i = from; i < to; ++i) {
                const ScanRun& run = runs[i];
                for (std::int32_t cell = run.first; cell <= run.last; ++cell) {
                    const std::int32_t column = alongX ? run.line : cell;
                    const std::int32_t row = alongX ? cell : run.line;
                    const double z = heightAt(column, row);
                    if (domain.Counts(z)) {
                        Store(result, alongX ? run.position : mesh.x_origin_ + column * mesh.x_pitch_,
                              alongX ? mesh.y_origin_ + row * mesh.y_pitch_ : run.position, z);
                        return 1;
                    }
                }
            }
        }
        return 0;
    }
    // Window narrows the four bounds to the region, and a false return means there is nothing to
    // scan. Without a region the bounds keep covering the whole grid.
    if (domain.UsesRegion() && !domain.Window(c0, c1, r0, r1)) {
        return 0;
    }
    // From here a line is a column when searching along x and a row when searching along y; the
    // two are swapped back before a height is read.
    const std::int32_t lineFirst = alongX ? c0 : r0, lineLast = alongX ? c1 : r1;
    const std::int32_t cellFirst = alongX ? r0 : c0, cellLast = alongX ? r1 : c1;
    for (std::int32_t n = 0; n <= lineLast - lineFirst; ++n) {
        const std::int32_t line = fromHigh ? lineLast - n : lineFirst + n;
        for (std::int32_t cell = cellFirst; cell <= cellLast; ++cell) {
            const std::int32_t column = alongX ? line : cell;
            const std::int32_t row = alongX ? cell : line;
            const double z = heightAt(column, row);
            if (domain.Counts(z)) {
                Store(result, mesh.x_origin_ + column * mesh.x_pitch_, mesh.y_origin_ + row * mesh.y_pitch_,
                      z);
                return 1;
            }
        }
    }
    return 0;
}

// The comparison is strict, so among equal heights the first one visited wins and the visiting
// order of ForEach decides the point. The start values of -1e9 and 1e9 mean that only heights
// inside them are sure to be picked.
std::int32_t ExtremeZ(const scan::ScanPointCloudMesh& mesh, const CloudPosition::InputParm& input,
                      bool highest, CloudPosition::CloudPositionResult& result) {
    double best = highest ? -1e9 : 1e9;
    bool found = false;
    double bx = 0.0, by = 0.0;
    const bool visited =
        DomainOf(mesh, input).ForEach([&](std::int32_t, std::int32_t, double x, double y, double z) {
            if (highest ? z > best : z < best) {
                best = z, bx = x, by = y, found = true;
            }
        });
    if (!visited || !found) {
        return 0;
    }
    Store(result, bx, by, best);
    return 1;
}

}  // namespace

void GetRectIndex(double origin, double pitch, std::int32_t count, double low, double high,
                  std::int32_t& first, std::int32_t& last) {
    // The scan:: qualifier is essential: without it the call would resolve to this function and
    // recurse.
    scan::GetRectIndex(origin, pitch, count, low, high, first, last);
}

std::int32_t CloudPosition::getPosition(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                        CloudPositionResult& result) const {
    // The mode is a plain integer, so values outside the enum can arrive; they end in the default
    // branch.
    switch (input.mode) {
        case kMaxX:
            return getMaxX(mesh, input, result);
        case kMinX:
            return getMinX(mesh, input, result);
        case kMaxY:
            return getMaxY(mesh, input, result);
        case kMinY:
            return getMinY(mesh, input, result);
        case kMaxZ:
            return getMaxZ(mesh, input, result);
        case kMinZ:
            return getMinZ(mesh, input, result);
        case kAverage:
            return getAverage(mesh, input, result);
        case kMedian:
            return getMedian(mesh, input, result);
        case kCentroid:
            return getCentroid(mesh, input, result);
        default:
            return 0;
    }
}

std::int32_t CloudPosition::getMaxX(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    // The flags are alongX, then fromHigh: columns are tried from the last one inward, and the
    // lowest row wins within a column.
    return Extreme(mesh, input, true, true, result);
}

std::int32_t CloudPosition::getMinX(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    return Extreme(mesh, input, true, false, result);
}

std::int32_t CloudPosition::getMaxY(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    // Here the lines are rows, tried from the last one inward, and the lowest column wins a tie.
    return Extreme(mesh, input, false, true, result);
}

std::int32_t CloudPosition::getMinY(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    return Extreme(mesh, input, false, false, result);
}

std::int32_t CloudPosition::getMaxZ(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    return ExtremeZ(mesh, input, true, result);
}

std::int32_t CloudPosition::getMinZ(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                    CloudPositionResult& result) const {
    return ExtremeZ(mesh, input, false, result);
}

std::int32_t CloudPosition::getAverage(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                       CloudPositionResult& result) const {
    double sx = 0.0, sy = 0.0, sz = 0.0;
    std::size_t n = 0;
    // Without a region the mean column and row give the position.
    const bool byIndex = !input.useRegion;
    const bool visited =
        DomainOf(mesh, input)
            .ForEach([&](std::int32_t column, std::int32_t row, double x, double y, double z) {
                // Whole-grid sums hold indices and are scaled once at the end. Columns 9, 9, 2 and
                // 4 sum to 24, a mean column of 6, which becomes x_origin_ + 6 * x_pitch_.
                sx += byIndex ? column : x, sy += byIndex ? row : y, sz += z, ++n;
            });
    if (!visited || n == 0) {
        return 0;
    }
    const auto count = static_cast<double>(n);
    if (byIndex) {
        Store(result, mesh.x_origin_ + sx / count * mesh.x_pitch_,
              mesh.y_origin_ + sy / count * mesh.y_pitch_, sz / count);
    } else {
        Store(result, sx / count, sy / count, sz / count);
    }
    return 1;
}

// Column, row and height are each a median of their own, so the stored point need not be a
// measured cell, nor its height the one found at that column and row.
std::int32_t CloudPosition::getMedian(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                      CloudPositionResult& result) const {
    CodeMedian median(mesh);
    if (!DomainOf(mesh, input).ForEach([&](std::int32_t column, std::int32_t row, double, double, double) {
            median.Add(column, row);
        })) {
        return 0;
    }
    std::int32_t column = 0, row = 0;
    double z = 0.0, x = 0.0, y = 0.0;
    if (!median.Get(column, row, z)) {
        return 0;
    }
    mesh.GetPoint(column, row, x, y);
    // The values pass through float, so 5.04 comes back only to within about 2.4e-7.
    Store(result, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return 1;
}

std::int32_t CloudPosition::getCentroid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                        CloudPositionResult& result) const {
    double sw = 0.0, swx = 0.0, swy = 0.0, swz = 0.0;
    const bool visited =
        DomainOf(mesh, input).ForEach([&](std::int32_t, std::int32_t, double x, double y, double z) {
            // The weight is the size of the height, so points below 0 pull the centroid as
            // strongly as points above it and cannot cancel the total.
            const double w = std::abs(z);
            sw += w, swx += w * x, swy += w * y, swz += w * z;
        });
    // Heights all at 0 weigh nothing: there is no centroid.
    if (!visited || !(sw > 0.0)) {
        return 0;
    }
    // The height is halved because a column standing on 0 has its own centroid at half its height.
    // Heights 1, 3, 3 and -2 give 0.5 * 15 / 9, about 0.83.
    Store(result, swx / sw, swy / sw, 0.5 * swz / sw);
    return 1;
}

}  // namespace Quorvane::tools
