#include "Quorvane/recon/CalPointCloudModel.h"

#include "Quorvane/scan/PointCloudSample.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::scan {
namespace {

// A part of 10 x 4 cells at pitch 1 on a 12 x 6 grid, its long axis along X;
// the cells of the columns `heavy` accepts are ten times higher.
ScanPointCloudMesh Part(bool (*heavy)(int column)) {
    ScanPointCloudMesh mesh;
    mesh.width_ = 12, mesh.height_ = 6;
    mesh.x_pitch_ = mesh.y_pitch_ = 1.0;
    mesh.z_pitch_ = 0.01;
    mesh.x_end_ = 12.0, mesh.y_end_ = 6.0;
    mesh.connected_part_ = true;
    mesh.heights16_.assign(72, 32000);
    for (int r = 1; r < 5; ++r) {
        for (int c = 1; c < 11; ++c) {
            mesh.heights16_[r * 12 + c] = heavy(c) ? 1000 : 100;
        }
    }
    return mesh;
}

bool Even(int) { return false; }
bool RightHeavy(int column) { return column >= 8; }
bool LeftHeavy(int column) { return column <= 3; }

// Row of the resampled grid that holds the largest sum of heights.
int HeaviestRow(const ScanPointCloudMesh& mesh) {
    int best = -1;
    long largest = -1;
    for (int r = 0; r < mesh.height_; ++r) {
        long sum = 0;
        for (int c = 0; c < mesh.width_; ++c) {
            const std::int16_t v = mesh.heights16_[r * mesh.width_ + c];
            sum += v < 32000 ? v : 0;
        }
        if (sum > largest) {
            largest = sum, best = r;
        }
    }
    return best;
}

TEST(CalPointCloudModel, TurnsTheLongAxisIntoTheModelAngle) {
    CalPointCloudModel model;
    const ScanPointCloudMesh in = Part(Even);
    ScanPointCloudMesh out = in;
    CalPointCloudModel::ModelResult result;
    ASSERT_TRUE(model.compute(in, out, {}, result));
    EXPECT_NEAR(result.longSide, 9.0, 1e-4);
    EXPECT_NEAR(result.shortSide, 3.0, 1e-4);
    EXPECT_NEAR(std::fabs(result.angle), 90.0, 1e-3);
    EXPECT_EQ(out.width_, 3);  // the short side across, the long side along the rows
    EXPECT_EQ(out.height_, 9);
    EXPECT_EQ(out.heights_.size(), out.heights16_.size());
    EXPECT_EQ(result.corners.size(), 4u);
}

TEST(CalPointCloudModel, TheHeavierEndDecidesTheHalfTurn) {
    CalPointCloudModel model;
    CalPointCloudModel::Parameter parameter;
    parameter.side_test_mode = 2;
    model.SetParameter(parameter);
    int heaviest[2];
    int i = 0;
    for (auto heavy : {RightHeavy, LeftHeavy}) {
        const ScanPointCloudMesh in = Part(heavy);
        ScanPointCloudMesh out = in;
        CalPointCloudModel::ModelResult result;
        ASSERT_TRUE(model.compute(in, out, {}, result));
        heaviest[i++] = HeaviestRow(out);
    }
    EXPECT_EQ(heaviest[0], heaviest[1]);
}

TEST(CalPointCloudModel, BoundsAreExclusiveAndUnconnectedCloudsFail) {
    CalPointCloudModel model;
    CalPointCloudModel::Parameter parameter;
    parameter.width_upper = 3.0;  // equal to the short side: out of range
    model.SetParameter(parameter);
    ScanPointCloudMesh in = Part(Even);
    ScanPointCloudMesh out = in;
    CalPointCloudModel::ModelResult result;
    result.shortSideInRange = true;
    ASSERT_TRUE(model.compute(in, out, {}, result));
    EXPECT_FALSE(result.shortSideInRange);
    EXPECT_TRUE(result.longSideInRange);

    in.connected_part_ = false;
    result.longSideInRange = true;
    EXPECT_FALSE(model.compute(in, out, {}, result));
    EXPECT_FALSE(result.longSideInRange);

    ScanPointCloudMesh empty = Part(Even);
    empty.heights16_.assign(72, 32000);
    EXPECT_FALSE(model.compute(empty, out, {}, result));
}

// The matcher measures the meshes that part sampling makes, never a whole buffer.
TEST(CalPointCloudModel, RunsOnASampledPartAndNotOnAWholeBuffer) {
    const ScanPointCloudMesh grid = Part(Even);
    ScanProPointCloud cloud;
    ASSERT_TRUE(cloud.InitialSet16Type(0.0, 12, 0.0, 6, 0.0, 600.0, 1.0, 1.0, false, 0, 0, 0, 0, 0, 0));
    cloud.heights16_ = grid.heights16_;
    PointCloudScanNew::ConnectInform part;
    part.minColumn = 1, part.maxColumn = 10, part.minRow = 1, part.maxRow = 4;
    for (int r = 1; r <= 4; ++r) {
        part.runs.emplace_back(r, 1, 10);
    }
    PointCloudSampleAdapter sampler;
    const PointCloudSampleAdapter::CloudMap clouds{
        {"A", {0u, 0u, std::make_shared<ScanProPointCloud>(cloud)}}};
    PointCloudSampleAdapter::MeshMap meshes;
    CalPointCloudModel model;
    CalPointCloudModel::ModelResult result;

    ASSERT_TRUE(sampler.SamplePointCloud16(clouds, meshes, part));
    const ScanPointCloudMesh& sampled = *std::get<2>(meshes.at("A"));
    ScanPointCloudMesh out = sampled;
    ASSERT_TRUE(model.compute(sampled, out, {}, result));
    EXPECT_NEAR(result.longSide, 9.0, 1e-4);

    ASSERT_TRUE(sampler.SamplePointCloud16(clouds, meshes, 6));
    const ScanPointCloudMesh& whole = *std::get<2>(meshes.at("A"));
    out = whole;
    EXPECT_FALSE(model.compute(whole, out, {}, result));
}

}  // namespace
}  // namespace Quorvane::scan
