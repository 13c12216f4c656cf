/*
 * Tests the edge filter on small grids drawn as text, where Grid turns a picture into a mesh and
 * Picture turns the result back for comparison. The cases cover the row pass alone, the whole
 * filter with and without crop_only, settings that leave the grid alone, and the hull and polygon
 * helpers.
 */
#include "Quorvane/recon/PartEdgeFilter.h"

#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <gtest/gtest.h>

#include <string>

namespace Quorvane::scan {
namespace {

constexpr std::int16_t E = 32000;

// One text row per grid row: '#' a cell at height 5, '.' an empty cell.
ScanPointCloudMesh Grid(const std::vector<std::string>& rows) {
    ScanPointCloudMesh mesh;
    mesh.height_ = static_cast<std::int32_t>(rows.size());
    mesh.width_ = static_cast<std::int32_t>(rows.front().size());
    for (const auto& row : rows) {
        for (char cell : row) {
            mesh.heights16_.push_back(cell == '#' ? 5 : E);
        }
    }
    return mesh;
}

std::vector<std::string> Picture(const ScanPointCloudMesh& mesh) {
    std::vector<std::string> rows(mesh.height_, std::string(mesh.width_, '.'));
    for (std::int32_t i = 0; i < mesh.width_ * mesh.height_; ++i) {
        // Any height below the empty mark is drawn as '#', so Picture checks which cells are
        // filled, not their values.
        if (mesh.heights16_[i] < E) {
            rows[i / mesh.width_][i % mesh.width_] = '#';
        }
    }
    return rows;
}

TEST(PartEdgeFilter, RowPassRemovesRunsUpToTheWindowPlusOne) {
    ScanPointCloudMesh mesh = Grid({"#.##.###.####.", "#############."});
    PartEdgeFilter::Outline outline;
    // Count 2 gives a limit of 3: the runs of 1, 2 and 3 cells vanish and the run of 4 in columns
    // 9 to 12 stays. Count 0 skips the column pass, so the outline holds row ends.
    PartEdgeFilter::edgeFilter(mesh, outline, 2, 0);
    EXPECT_EQ(Picture(mesh), (std::vector<std::string>{".........####.", "#############."}));
    EXPECT_EQ(outline, (PartEdgeFilter::Outline{{0, 9}, {0, 12}, {1, 0}, {1, 12}}));
}

TEST(PartEdgeFilter, CellsOutsideTheOutlineAreCleared) {
    const ScanPointCloudMesh in = Grid({".........#",
                                        "..######..",
                                        "..######..",
                                        "..##.###..",
                                        "..######..",
                                        ".........."});
    PartEdgeFilter filter;
    // Row 3 has runs of 2 and 3 cells, both within the limit of 3, so it is emptied. Rows 1, 2 and
    // 4 keep their runs of 6 and span the outline.
    filter.SetFilterMethod({false, true, 2.0, 0.2}, 1.0, 1.0);
    EXPECT_EQ(filter.WindowCountX(), 2);
    EXPECT_EQ(filter.WindowCountY(), 0);
    ScanPointCloudMesh out = in;
    filter.Filter(in, out);
    EXPECT_EQ(Picture(out), (std::vector<std::string>{"..........",
                                                       "..######..",
                                                       "..######..",
                                                       "..........",
                                                       "..######..",
                                                       ".........."}));
    filter.SetFilterMethod({true, true, 2.0, 0.2}, 1.0, 1.0);  // crop only keeps the short runs inside
    out = in;
    filter.Filter(in, out);
    // Row 3 lies between the kept rows, inside the hull, so its input cells return; the lone cell
    // in row 0 lies outside and is still cleared.
    EXPECT_EQ(Picture(out)[3], "..##.###..");
    EXPECT_EQ(Picture(out)[0], "..........");
}

TEST(PartEdgeFilter, OffOrShortWindowsChangeNothing) {
    const ScanPointCloudMesh in = Grid({"#.#", "..."});
    PartEdgeFilter filter;
    filter.SetFilterMethod({false, true, 1.0, 1.0}, 1.0, 1.0);
    ScanPointCloudMesh out = in;
    filter.Filter(in, out);
    EXPECT_EQ(out.heights16_, in.heights16_);
    // One window reaching its bound is enough: 1.0 >= 1.0 holds although 1.0 >= 5.0 does not.
    EXPECT_TRUE(filter.isValid(1.0, 5.0));
    EXPECT_FALSE(filter.isValid(2.0, 2.0));
    filter.SetFilterMethod({false, false, 9.0, 9.0}, 1.0, 1.0);
    EXPECT_EQ(filter.WindowCountX(), 0);
    // The windows of 9.0 would pass the bounds, but the off switch decides first.
    EXPECT_FALSE(filter.isValid(0.0, 0.0));
}

TEST(PartEdgeFilter, HullAndPolygonTest) {
    // Four corners of a square plus two inner points, (2, 2) and (1, 1), which must not become
    // vertices.
    PartEdgeFilter::Outline points{{0, 0}, {2, 2}, {4, 0}, {4, 4}, {0, 4}, {1, 1}};
    std::vector<std::size_t> hull;
    PartEdgeFilter::ConvexHull(points, hull);
    PartEdgeFilter::Outline polygon;
    for (auto index : hull) {
        // The call above may have reordered points, so the indices are applied to the list as it
        // is now.
        polygon.push_back(points[index]);
    }
    EXPECT_EQ(polygon.size(), 4u);
    EXPECT_TRUE(PartEdgeFilter::IsInterPolygon(2, 2, polygon));
    EXPECT_TRUE(PartEdgeFilter::IsInterPolygon(4, 2, polygon));  // on the outline
    EXPECT_TRUE(PartEdgeFilter::IsInterPolygon(0, 0, polygon));
    EXPECT_FALSE(PartEdgeFilter::IsInterPolygon(5, 2, polygon));
    EXPECT_FALSE(PartEdgeFilter::IsInterPolygon(0, 0, {}));
}

}  // namespace
}  // namespace Quorvane::scan
