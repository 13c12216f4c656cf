/*
 * Checks the meshes of small clouds against triangles worked out by hand. The 3 x 3 grid has
 * coordinates equal to column and row, so a compacted vertex can be traced back to its grid index
 * and the results compared whatever the renumbering. Other cases call the row joining and the
 * compaction directly.
 */
#include "Visual/PointCloundVisualView/FrameDecoding/FramePointCloud.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Quorvane::visual::FramePointCloud;
using Quorvane::visual::kNoValue;
using Triangles = std::vector<FramePointCloud::Triangle>;

// The sum equals the number of valid cells only for masks of 0 and 1.
FramePointCloud::RowRecord Row(std::vector<std::uint8_t> mask) {
    FramePointCloud::RowRecord row;
    row.mask = std::move(mask);
    for (auto m : row.mask)
        row.count += m;
    return row;
}

TEST(FramePointCloudMesh, RowPairOfFullRows) {
    Triangles buffer;
    FramePointCloud::TriangulateRowPair(Row({1, 1, 1}), Row({1, 1, 1}), buffer, 2, 3);
    EXPECT_EQ(buffer, (Triangles{{4, 3, 0}, {0, 1, 4}, {5, 4, 1}, {1, 2, 5}}));
    // The buffer still holds four triangles here, so this also shows that the early return leaves
    // it cleared.
    FramePointCloud::TriangulateRowPair(Row({1, 1, 1}), Row({1, 1, 1}), buffer, 2, 0);
    EXPECT_TRUE(buffer.empty());
}

// A 3 x 3 grid, cell index = row x 3 + column, x = column, y = row.
FramePointCloud Grid3x3(std::vector<double> heights, bool intensity = false) {
    FramePointCloud cloud;
    cloud.rows = 3;
    cloud.columns = 3;
    cloud.x_scale = 1;
    cloud.y_scale = 1;
    cloud.heights = std::move(heights);
    cloud.has_intensity = intensity;
    cloud.intensity = "abcdefghi";
    return cloud;
}

// The triangles by the grid indices of their vertices.
Triangles GridIndices(const FramePointCloud& cloud) {
    Triangles out;
    for (const auto& t : cloud.mesh_triangles) {
        FramePointCloud::Triangle g{};
        for (int k = 0; k < 3; ++k) {
            const auto& v = cloud.mesh_vertices.at(t[k]);
            // y * 3 + x gives the index back because both scales are 1 and both minimums 0.
            g[k] = static_cast<std::uint32_t>(v[1] * 3 + v[0]);
        }
        out.push_back(g);
    }
    return out;
}

// As many distinct indices as vertices, from 0 to the last one, mean that each vertex is used and
// none is missing.
void ExpectCompact(const FramePointCloud& cloud) {
    std::set<std::uint32_t> used;
    for (const auto& t : cloud.mesh_triangles)
        used.insert(t.begin(), t.end());
    ASSERT_EQ(used.size(), cloud.mesh_vertices.size());
    if (!used.empty()) {
        EXPECT_EQ(*used.begin(), 0u);
        EXPECT_EQ(*used.rbegin(), cloud.mesh_vertices.size() - 1);
    }
}

TEST(FramePointCloudMesh, GridCases) {
    struct Case {
        const char* name;
        std::vector<double> heights;
        Triangles grid_triangles;
        std::size_t vertices;
    };
    const double n = kNoValue;
    // In the short list cell 5 has no height, so the square of cells 1, 2, 4 and 5 keeps the
    // single triangle {4, 1, 2}. An empty middle row leaves no pair to join, so even the valid
    // outer rows lose their vertices.
    const std::vector<Case> cases = {
        {"all valid",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{4, 3, 0}, {0, 1, 4}, {5, 4, 1}, {1, 2, 5}, {7, 6, 3}, {3, 4, 7}, {8, 7, 4}, {4, 5, 8}},
         9},
        {"centre without value",
         {0, 0, 0, 0, n, 0, 0, 0, 0},
         {{3, 0, 1}, {1, 2, 5}, {7, 6, 3}, {5, 8, 7}},
         8},
        {"middle row without value", {0, 0, 0, n, n, n, 0, 0, 0}, {}, 0},
        {"short height list", {0, 0, 0, 0, 0}, {{4, 3, 0}, {0, 1, 4}, {4, 1, 2}}, 5},
    };
    for (const Case& c : cases) {
        FramePointCloud cloud = Grid3x3(c.heights);
        EXPECT_TRUE(cloud.BuildGridMesh());
        EXPECT_TRUE(cloud.mesh_built);
        EXPECT_EQ(GridIndices(cloud), c.grid_triangles) << c.name;
        EXPECT_EQ(cloud.mesh_vertices.size(), c.vertices) << c.name;
        ExpectCompact(cloud);
    }
}

TEST(FramePointCloudMesh, CompactionKeepsTheVerticesIntensity) {
    FramePointCloud cloud = Grid3x3({0, 0, 0, 0, 0, 0, 0, 0, 0}, true);
    cloud.BuildGridMesh();
    ASSERT_EQ(cloud.mesh_intensity.size(), cloud.mesh_vertices.size());
    for (std::size_t k = 0; k < cloud.mesh_vertices.size(); ++k) {
        const auto& v = cloud.mesh_vertices[k];
        // The first triangles keep vertices 0, 3, 4, 1 in that order, so the bytes must begin with
        // a, d, e, b; bytes left in grid order would fail.
        EXPECT_EQ(cloud.mesh_intensity[k], "abcdefghi"[static_cast<int>(v[1] * 3 + v[0])]);
    }
    FramePointCloud shortIntensity = Grid3x3({0, 0, 0, 0, 0, 0, 0, 0, 0}, true);
    // Two bytes cannot cover nine vertices, so the whole list is dropped.
    shortIntensity.intensity = "ab";
    shortIntensity.BuildGridMesh();
    EXPECT_TRUE(shortIntensity.mesh_intensity.empty());
}

TEST(FramePointCloudMesh, PointListRowsAndNoColumns) {
    FramePointCloud cloud;
    cloud.is_grid = false;
    cloud.rows = 1000;  // announced rows beyond the points: only formed rows count
    cloud.columns = 2;
    // Rows of 2, 2 and 1 points: the full square gives two triangles, and the one missing a corner
    // gives one.
    cloud.points = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
    cloud.BuildGridMesh();
    EXPECT_EQ(cloud.mesh_triangles.size(), 3u);
    ExpectCompact(cloud);
    cloud.columns = 0;
    cloud.BuildGridMesh();
    EXPECT_TRUE(cloud.mesh_triangles.empty());
    EXPECT_TRUE(cloud.mesh_vertices.empty());
}

TEST(FramePointCloudMesh, TrianglesNamingMissingVerticesAreDropped) {
    FramePointCloud cloud;
    cloud.mesh_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 is beyond the three vertices. The other triangle maps to itself, as numbering starts
    // at its last corner, 0.
    cloud.mesh_triangles = {{0, 1, 7}, {2, 1, 0}};
    cloud.CompactMesh();
    EXPECT_EQ(cloud.mesh_triangles, (Triangles{{2, 1, 0}}));
    EXPECT_EQ(cloud.mesh_vertices.size(), 3u);
}

}  // namespace
