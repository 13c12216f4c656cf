/*
 * Builds a triangle mesh from a decoded cloud by walking its cells in row order, with a mask of
 * valid cells for the current and the previous row. Each time a row is complete, the two are
 * joined into triangles that still use grid indices; a last pass keeps the vertices in use and
 * renumbers them. The heights or points must be filled beforehand, as the raw 16-bit values are
 * not read here.
 */
#include "Visual/PointCloundVisualView/FrameDecoding/FramePointCloud.h"

#include <algorithm>

namespace Quorvane::visual {

namespace {

void Append(std::vector<FramePointCloud::Triangle>& to, const std::vector<FramePointCloud::Triangle>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

bool FramePointCloud::BuildGridMesh() {
    mesh_built = true;
    mesh_triangles.clear();
    // Copied anew from the source, since compaction reorders this string and a rebuild must not
    // start from the reordered one.
    mesh_intensity = intensity;
    if (columns == 0) {
        mesh_vertices.clear();
        mesh_intensity.clear();
        return true;
    }
    if (is_grid) {
        mesh_vertices.assign(static_cast<std::size_t>(rows) * columns, {kNoValue, kNoValue, kNoValue});
    } else {
        mesh_vertices = points;
    }
    RowRecord previous;
    RowRecord current;
    current.mask.assign(columns, 0);
    std::vector<Triangle> buffer;
    const std::size_t count = mesh_vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<std::uint32_t>(i % columns);
        const auto r = static_cast<std::uint32_t>(i / columns);
        if (c == 0) {
            // At column 0 of row r the masks describe rows r - 2 and r - 1, so the first pair is
            // joined when r reaches 2.
            if (previous.count > 0 && current.count > 0 && r > 1) {
                TriangulateRowPair(previous, current, buffer, r, columns);
                Append(mesh_triangles, buffer);
            }
            previous = current;
            current.count = 0;
            current.mask.assign(columns, 0);
        }
        // The limit lies just under the 1e9 marker, and a NaN fails the comparison as well. In a
        // point list only x is tested.
        if (is_grid) {
            // Cells past the end of a short height list have no value.
            if (i < heights.size() && heights[i] < 999999999.0) {
                mesh_vertices[i] = {c * x_scale + x_min, r * y_scale + y_min, heights[i]};
                ++current.count;
                current.mask[c] = 1;
            }
        } else if (mesh_vertices[i][0] < 999999999.0) {
            ++current.count;
            current.mask[c] = 1;
        }
    }
    // The rows actually formed: a point list may end before the announced rows.
    const auto formed = static_cast<std::uint32_t>(count == 0 ? 0 : (count - 1) / columns + 1);
    // The loop joins a pair only when the next row begins, so the last pair is left for here. Five
    // points in two columns form (5 - 1) / 2 + 1 = 3 rows.
    if (previous.count > 0 && current.count > 0 && formed > 1) {
        TriangulateRowPair(previous, current, buffer, formed, columns);
        Append(mesh_triangles, buffer);
    }
    CompactMesh();
    return true;
}

void FramePointCloud::TriangulateRowPair(const RowRecord& previous, const RowRecord& current,
                                         std::vector<Triangle>& buffer, std::uint32_t row,
                                         std::uint32_t columns) {
    buffer.clear();
    if (columns == 0 || row < 2 || previous.mask.size() < columns || current.mask.size() < columns) {
        return;
    }
    buffer.reserve(4 * static_cast<std::size_t>(columns) - 4);
    // The row argument is one past the current row: with 3 columns and row 2, the two rows start
    // at vertices 0 and 3.
    const std::uint32_t p0 = (row - 2) * columns;
    const std::uint32_t c0 = (row - 1) * columns;
    const auto& prev = previous.mask;
    const auto& cur = current.mask;
    // A square of four valid cells gives two triangles, one with three valid cells gives one, and
    // fewer give none.
    for (std::uint32_t j = 0; j < columns; ++j) {
        if (!prev[j]) {
            continue;
        }
        if (j > 0) {
            // The step for j - 1 may already have covered the square to the left, ending with the
            // triangle from upper j - 1 to lower j. Adding the left-hand triangles then would
            // cover the square twice.
            const bool sharedEdge =
                !buffer.empty() && buffer.back()[0] == p0 + j - 1 && buffer.back()[2] == c0 + j;
            if (!sharedEdge) {
                if (cur[j] && cur[j - 1]) {
                    buffer.push_back({p0 + j, c0 + j, c0 + j - 1});
                }
                if (prev[j - 1] && cur[j - 1]) {
                    buffer.push_back({c0 + j - 1, p0 + j - 1, p0 + j});
                }
            }
        }
        if (j + 1 < columns) {
            if (cur[j] && cur[j + 1]) {
                buffer.push_back({c0 + j + 1, c0 + j, p0 + j});
            }
            if (prev[j + 1] && cur[j + 1]) {
                buffer.push_back({p0 + j, p0 + j + 1, c0 + j + 1});
            }
        }
    }
}

void FramePointCloud::CompactMesh() {
    const std::size_t count = mesh_vertices.size();
    // An intensity list shorter than the vertices is dropped: those show grey.
    const bool withIntensity = has_intensity && mesh_intensity.size() >= count;
    if (!withIntensity) {
        mesh_intensity.clear();
    }
    std::vector<std::int64_t> renumbered(count, -1);
    std::vector<Point> kept;
    std::string keptIntensity;
    std::vector<Triangle> triangles;
    triangles.reserve(mesh_triangles.size());
    for (const Triangle& triangle : mesh_triangles) {
        if (std::any_of(triangle.begin(), triangle.end(), [&](std::uint32_t v) { return v >= count; })) {
            continue;
        }
        Triangle out = triangle;
        // Corners are numbered from last to first: {4, 3, 0} as the first triangle becomes {2, 1,
        // 0} and keeps vertices 0, 3, 4 in that order. The corners stay in place, so the winding
        // does not change.
        for (int k = 2; k >= 0; --k) {
            const std::uint32_t old = triangle[static_cast<std::size_t>(k)];
            if (renumbered[old] < 0) {
                renumbered[old] = static_cast<std::int64_t>(kept.size());
                kept.push_back(mesh_vertices[old]);
                if (withIntensity) {
                    keptIntensity.push_back(mesh_intensity[old]);
                }
            }
            out[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(renumbered[old]);
        }
        triangles.push_back(out);
    }
    mesh_triangles = std::move(triangles);
    mesh_vertices = std::move(kept);
    if (withIntensity) {
        mesh_intensity = std::move(keptIntensity);
    }
}

}  // namespace Quorvane::visual
