/*
 * Checks the box cut cell by cell against a direct containment test, then the fields the new cloud
 * carries over. A second test covers the return value and the output pointer when cutting is off,
 * no box is given or no box meets the grid.
 */
#include "Quorvane/Tools/PointCloud/SurfaceCut.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using testing::SurfaceGrid;

// Works on coordinates alone, without index windows, so an error in the window arithmetic shows up
// as a difference. Both ends are inclusive, as in the cut.
bool InBox(double x, double y, double z, const SurfaceCut::Box& b) {
    const auto& [bx, by, bz, w, l, h] = b;
    return bx <= x && x <= bx + w && by <= y && y <= by + l && bz <= z && z <= bz + h;
}

TEST(SurfaceCutTest, CutsTheUnionOfBoxesAgainstBruteForce) {
    auto mesh = SurfaceGrid(30, 20, 0.5, 0.5, 1.0, -2.0, [](double x, double y) { return x - y; });
    mesh.heights_[5] = 1e9F;
    // Values other than the defaults, so the checks at the end can tell a copied field from an
    // untouched one.
    mesh.z_offset_ = 2.5;
    mesh.angle_ = 30.0;
    mesh.rotation_ = {0.5, 0.25, -0.25, 0.5};
    mesh.heights16_.assign(mesh.CellCount(), 7);
    // The first two boxes overlap. At (8, 1) the height is 7, inside the first but above the
    // second's limit of 4. The third lies off the grid and must not make the call fail.
    const std::vector<SurfaceCut::Box> boxes{{5.0, 0.0, -100.0, 4.0, 3.0, 200.0},
                                             {3.0, 1.0, 0.0, 5.0, 5.0, 4.0},
                                             {200.0, 0.0, 0.0, 1.0, 1.0, 1.0}};
    std::shared_ptr<scan::ScanPointCloudMesh> out;
    ASSERT_TRUE(SurfaceCut::getPointCloud(mesh, {true, boxes}, out));
    ASSERT_TRUE(out);
    for (int r = 0; r < mesh.height_; ++r) {
        for (int c = 0; c < mesh.width_; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * mesh.width_ + c;
            const float h = mesh.heights_[i];
            const double x = mesh.x_origin_ + c * mesh.x_pitch_;
            const double y = mesh.y_origin_ + r * mesh.y_pitch_;
            const bool cut = h != 1e9F && (InBox(x, y, h, boxes[0]) || InBox(x, y, h, boxes[1]));
            EXPECT_EQ(out->heights_[i], cut ? 1e9F : h) << c << "," << r;
        }
    }
    // The grid and its extents travel along with the z offset; the 16-bit
    // heights, the angle and the direction do not.
    EXPECT_EQ(out->width_, 30);
    EXPECT_EQ(out->height_, 20);
    EXPECT_DOUBLE_EQ(out->x_pitch_, 0.5);
    EXPECT_DOUBLE_EQ(out->x_origin_, mesh.x_origin_);
    EXPECT_DOUBLE_EQ(out->y_end_, mesh.y_end_);
    EXPECT_DOUBLE_EQ(out->z_pitch_, mesh.z_pitch_);
    EXPECT_DOUBLE_EQ(out->z_offset_, 2.5);
    EXPECT_DOUBLE_EQ(out->angle_, 0.0);
    EXPECT_EQ(out->rotation_, (std::array<double, 4>{1.0, 0.0, 0.0, 1.0}));
    EXPECT_TRUE(out->heights16_.empty());
}

TEST(SurfaceCutTest, FlagsAndMisses) {
    const auto mesh = SurfaceGrid(10, 10, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 1.0; });
    // A second pointer to the same cloud, so a replaced out is noticed by identity.
    auto kept = std::make_shared<scan::ScanPointCloudMesh>();
    auto out = kept;
    EXPECT_TRUE(SurfaceCut::getPointCloud(mesh, {false, {{0, 0, 0, 5, 5, 5}}}, out));
    EXPECT_EQ(out, kept);
    EXPECT_FALSE(SurfaceCut::getPointCloud(mesh, {true, {}}, out));
    // The grid ends at x = 9, so a box from 50 misses it.
    EXPECT_FALSE(SurfaceCut::getPointCloud(mesh, {true, {{50, 0, 0, 5, 5, 5}}}, out));
    EXPECT_EQ(out, kept);
    // Above every point: nothing removed.
    ASSERT_TRUE(SurfaceCut::getPointCloud(mesh, {true, {{0, 0, 5, 5, 5, 5}}}, out));
    EXPECT_EQ(out->heights_, mesh.heights_);
    // A negative width spans [5, 1]: nothing, not [1, 5].
    ASSERT_TRUE(SurfaceCut::getPointCloud(mesh, {true, {{5, 0, 0, -4, 5, 5}}}, out));
    EXPECT_EQ(out->heights_, mesh.heights_);
}

}  // namespace
}  // namespace Quorvane::tools
