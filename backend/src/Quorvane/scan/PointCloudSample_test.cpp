/*
 * Checks both sampling paths on a small cloud whose heights tell their own row and column, so a
 * misplaced cell shows up in the expected arrays. Covered are whole rows, part boxes with their
 * empty border, mirrored and rotated clouds, and refused input. In the expected arrays 32000 marks
 * an empty cell.
 */
#include "Quorvane/scan/PointCloudSample.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quorvane::scan {
namespace {

// A 4 x 5 grid cloud whose cell (c, r) holds 10 r + c, intensity likewise.
std::shared_ptr<ScanProPointCloud> SampledCloud() {
    auto cloud = std::make_shared<ScanProPointCloud>();
    // Four columns from x = -2 with pitch 0.5 and five rows from y = 100 with pitch 2; the last
    // argument is the height offset.
    EXPECT_TRUE(cloud->InitialSet16Type(-2.0, 4, 100.0, 5, 0.0, 60.0, 0.5, 2.0, true, 0, 0, 0, 0, 0, 7.0));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            cloud->heights16_[c + 4 * r] = static_cast<std::int16_t>(10 * r + c);
            cloud->intensity_[c + 4 * r] = static_cast<std::uint8_t>(10 * r + c);
        }
    }
    return cloud;
}

// Limits are inclusive. Only runs are filled, not cells, so a part from here yields heights only
// on a cloud that is not rotated. Reversed limits are let through for the failure cases.
PointCloudScanNew::ConnectInform SampledPart(int c0, int c1, int r0, int r1) {
    PointCloudScanNew::ConnectInform part;
    part.minColumn = c0, part.maxColumn = c1, part.minRow = r0, part.maxRow = r1;
    for (int r = r0; r <= r1; ++r) {
        part.runs.emplace_back(r, c0, c1);
    }
    return part;
}

TEST(GridSampling, WholeFramesTakeTheFirstRows) {
    PointCloudSampleAdapter adapter;
    PointCloudSampleAdapter::MeshMap meshes;
    const PointCloudSampleAdapter::CloudMap clouds{{"A", {3u, 4u, SampledCloud()}}};
    ASSERT_TRUE(adapter.SamplePointCloud16(clouds, meshes, 2));
    const auto& [first, second, mesh] = meshes.at("A");
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(second, 4u);
    EXPECT_EQ(mesh->width_, 4);
    EXPECT_EQ(mesh->height_, 2);
    EXPECT_DOUBLE_EQ(mesh->y_end_, 104.0);
    EXPECT_DOUBLE_EQ(mesh->z_offset_, 7.0);
    EXPECT_EQ(mesh->heights16_, (std::vector<std::int16_t>{0, 1, 2, 3, 10, 11, 12, 13}));
    EXPECT_FALSE(mesh->connected_part_);

    // The map is const, but it shares the cloud, so the flag can still be changed through the
    // pointer.
    std::get<2>(clouds.at("A"))->rows_reversed_ = true;
    ASSERT_TRUE(adapter.SamplePointCloud16(clouds, meshes, 2));
    EXPECT_EQ(std::get<2>(meshes.at("A"))->heights16_,
              (std::vector<std::int16_t>{10, 11, 12, 13, 0, 1, 2, 3}));

    ASSERT_TRUE(adapter.SamplePointCloud16(clouds, meshes, 0));
    EXPECT_EQ(std::get<2>(meshes.at("A"))->width_, 4);
    EXPECT_EQ(std::get<2>(meshes.at("A"))->height_, 0);
    // The cloud has 5 rows, so 6 are refused. The mesh of the call before is replaced all the
    // same.
    EXPECT_FALSE(adapter.SamplePointCloud16(clouds, meshes, 6));
    EXPECT_EQ(std::get<2>(meshes.at("A"))->CellCount(), 0u);  // a fresh, empty mesh

    // With no clouds the call fails, and the entry already in the output map survives.
    PointCloudSampleAdapter::MeshMap untouched{{"X", {0u, 0u, nullptr}}};
    EXPECT_FALSE(adapter.SamplePointCloud16({}, untouched, 1));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(GridSampling, APartBecomesItsBoxWithOneMoreColumnAndRow) {
    PointCloudSample sample;
    const auto cloud = SampledCloud();
    ScanPointCloudMesh single;
    // One cell, row 3 and column 2, becomes a 2 x 2 mesh: 10 * 3 + 2 = 32 comes first and the
    // other three cells are border.
    ASSERT_TRUE(sample.SamplePointCloud16(*cloud, single, SampledPart(2, 2, 3, 3)));
    EXPECT_EQ(single.width_, 2);
    EXPECT_EQ(single.height_, 2);
    EXPECT_EQ(single.heights16_, (std::vector<std::int16_t>{32, 32000, 32000, 32000}));
    EXPECT_DOUBLE_EQ(single.y_origin_, -2.0);
    EXPECT_DOUBLE_EQ(single.y_centre_, 100.0 + 3 * 2.0 + 2.0);
    EXPECT_DOUBLE_EQ(single.x_origin_, -2.0 + 2 * 0.5);
    EXPECT_TRUE(single.connected_part_);

    // Rows and columns 1 to 2 give a 3 x 3 mesh, here mirrored and centred in x as well.
    PointCloudScanNew::ConnectInform part = SampledPart(1, 2, 1, 2);
    part.partFrameOfReference = true;
    cloud->rows_reversed_ = true;
    ScanPointCloudMesh mesh;
    ASSERT_TRUE(sample.SamplePointCloud16(*cloud, mesh, part));
    EXPECT_DOUBLE_EQ(mesh.x_origin_, -3 * 0.5 / 2);
    EXPECT_DOUBLE_EQ(mesh.y_centre_, 100.0 + 2.0 + 3 * 2.0 / 2);
    // The part's first row lands in the last row; row 0 stays empty.
    EXPECT_EQ(mesh.heights16_,
              (std::vector<std::int16_t>{32000, 32000, 32000, 21, 22, 32000, 11, 12, 32000}));
    // Index 6 is row 2, column 0 of the mesh, which shows that intensity is mirrored along with
    // the heights.
    EXPECT_EQ(mesh.intensity_[6], 11);
}

TEST(GridSampling, CellsOfOtherPartsInsideTheBoxStayEmpty) {
    PointCloudSample sample;
    const auto cloud = SampledCloud();
    PointCloudScanNew::ConnectInform part;
    part.minColumn = 0, part.maxColumn = 2, part.minRow = 0, part.maxRow = 1;
    // The runs cover three of the six cells in the box; cells 1, 2 and 10 must not be copied
    // although they hold valid heights.
    part.runs = {{0, 0, 0}, {1, 1, 2}};
    ScanPointCloudMesh mesh;
    ASSERT_TRUE(sample.SamplePointCloud16(*cloud, mesh, part));
    EXPECT_EQ(mesh.heights16_, (std::vector<std::int16_t>{0, 32000, 32000, 32000, 32000, 11, 12, 32000, 32000,
                                                          32000, 32000, 32000}));

    cloud->rotate_z_ = 2.0;  // rotated clouds copy the part's cells
    // The runs are still set but no longer used: only row 1, column 2 is copied, which leaves 11
    // of the 12 cells empty.
    part.cells = {{1, 2}};
    ScanPointCloudMesh rotated;
    ASSERT_TRUE(sample.SamplePointCloud16(*cloud, rotated, part));
    EXPECT_EQ(std::count(rotated.heights16_.begin(), rotated.heights16_.end(), SInvalidValue16), 11);
    EXPECT_EQ(rotated.heights16_[2 + 4 * 1], 12);
}

TEST(GridSampling, PartsOutsideTheCloudOrCloudsWithoutAGridFail) {
    PointCloudSample sample;
    const auto cloud = SampledCloud();
    // In turn: column 4 past the last column 3, row 5 past the last row 4, a negative column, and
    // a first column after the last.
    const PointCloudScanNew::ConnectInform boxes[] = {SampledPart(3, 4, 0, 0), SampledPart(0, 0, 4, 5),
                                                      SampledPart(-1, 0, 0, 0), SampledPart(2, 1, 0, 0)};
    for (const auto& part : boxes) {
        ScanPointCloudMesh mesh;
        EXPECT_FALSE(sample.SamplePointCloud16(*cloud, mesh, part));
        EXPECT_EQ(mesh.CellCount(), 0u);
    }
    ScanProPointCloud scattered;
    ASSERT_TRUE(scattered.InitialSet16Type(0.0, 1.0, 2, 0.0, 1.0, 2, 0.0, 1.0, false, 0, 0, 0, 0, 0, 0));
    ScanPointCloudMesh mesh;
    EXPECT_FALSE(sample.SamplePointCloud16(scattered, mesh, SampledPart(0, 0, 0, 0)));

    PointCloudSampleAdapter adapter;
    PointCloudSampleAdapter::MeshMap meshes;
    // Column 9 is outside the cloud; the key still gets its entry, with an empty mesh.
    EXPECT_FALSE(adapter.SamplePointCloud16({{"A", {0u, 0u, cloud}}}, meshes, SampledPart(0, 9, 0, 0)));
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(std::get<2>(meshes.at("A"))->CellCount(), 0u);
}

}  // namespace
}  // namespace Quorvane::scan
