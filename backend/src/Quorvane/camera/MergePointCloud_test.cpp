/*
 * Checks the merging of meshes and processed clouds on small hand-built inputs whose values tell
 * which sensor a result came from. The fixture applies an area from X 0 to 9, which at pitch 1
 * makes ten columns numbered like their X. The cases cover overlap, a lone cloud, arrays shorter
 * than their grid, refused input and the intensity rules. Map entries give row, column and cloud,
 * and the row decides which half of the output pair is filled.
 */
#include "Quorvane/camera/MergePointCloud.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <gtest/gtest.h>

namespace Quorvane::scan {
namespace {

// Has to equal the marker the merge compares with, or empty cells would be merged as real heights.
constexpr float kEmpty = 1e9f;

using testing::MergeTestArea;

// A mesh of rows x width cells at x pitch 1, every cell at the given height
// and intensity.
MeshPtr Mesh(double xOrigin, std::int32_t width, std::int32_t rows, float height, std::uint8_t intensity) {
    // The 16-bit flag and the height offset keep their defaults, on which the expected 16-bit
    // values below rely.
    auto mesh = std::make_shared<ScanPointCloudMesh>();
    mesh->width_ = width;
    mesh->height_ = rows;
    mesh->x_pitch_ = 1.0;
    mesh->y_pitch_ = 0.5;
    mesh->z_pitch_ = 0.01;
    mesh->x_origin_ = xOrigin;
    mesh->has_intensity_ = true;
    mesh->heights_.assign(mesh->CellCount(), height);
    mesh->intensity_.assign(mesh->CellCount(), intensity);
    return mesh;
}

float Cell(const ScanPointCloudMesh& mesh, std::int32_t column, std::int32_t row) {
    // at() throws on an index outside the array, so a merged grid that is too small fails the test
    // instead of reading stray memory.
    return mesh.heights_.at(static_cast<std::size_t>(row) * mesh.width_ + column);
}

class MergePointCloudTest : public ::testing::Test {
protected:
    MergePointCloudTest() { merge_.SetCoordinate(MergeTestArea(0.0, 9.0)); }
    MergePointCloud merge_;
};

TEST_F(MergePointCloudTest, OverlapTakesTheMeshOfTheSmallerColumn) {
    auto left = Mesh(-2.0, 8, 2, 1.0f, 10);  // covers x -2 .. 5
    auto right = Mesh(4.0, 4, 3, 2.0f, 20);  // covers x 4 .. 7, one row more
    // Index 1 is the second cell of row 0, hence X 4 + 1.
    right->heights_[1] = kEmpty;             // x 5 in row 0
    MeshPair out;
    // Both entries have row 0, so only the upper result may be set; columns 0 and 1 give the left
    // mesh priority.
    ASSERT_TRUE(merge_.Compute(SensorMeshMap{{"R", {0, 1, right}}, {"L", {0, 0, left}}}, out));
    ASSERT_TRUE(std::get<0>(out));
    EXPECT_FALSE(std::get<1>(out));
    const ScanPointCloudMesh& merged = *std::get<0>(out);
    EXPECT_EQ(merged.width_, 10);
    EXPECT_EQ(merged.height_, 2);  // rows of the first mesh bound every other mesh
    EXPECT_EQ(Cell(merged, 0, 0), 1.0f);  // x 0: columns of x -2 and -1 fell outside
    // X 4 is covered by both meshes, and column 0 wins with 1.0 over 2.0.
    EXPECT_EQ(Cell(merged, 4, 1), 1.0f);  // overlap
    EXPECT_EQ(Cell(merged, 5, 0), 1.0f);
    // The left mesh ends at X 5, so from here on the right one supplies the height.
    EXPECT_EQ(Cell(merged, 6, 0), 2.0f);
    // The right mesh ends at X 7, so no mesh reaches this column.
    EXPECT_EQ(Cell(merged, 8, 0), kEmpty);
    EXPECT_EQ(merged.intensity_.at(6), 20);
    EXPECT_EQ(merged.heights16_.at(6), 200);  // 2.0 mm at 0.01 mm per count
    // An empty height becomes the 16-bit invalid value.
    EXPECT_EQ(merged.heights16_.at(8), 32000);
}

TEST_F(MergePointCloudTest, SingleMeshPassesThroughWithFreshSixteenBitHeights) {
    auto mesh = Mesh(0.0, 3, 1, 1.5f, 0);
    mesh->heights_[2] = kEmpty;
    // Filled beforehand to show that a successful call replaces both halves, including the one
    // whose group is empty.
    MeshPair out{Mesh(0, 1, 1, 0, 0), Mesh(0, 1, 1, 0, 0)};
    ASSERT_TRUE(merge_.Compute(SensorMeshMap{{"A", {1, 0, mesh}}}, out));
    EXPECT_FALSE(std::get<0>(out));
    // Pointer equality: the mesh is handed through, not copied, which is why the next check can
    // read the rebuilt heights from the input itself.
    EXPECT_EQ(std::get<1>(out), mesh);
    EXPECT_EQ(mesh->heights16_, (std::vector<std::int16_t>{150, 150, 32000}));
}

TEST_F(MergePointCloudTest, MalformedMeshesAreNotReadPastTheirArrays) {
    auto good = Mesh(0.0, 5, 2, 1.0f, 7);
    auto shortHeights = Mesh(5.0, 4, 2, 2.0f, 9);
    // Three heights for a grid of eight cells, so the whole mesh has to be skipped.
    shortHeights->heights_.resize(3);
    auto shortIntensity = Mesh(2.0, 6, 2, 3.0f, 9);
    shortIntensity->intensity_.clear();
    MeshPair out;
    ASSERT_TRUE(merge_.Compute(
        SensorMeshMap{{"A", {0, 0, good}}, {"B", {0, 1, shortHeights}}, {"C", {0, 2, shortIntensity}}}, out));
    const ScanPointCloudMesh& merged = *std::get<0>(out);
    // Mesh B would cover X 6 and has the smaller column, but it is skipped, so C supplies 3.0.
    EXPECT_EQ(Cell(merged, 6, 0), 3.0f);
    // C has a height here but no intensity, so the cell keeps 0.
    EXPECT_EQ(merged.intensity_.at(6), 0);
    EXPECT_EQ(merged.intensity_.at(1), 7);
}

TEST_F(MergePointCloudTest, DisabledOrEmptyInputLeavesTheOutputAlone) {
    // No area was ever applied to this one, so it must refuse input that is otherwise good.
    MergePointCloud disabled;
    const auto mesh = Mesh(0, 2, 2, 1, 1);
    MeshPair out{mesh, nullptr};
    EXPECT_FALSE(disabled.Compute(SensorMeshMap{{"A", {1, 0, mesh}}}, out));
    EXPECT_FALSE(merge_.Compute(SensorMeshMap{}, out));
    // Neither refused call may have replaced the mesh put there beforehand.
    EXPECT_EQ(std::get<0>(out), mesh);
}

// The argument x serves as X coordinate, height reference and intensity alike, so a merged value
// names its source cloud. With withInvalid set, only the first point is invalid.
ProCloudPtr Cloud(std::int32_t width, std::int32_t rows, double x, bool withInvalid) {
    auto cloud = std::make_shared<ScanProPointCloud>();
    cloud->x_count_ = width;
    cloud->y_count_ = rows;
    cloud->x_pitch_ = 0.5;
    cloud->y_pitch_ = 0.25;
    cloud->offset_z_ = x;
    cloud->has_intensity_ = true;
    for (std::int32_t i = 0; i < width * rows; ++i) {
        cloud->points64_.push_back(ScanPoint{x, i * 1.0, withInvalid && i == 0 ? 1e9 : 1.0, 0});
        cloud->intensity_.push_back(static_cast<std::uint8_t>(x));
    }
    return cloud;
}

TEST_F(MergePointCloudTest, ProcessedCloudsAppendFromTheLastOne) {
    // Replaces the fixture's area; 60 is wide enough to give round figures for pitch and count.
    merge_.SetCoordinate(MergeTestArea(0.0, 60.0));
    const SensorProCloudMap frame{{"1", {1, 0, Cloud(2, 2, 1.0, true)}},
                                  {"2", {1, 1, Cloud(2, 2, 2.0, false)}},
                                  {"3", {1, 2, Cloud(2, 1, 3.0, false)}}};
    ProCloudPair out;
    ASSERT_TRUE(merge_.Compute(frame, out));
    EXPECT_FALSE(std::get<0>(out));
    const ScanProPointCloud& merged = *std::get<1>(out);
    EXPECT_DOUBLE_EQ(merged.x_pitch_, 0.001);
    EXPECT_EQ(merged.x_count_, 121);  // 60 / 0.5 + 1
    // In order of appending: two points of cloud 3, four of cloud 2, and three of cloud 1, whose
    // first point is invalid.
    ASSERT_EQ(merged.points64_.size(), 2u + 4u + 3u);
    EXPECT_EQ(merged.points64_.front().x_, 3.0);
    // Index 2 follows the two points of cloud 3, so it is the first point of cloud 2.
    EXPECT_EQ(merged.points64_[2].x_, 2.0);
    EXPECT_EQ(merged.points64_.back().x_, 1.0);
    EXPECT_EQ(merged.intensity_.size(), merged.points64_.size());
    // Nine points cannot fill the 121 by 2 grid that the counts describe.
    EXPECT_FALSE(merged.is_grid_);
    EXPECT_EQ(merged.offset_z_, 1.0);  // the first cloud's height reference travels with the merge
}

TEST_F(MergePointCloudTest, ProcessedCloudsShorterThanTheirGridAreBounded) {
    auto cut = Cloud(4, 4, 5.0, false);
    // Leaves five points and two intensities for a grid of sixteen.
    cut->points64_.resize(5);
    cut->intensity_.resize(2);
    ProCloudPair out;
    ASSERT_TRUE(merge_.Compute(SensorProCloudMap{{"A", {0, 0, Cloud(1, 1, 1.0, false)}}, {"B", {0, 1, cut}}}, out));
    const ScanProPointCloud& merged = *std::get<0>(out);
    // Five points of the cut cloud come first, then the single point of A.
    EXPECT_EQ(merged.points64_.size(), 6u);
    EXPECT_EQ(merged.intensity_.size(), 6u);
    EXPECT_EQ(merged.intensity_[0], 5);
    EXPECT_EQ(merged.intensity_[1], 5);
    EXPECT_EQ(merged.intensity_[2], 0);  // the cut cloud's intensity did not cover its points
    EXPECT_EQ(merged.intensity_.back(), 1);
}

TEST_F(MergePointCloudTest, TheFirstCloudsIntensityFlagDecidesForAll) {
    auto without = Cloud(2, 1, 4.0, false);
    without->has_intensity_ = false;  // its bytes are taken all the same
    ProCloudPair out;
    ASSERT_TRUE(merge_.Compute(SensorProCloudMap{{"A", {0, 0, Cloud(1, 1, 1.0, false)}}, {"B", {0, 1, without}}}, out));
    const ScanProPointCloud& merged = *std::get<0>(out);
    // Two entries of B and then one of A: 4, 4, 1.
    ASSERT_EQ(merged.intensity_.size(), 3u);
    EXPECT_EQ(merged.intensity_[0], 4);
    EXPECT_EQ(merged.intensity_[2], 1);

    // The reverse case: the first cloud has no intensity, so that of the second is dropped.
    auto first = Cloud(1, 1, 1.0, false);
    first->has_intensity_ = false;
    ASSERT_TRUE(merge_.Compute(SensorProCloudMap{{"A", {0, 0, first}}, {"B", {0, 1, Cloud(2, 1, 4.0, false)}}}, out));
    EXPECT_FALSE(std::get<0>(out)->has_intensity_);
    EXPECT_TRUE(std::get<0>(out)->intensity_.empty());
}

}  // namespace
}  // namespace Quorvane::scan
