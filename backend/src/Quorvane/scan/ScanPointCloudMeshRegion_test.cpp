/*
 * Checks region cutting against a tilted plane, whose height at a position is known by formula,
 * and against a plain reference loop on random grids. The resampling tests use a fixture that runs
 * the task executor, so that results from one thread and from several can be compared; the point
 * and section tests need no executor. TiltedMesh and RegionBox supply the shared input, and the
 * expected counts follow from their sizes and the pitch of 0.5. Refusals are checked through what
 * they leave in the output as well as through the returned value.
 */
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Quorvane::scan {
namespace {

// z = 0.3 x - 0.2 y + 5 on 80 x 60 cells at 0.5 mm from (0, 0).
double TiltedPlane(double x, double y) {
    // Bilinear blending reproduces a plane up to rounding, so resampled heights can be compared
    // with this formula between the nodes too.
    return 0.3 * x - 0.2 * y + 5.0;
}

ScanPointCloudMesh TiltedMesh() {
    ScanPointCloudMesh mesh;
    mesh.width_ = 80, mesh.height_ = 60;
    mesh.x_pitch_ = mesh.y_pitch_ = 0.5;
    // The ends lie one pitch past the last nodes, which are at 39.5 and 29.5.
    mesh.x_end_ = 40.0, mesh.y_end_ = 30.0;
    for (int r = 0; r < mesh.height_; ++r) {
        for (int c = 0; c < mesh.width_; ++c) {
            // Pushed row by row, which gives the index column + row x width_ that the lookups
            // expect.
            mesh.heights_.push_back(static_cast<float>(TiltedPlane(c * 0.5, r * 0.5)));
        }
    }
    return mesh;
}

// Unturned, the box covers x 10 .. 22 and y 8 .. 17. The default window of -100 .. 100 takes in
// the whole plane, whose nodes range from -0.9 to 16.85.
RegionInform RegionBox(double angle, double zFrom = -100.0, double depth = 200.0) {
    RegionInform region;
    region.SetRegionInform(RegionInform::Rectangle{10.0, 8.0, zFrom, 12.0, 9.0, depth, angle});
    return region;
}

// Runs with the task executor started and shuts it down again.
class RegionResampling : public ::testing::Test {
protected:
    // Without a running executor the parallel path falls back to the caller's thread, and the
    // comparison would prove nothing about blocks.
    void SetUp() override { TaskFlowManager::StartUp(); }
    void TearDown() override { TaskFlowManager::ShutDown(); }
};

TEST_F(RegionResampling, ATiltedPlaneComesBackAnalyticallyWithOneAndAllThreads) {
    const ScanPointCloudMesh mesh = TiltedMesh();
    // The three angles go through the three pitch choices of SetRegion: kept, swapped, and one
    // pitch for both axes.
    for (const double angle : {0.0, 90.0, 30.0}) {
        SCOPED_TRACE(angle);
        const RegionInform region = RegionBox(angle);
        ScanPointCloudMesh single, parallel;
        mesh.SetRegion(region, single, 1);
        mesh.SetRegion(region, parallel);
        // Keeps the loops below from passing on an empty grid.
        ASSERT_GT(single.CellCount(), 100u);
        // Exact equality is fair, since the position of a cell does not depend on the block that
        // computes it.
        EXPECT_EQ(single.heights_, parallel.heights_);
        EXPECT_EQ(single.angle_, angle);
        const double xs = single.x_pitch_, ys = single.y_pitch_;
        EXPECT_EQ(single.width_, static_cast<int>(std::floor(12.0 / xs)));
        const auto& m = single.rotation_;
        for (int r = 0; r < single.height_; ++r) {
            for (int c = 0; c < single.width_; ++c) {
                const double x = single.x_origin_ + c * xs * m[0] + r * ys * m[2];
                const double y = single.y_origin_ + c * xs * m[1] + r * ys * m[3];
                // A cell that found no height would hold 1e9 and fail here, so this also proves
                // that the region has no gaps.
                ASSERT_NEAR(single.heights_[c + r * single.width_], TiltedPlane(x, y), 1e-4) << c << "," << r;
            }
        }
    }
    ScanPointCloudMesh spaced;
    mesh.SetRegion(RegionBox(30.0), spaced);
    EXPECT_EQ(spaced.x_pitch_, 0.5);
}

TEST_F(RegionResampling, RegionsOutsideTheMeshOrItsWindowGiveNothing) {
    const ScanPointCloudMesh mesh = TiltedMesh();
    ScanPointCloudMesh out;
    RegionInform far;
    // Starts at x = 100, beyond x_end_ = 40, and so takes the early exit with an empty grid.
    far.SetRegionInform(RegionInform::Rectangle{100.0, 0.0, 0.0, 5.0, 5.0, 1.0, 0.0});
    mesh.SetRegion(far, out);
    EXPECT_EQ(out.width_, 0);
    EXPECT_EQ(out.height_, 0);
    EXPECT_TRUE(out.heights_.empty());
    // The window 500 .. 510 lies above the plane: the grid gets its full size, but its cells stay
    // empty.
    mesh.SetRegion(RegionBox(0.0, 500.0, 10.0), out);
    ASSERT_GT(out.CellCount(), 0u);
    EXPECT_EQ(out.heights_, std::vector<float>(out.CellCount(), 1e9f));

    RegionInform polygon;  // no window: every height counts; its size is its box
    // The box of the triangle is 4 by 4, which makes 8 by 8 cells at 0.5.
    ASSERT_TRUE(polygon.SetRegionInform({{1, {10, 8}}, {2, {14, 8}}, {3, {12, 12}}}));
    mesh.SetRegion(polygon, out);
    EXPECT_EQ(out.width_, 8);
    EXPECT_EQ(out.height_, 8);
    EXPECT_NEAR(out.heights_[0], TiltedPlane(10, 8), 1e-4);

    ScanPointCloudMesh flat = mesh;
    // A pitch of 0 is refused before out is written, so the width of 3 set below must survive.
    flat.x_pitch_ = 0.0;
    ScanPointCloudMesh untouched;
    untouched.width_ = 3;
    flat.SetRegion(RegionBox(0.0), untouched);
    EXPECT_EQ(untouched.width_, 3);
}

TEST(RegionSections, SectionsOfAPlaneAreLinear) {
    const ScanPointCloudMesh mesh = TiltedMesh();
    ScanPointCloudMesh::Profiles profiles;
    ASSERT_EQ(mesh.SetRegion(RegionBox(30.0), profiles), static_cast<int>(std::floor(9.0 / 0.5)) + 1);
    ASSERT_EQ(profiles.size(), 19u);
    for (const auto& profile : profiles) {
        const auto& z = profile->profile_data_z32;
        ASSERT_EQ(z.size(), 25u);  // 12 mm at 0.5 mm
        EXPECT_EQ(profile->profile_data_x32[4], 2.0);
        // On a straight line the second difference is 0 whatever its slope, so the test needs no
        // position for the samples.
        for (std::size_t t = 2; t < z.size(); ++t) {
            // Needed besides the difference, because three misses in a row would hold 1e9 each and
            // also give 0.
            ASSERT_LT(z[t], 1e9);
            EXPECT_NEAR(z[t] - 2 * z[t - 1] + z[t - 2], 0.0, 1e-4) << t;
        }
    }
    ScanPointCloudMesh::Profiles kept{profiles.front()};
    // An empty list is refused before the profiles are cleared, so the one in kept stays.
    EXPECT_FALSE(mesh.GenSection({}, kept));
    EXPECT_EQ(kept.size(), 1u);
}

TEST(RegionPoints, CollectionsGatherTheValidCellsAndTheirExtremes) {
    ScanPointCloudMesh mesh = TiltedMesh();
    // One empty cell, so the collection must come to 4799 points.
    mesh.heights_[0] = 1e9f;
    ScanPointCloudMesh::Points points;
    ScanPointCloudMesh::Position all;
    EXPECT_EQ(mesh.SetRegion(points, all), 80u * 60u - 1u);
    EXPECT_EQ(points.size(), 80u * 60u - 1u);
    EXPECT_TRUE(all.valid_);
    EXPECT_DOUBLE_EQ(std::get<0>(all.x_max_point_), 39.5);
    // The plane rises with x and falls with y, so its highest node is (39.5, 0) at 16.85.
    EXPECT_NEAR(std::get<2>(all.z_max_point_), TiltedPlane(39.5, 0), 1e-5);

    ScanPointCloudMesh::Position inside;
    const RegionInform region = RegionBox(0.0, 0.0, 100.0);
    const std::uint32_t n = mesh.SetRegion(points, region, inside);
    // Both borders count: 12 / 0.5 + 1 columns and 9 / 0.5 + 1 rows. The heights inside run from
    // 4.6 to 10, so the window 0 .. 100 removes none.
    EXPECT_EQ(n, 25u * 19u);  // x 10 .. 22, y 8 .. 17 at 0.5 mm
    EXPECT_NEAR(std::get<0>(inside.centre_), 16.0, 1e-9);
    EXPECT_NEAR(std::get<1>(inside.centre_), 12.5, 1e-9);
    // A region that was not set is not valid; the points left by the call above must be cleared.
    RegionInform unset;
    EXPECT_EQ(mesh.SetRegion(points, unset, inside), 0u);
    EXPECT_TRUE(points.empty());
}

TEST_F(RegionResampling, ARegionOfMoreCellsThanTheCloudAllowsIsRefused) {
    // 10 m x 10 m on the 0.5 mm grid is 20000 x 20000 cells, each side under
    // the side limit; the product is refused before anything is allocated.
    const ScanPointCloudMesh mesh = TiltedMesh();
    RegionInform huge;
    huge.SetRegionInform(RegionInform::Rectangle{0.0, 0.0, -100.0, 10000.0, 10000.0, 200.0, 0.0});
    ScanPointCloudMesh out;
    // Starts with content, so that the checks below show the refusal clearing it.
    out.width_ = out.height_ = 2;
    out.heights_.assign(4, 1.0F);
    EXPECT_FALSE(mesh.SetRegion(huge, out));
    EXPECT_EQ(out.CellCount(), 0u);
    EXPECT_TRUE(out.heights_.empty());
    // A turned region at a tenth of the pitch asks for 100 times the cells.
    EXPECT_FALSE(mesh.SetRegion(RegionBox(30.0), out, 1, 0.005));
    ScanPointCloudMesh::Profiles profiles;
    // The profile overload has its own limit check, with 20001 lines of 20001 samples here.
    EXPECT_EQ(mesh.SetRegion(huge, profiles), 0);
    EXPECT_TRUE(profiles.empty());
    // Sixty sections of 14 m: each alone is within the side limit.
    ScanPointCloudMesh::SectionInformation longLine;
    // The length of 14142.1 at pitch 0.5 gives 28285 samples, and sixty such lines make 1697100,
    // above the floor of 1048576. The direction has length 1, as GenSection needs.
    longLine.end_x_ = longLine.end_y_ = 10000.0;
    longLine.dir_x_ = longLine.dir_y_ = std::sqrt(0.5);
    EXPECT_FALSE(
        mesh.GenSection(std::vector<ScanPointCloudMesh::SectionInformation>(60, longLine), profiles));
    EXPECT_TRUE(profiles.empty());
    // The cloud's own area, turned or not, still resamples.
    RegionInform whole;
    // 40 by 30 at 0.5 is 4800 cells, far under the limit; corners that turn out of the cloud just
    // stay empty.
    whole.SetRegionInform(RegionInform::Rectangle{0.0, 0.0, -100.0, 40.0, 30.0, 200.0, 45.0});
    EXPECT_TRUE(mesh.SetRegion(whole, out));
    EXPECT_GT(out.CellCount(), 1000u);
}

// The reference road of the collections: column by column down the rows.
std::uint32_t ColumnByColumn(const ScanPointCloudMesh& mesh, const RegionInform* region,
                             ScanPointCloudMesh::Points& points) {
    points.clear();
    // Without a region these ranges stand and cover the whole grid.
    std::int32_t c0 = 0, c1 = mesh.width_ - 1, r0 = 0, r1 = mesh.height_ - 1;
    if (region != nullptr) {
        GetRectIndex(mesh.x_origin_, mesh.x_pitch_, mesh.width_, region->x_min_, region->x_max_, c0, c1);
        GetRectIndex(mesh.y_origin_, mesh.y_pitch_, mesh.height_, region->y_min_, region->y_max_, r0, r1);
    }
    // This loop order fixes the expected order of the points, which the test compares element by
    // element.
    for (std::int32_t c = c0; c <= c1; ++c) {
        for (std::int32_t r = r0; r <= r1; ++r) {
            const double z =
                mesh.heights_[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * mesh.width_];
            const double x = mesh.x_origin_ + c * mesh.x_pitch_, y = mesh.y_origin_ + r * mesh.y_pitch_;
            if (z == InvalidValue ||
                (region != nullptr && region->has_polygon_ &&
                 !RegionInform::IsInterPolygon(x, y, region->polygon_)) ||
                (region != nullptr && region->has_z_range_ &&
                 !(region->z_min_ <= z && z <= region->z_max_))) {
                continue;
            }
            points.emplace_back(x, y, z);
        }
    }
    return static_cast<std::uint32_t>(points.size());
}

TEST(RegionPoints, RowByRowCollectionsKeepTheColumnOrderExactly) {
    // The fixed seed repeats the same grids on each run with the same library, so a failing trial
    // can be reproduced by its number.
    std::mt19937 random(126);
    std::uniform_int_distribution<int> side(1, 90);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        ScanPointCloudMesh mesh;
        mesh.width_ = side(random), mesh.height_ = side(random);
        // Unequal pitches make a mix-up of the axes show.
        mesh.x_pitch_ = 0.5, mesh.y_pitch_ = 0.25;
        mesh.x_end_ = (mesh.width_ - 1) * 0.5, mesh.y_end_ = (mesh.height_ - 1) * 0.25;
        for (std::size_t k = 0; k < mesh.CellCount(); ++k) {
            // About a fifth of the cells are empty. The others lie between 0 and 10, so the
            // region's window of 2 .. 8 drops some of them as well.
            mesh.heights_.push_back(unit(random) < 0.2 ? 1e9F : static_cast<float>(10.0 * unit(random)));
        }
        RegionInform region;
        region.SetRegionInform(RegionInform::Rectangle{unit(random) * 10.0, unit(random) * 5.0, 2.0, 20.0,
                                                       9.0, 6.0, trial % 2 == 0 ? 0.0 : 20.0});
        // The null pointer stands for the overload without a region, so each mesh is collected
        // both ways.
        for (const RegionInform* used :
             {static_cast<const RegionInform*>(nullptr), static_cast<const RegionInform*>(&region)}) {
            ScanPointCloudMesh::Points expected, points;
            ScanPointCloudMesh::Position position;
            const std::uint32_t count = ColumnByColumn(mesh, used, expected);
            ASSERT_EQ(
                used == nullptr ? mesh.SetRegion(points, position) : mesh.SetRegion(points, *used, position),
                count);
            ASSERT_EQ(points, expected);
            ASSERT_EQ(position.valid_, count > 0);
            // With no points, front() below would be undefined and the mean would divide by 0.
            if (count == 0) {
                continue;
            }
            double sx = 0.0, sy = 0.0, sz = 0.0;
            auto highest = expected.front();
            for (const auto& point : expected) {
                sx += std::get<0>(point), sy += std::get<1>(point), sz += std::get<2>(point);
                // Strictly greater, as in PositionSums, so that the first of equal heights wins in
                // both.
                highest = std::get<2>(point) > std::get<2>(highest) ? point : highest;
            }
            const double n = static_cast<double>(count);
            // The exact comparison holds because both sides add the same numbers in the same
            // order; another order could round differently.
            EXPECT_EQ(position.centre_, std::make_tuple(sx / n, sy / n, sz / n));
            EXPECT_EQ(position.z_max_point_, highest);
        }
    }
}

TEST(RegionPoints, RectIndicesAreHeldToTheGrid) {
    struct Case {
        double low, high, pitch;
        std::int32_t first, last;
    };
    // In turn: held to the grid at both ends, no node inside, nodes on both borders, pitch 0, a
    // negative pitch, and NaN. The negative pitch gives -2 raised to 0 for first and -5 for last,
    // which stays negative and reads as empty.
    const Case cases[] = {{-3.5, 20.2, 1.0, 0, 9}, {2.2, 2.8, 1.0, 3, 2},   {2.0, 3.0, 1.0, 2, 3},
                          {1.0, 2.0, 0.0, 0, -1},  {2.0, 5.0, -1.0, 0, -5}, {1.0, 2.0, std::nan(""), 0, -1}};
    for (const Case& c : cases) {
        std::int32_t first = 0, last = 0;
        GetRectIndex(0.0, c.pitch, 10, c.low, c.high, first, last);
        EXPECT_EQ(first, c.first) << c.low << ".." << c.high;
        EXPECT_EQ(last, c.last) << c.low << ".." << c.high;
    }
}

}  // namespace
}  // namespace Quorvane::scan
