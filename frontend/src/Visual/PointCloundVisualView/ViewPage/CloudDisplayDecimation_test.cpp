/*
 * Checks grid cloud decimation against facts worked out from the same cloud by plain loops. The
 * Cloud fixture builds a random grid and its points together, and Bounds and Drawn reduce a cloud
 * to values that can be compared. The usual path is Select for a tile side and a view, then
 * Decimate, then a comparison with the full cloud or with a second Decimate that reads a
 * CloudTilePyramid. A null result means that the full cloud itself is to be drawn, so the tests
 * treat it as an outcome of its own. The frame-job tests take grid and pyramid from RunFrameJob
 * instead of the fixture.
 */
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace Quorvane::visual {
namespace {

// A grid cloud as the pre-processing makes it: random heights with spikes,
// cells without value (a whole first row now and then), the grid naming them.
struct Cloud {
    PointCloudDataSet::Cloud::Ptr points = pcl::make_shared<PointCloudDataSet::Cloud>();
    std::shared_ptr<CloudGrid> grid = std::make_shared<CloudGrid>();

    // Empty cells keep -1 in the block while the cloud holds only cells with a value, so a cell's
    // index and its point's index differ after the first gap.
    Cloud(std::mt19937& random, std::uint32_t columns, std::uint32_t rows, double dx, double dz) {
        CloudGridBlock& b = grid->blocks.emplace_back();
        b.columns = columns;
        b.rows = rows;
        b.x0 = -3.0;
        b.dx = dx;
        b.z0 = 7.0;
        b.dz = dz;
        b.points.assign(std::size_t(columns) * rows, -1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                // About 15 cells in 100 are empty. An even column count also empties row 0, so
                // with 128 columns the cloud's lowest z lies at row 1 and not at z0.
                if (unit(random) < 0.15 || (r == 0 && columns % 2 == 0)) {
                    continue;
                }
                pcl::PointXYZRGB p;
                p.x = static_cast<float>(b.x0 + c * dx);
                // Most heights lie in 0 to 1; about one in a thousand is a spike between -25 and
                // 25, which a decimation that merely skipped points would easily lose.
                p.y = static_cast<float>(unit(random) < 0.001 ? 50.0 * (unit(random) - 0.5) : unit(random));
                p.z = static_cast<float>(b.z0 + r * dz);
                // The size before push_back is the index the new point is about to get.
                b.points[std::size_t(r) * columns + c] = static_cast<std::int32_t>(points->size());
                points->push_back(p);
            }
        }
        grid->owner = points;
        // The address is taken after the last push_back, since a growing vector moves its points
        // and would leave an earlier address dangling.
        grid->first = reinterpret_cast<const unsigned char*>(points->points.data());
        grid->stride = sizeof(pcl::PointXYZRGB);
        grid->count = points->size();
    }
};

// Lowest and highest of x, y and z in turn, so entries 2 and 3 are the heights. An empty cloud
// returns the inverted starting values.
std::array<float, 6> Bounds(const PointCloudDataSet::Cloud& cloud) {
    std::array<float, 6> b{1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (const auto& p : cloud.points) {
        b[0] = std::min(b[0], p.x);
        b[1] = std::max(b[1], p.x);
        b[2] = std::min(b[2], p.y);
        b[3] = std::max(b[3], p.y);
        b[4] = std::min(b[4], p.z);
        b[5] = std::max(b[5], p.z);
    }
    return b;
}

TEST(CloudDisplayDecimation, TileSideFollowsTheCellsAPixel) {
    // The expected sides follow the square root of 2 times the cells a pixel, rounded up: 0.7
    // gives 0.99 and so 1, 0.75 gives 1.06 and so 2, 10 gives 14.14 and so 15. Zero, negative and
    // NaN input fall back to 1, and 1000 stops at the cap of 64.
    struct Case {
        double cells_per_pixel;
        int side;
    } const cases[] = {{0.0, 1}, {-1.0, 1}, {0.3, 1},   {0.7, 1},     {0.75, 2},
                       {1.0, 2}, {2.56, 4}, {10.0, 15}, {1000.0, 64}, {std::nan(""), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CloudDisplayDecimation::TileSide(c.cells_per_pixel), c.side) << c.cells_per_pixel;
    }
    CloudGrid grid;
    // The spacings differ on purpose: the finer one, 0.05, must count. The coarser 0.1 would give
    // 0.5 cells a pixel below instead of 1.
    grid.blocks.push_back({10, 10, 0, 0.05, 0, 0.1, {}});
    // 2 * 10 mm of parallel scale over 400 pixels: 0.05 mm a pixel, one cell.
    EXPECT_DOUBLE_EQ(CloudDisplayDecimation::CellsPerPixel(grid, true, 10.0, 0, 0, 400), 1.0);
    // The distance is chosen so that 30 degrees again span 20 units in height. 0.5236 is 30
    // degrees in rounded radians, hence the tolerance.
    EXPECT_NEAR(
        CloudDisplayDecimation::CellsPerPixel(grid, false, 0, 20.0 / (2 * std::tan(0.5236 / 2)), 30.0, 400),
        1.0, 1e-3);
    // A viewport without height gives 0, which TileSide turns into a side of 1.
    EXPECT_EQ(CloudDisplayDecimation::CellsPerPixel(grid, true, 10.0, 0, 0, 0), 0.0);
}

// The drawn cloud keeps the cloud's highest and lowest heights exactly and
// its extent to within a tile, with points of the cloud only, two a tile at
// most; a side of one draws the cloud itself.
TEST(CloudDisplayDecimation, KeepsExtentAndHeightsWithFewerPoints) {
    std::mt19937 random(11);
    // The 7 x 5 grid fits into a single tile at sides 9 and 64, so at most two points may remain
    // of it.
    for (const auto& [columns, rows, dx, dz] :
         {std::make_tuple(301u, 257u, 0.05, 0.05), std::make_tuple(128u, 400u, 0.02, 0.1),
          std::make_tuple(7u, 5u, 1.0, 1.0)}) {
        Cloud cloud(random, columns, rows, dx, dz);
        const auto full = Bounds(*cloud.points);
        // Exact float triples are enough for the lookup, because drawn points are copies and not
        // averages.
        std::set<std::tuple<float, float, float>> original;
        for (const auto& p : cloud.points->points) {
            original.emplace(p.x, p.y, p.z);
        }
        EXPECT_EQ(CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, 1), nullptr);
        for (const int side : {2, 3, 4, 9, 64}) {
            const auto drawn = CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, side);
            ASSERT_NE(drawn, nullptr);
            // Rounded up so that a partial tile at the edge counts: 301 columns at side 2 make 151
            // tiles, the last one column wide.
            const std::size_t tiles = ((columns + side - 1) / side) * ((rows + side - 1) / side);
            EXPECT_LE(drawn->size(), 2 * tiles) << side;
            EXPECT_LT(drawn->size(), cloud.points->size()) << side;
            const auto shown = Bounds(*drawn);
            EXPECT_FLOAT_EQ(shown[2], full[2]) << side;
            EXPECT_FLOAT_EQ(shown[3], full[3]) << side;
            const double tileX = side * dx + 1e-6;
            const double tileZ = side * dz + 1e-6;
            EXPECT_LE(shown[0] - full[0], tileX) << side;
            EXPECT_LE(full[1] - shown[1], tileX) << side;
            EXPECT_LE(shown[4] - full[4], tileZ) << side;
            EXPECT_LE(full[5] - shown[5], tileZ) << side;
            for (const auto& p : drawn->points) {
                ASSERT_TRUE(original.count({p.x, p.y, p.z})) << side;
            }
        }
    }
}

// Groups out of the camera's view are left out; in view, every point at a
// side of one.
TEST(CloudDisplayDecimation, LeavesOutWhatIsOutOfView) {
    std::mt19937 random(3);
    Cloud cloud(random, 500, 300, 0.1, 0.1);
    // Only x >= 20 (the right part of the grid, x from -3 to 46.9) in view.
    double planes[24] = {};
    // The first plane reads 1 * x - 20 >= 0; the others get d = 1 alone, which holds for each
    // point.
    planes[0] = 1.0;
    planes[3] = -20.0;
    for (int p = 1; p < 6; ++p) {
        planes[4 * p + 3] = 1.0;  // always inside
    }
    // The height range of -30 to 30 encloses the spikes, which reach 25 at most.
    const auto selection = CloudDisplayDecimation::Select(*cloud.grid, 1, planes, -30.0, 30.0);
    // x = 20 falls on column 230, so the groups of columns 0 to 191 lie wholly outside and must be
    // marked 0.
    EXPECT_GT(std::count(selection.in_view.begin(), selection.in_view.end(), 0), 0);
    const auto drawn = CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, selection);
    ASSERT_NE(drawn, nullptr);
    std::size_t inView = 0;
    for (const auto& p : cloud.points->points) {
        inView += p.x >= 20.0f ? 1 : 0;
    }
    std::size_t drawnInView = 0;
    for (const auto& p : drawn->points) {
        // A group cut by the plane is kept whole, so points up to one group's width, 64 * 0.1, may
        // lie beyond it.
        EXPECT_GE(p.x, 20.0f - 64 * 0.1 - 1e-4);
        drawnInView += p.x >= 20.0f ? 1 : 0;
    }
    // Points outside may be drawn, but none inside may be missing.
    EXPECT_EQ(drawnInView, inView);
    EXPECT_LT(drawn->size(), cloud.points->size());
    // The whole grid in view at a side of one: the cloud itself.
    EXPECT_EQ(CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points,
                                               CloudDisplayDecimation::Select(*cloud.grid, 1, nullptr, 0, 0)),
              nullptr);
}

// A grid frame's data set names each cell's point; a mesh or a ragged grid
// has no grid.
TEST(CloudDisplayDecimation, FrameJobsFillTheGrid) {
    PointCloudDataSet set;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(40, 30, false), set));
    ASSERT_TRUE(set.grid);
    ASSERT_TRUE(set.grid->Usable());
    ASSERT_EQ(set.grid->blocks.size(), 1u);
    const CloudGridBlock& b = set.grid->blocks[0];
    EXPECT_EQ(b.columns, 30u);
    EXPECT_EQ(b.rows, 40u);
    EXPECT_EQ(set.grid->count, set.cloud->size());
    std::size_t empty = 0;
    for (std::uint32_t r = 0; r < b.rows; ++r) {
        for (std::uint32_t c = 0; c < b.columns; ++c) {
            const std::int32_t i = b.points[std::size_t(r) * b.columns + c];
            if (i < 0) {
                ++empty;
                continue;
            }
            const auto& p = set.cloud->points[static_cast<std::size_t>(i)];
            EXPECT_FLOAT_EQ(p.x, static_cast<float>(b.x0 + c * b.dx));
            EXPECT_FLOAT_EQ(p.z, static_cast<float>(b.z0 + r * b.dz));
            EXPECT_EQ(set.grid->Point(i), &p.x);
        }
    }
    // The test frame leaves one cell in ten without a value, here 120 of 1200.
    EXPECT_EQ(empty, 40u * 30u / 10u);

    PointCloudDataSet mesh;
    // The same frame is run again as a mesh, so only the display kind can account for the missing
    // grid.
    mesh.display_kind = 1;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(40, 30, false), mesh));
    EXPECT_FALSE(mesh.grid);
}

// Keeps the order of the points and their colour. Null and an empty cloud both give an empty list,
// which is why callers that care compare null separately.
std::vector<std::array<float, 4>> Drawn(const PointCloudDataSet::Cloud::Ptr& cloud) {
    std::vector<std::array<float, 4>> points;
    if (cloud) {
        for (const auto& p : cloud->points) {
            points.push_back({p.x, p.y, p.z, p.rgb});
        }
    }
    return points;
}

// Tiles read from the frame job's pyramid are the ones the scan of the cells
// finds, in the same order: random grids with empty cells, heights with many
// ties, a second block, cells naming no point, tile sides up to 64 and
// random groups in view.
TEST(CloudDisplayDecimation, PyramidTilesEqualTheScannedOnes) {
    std::mt19937 random(29);
    std::uniform_int_distribution<int> coin(0, 1);
    for (const auto& [columns, rows, ties] :
         {std::make_tuple(301u, 257u, false), std::make_tuple(130u, 67u, true),
          std::make_tuple(1u, 90u, true), std::make_tuple(7u, 5u, false), std::make_tuple(200u, 3u, true)}) {
        Cloud cloud(random, columns, rows, 0.05, 0.1);
        // Flooring three times the height leaves mostly 0, 1 and 2, so many cells of a tile share
        // its extreme and both paths must pick the same one.
        if (ties) {
            for (auto& p : cloud.points->points) {
                p.y = std::floor(p.y * 3.0f);
            }
        }
        CloudGridBlock& second = cloud.grid->blocks.emplace_back(cloud.grid->blocks.front());
        second.x0 += 100.0;
        // Indices from -1 to count + 2: -1 is an empty cell, and count and above name no point,
        // which both paths must skip alike.
        std::uniform_int_distribution<std::int32_t> anyPoint(
            -1, static_cast<std::int32_t>(cloud.grid->count) + 2);
        for (std::int32_t& i : second.points) {
            i = anyPoint(random);
        }
        const auto tiles = CloudTilePyramid::Build(*cloud.grid, *cloud.points);
        ASSERT_NE(tiles, nullptr);
        ASSERT_TRUE(tiles->Fits(*cloud.grid, *cloud.points));
        for (const int side : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 16, 24, 33, 63, 64}) {
            auto selection = CloudDisplayDecimation::Select(*cloud.grid, side, nullptr, 0, 0);
            // The first pass takes the whole grid; the groups are then redrawn at random for the
            // next two.
            for (int window = 0; window < 3; ++window) {
                const auto scanned = CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, selection);
                const auto read =
                    CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, selection, tiles.get());
                ASSERT_EQ(scanned == nullptr, read == nullptr) << side;
                EXPECT_EQ(Drawn(read), Drawn(scanned)) << columns << " x " << rows << " side " << side;
                for (std::uint8_t& v : selection.in_view) {
                    v = static_cast<std::uint8_t>(coin(random));
                }
            }
        }
    }
}

// A pyramid of another grid is not read: the cells are scanned. The frame
// job builds the pyramid of a grid frame, none for a mesh.
TEST(CloudDisplayDecimation, FrameJobsBuildThePyramidOfTheirGrid) {
    std::mt19937 random(5);
    Cloud cloud(random, 90, 70, 0.1, 0.1);
    // Both grids have 6300 cells with columns and rows swapped, so the number of cells alone
    // cannot tell them apart.
    Cloud other(random, 70, 90, 0.1, 0.1);
    const auto foreign = CloudTilePyramid::Build(*other.grid, *other.points);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(foreign->Fits(*cloud.grid, *cloud.points));
    const auto selection = CloudDisplayDecimation::Select(*cloud.grid, 4, nullptr, 0, 0);
    EXPECT_EQ(Drawn(CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, selection, foreign.get())),
              Drawn(CloudDisplayDecimation::Decimate(*cloud.grid, *cloud.points, selection)));
    // A grid without blocks gives no pyramid, even with a filled cloud beside it.
    CloudGrid unusable;
    EXPECT_EQ(CloudTilePyramid::Build(unusable, *cloud.points), nullptr);

    PointCloudDataSet set;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(40, 30, false), set));
    ASSERT_NE(set.tiles, nullptr);
    EXPECT_TRUE(set.tiles->Fits(*set.grid, *set.cloud));
    const auto frameSelection = CloudDisplayDecimation::Select(*set.grid, 3, nullptr, 0, 0);
    EXPECT_EQ(Drawn(CloudDisplayDecimation::Decimate(*set.grid, *set.cloud, frameSelection, set.tiles.get())),
              Drawn(CloudDisplayDecimation::Decimate(*set.grid, *set.cloud, frameSelection)));
    PointCloudDataSet mesh;
    mesh.display_kind = 1;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(testing::GridFrame(40, 30, false), mesh));
    EXPECT_EQ(mesh.tiles, nullptr);
}

}  // namespace
}  // namespace Quorvane::visual
