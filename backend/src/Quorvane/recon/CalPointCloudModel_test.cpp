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

// Row (or column) of the resampled grid that holds the largest sum of heights.
int HeaviestLine(const ScanPointCloudMesh& mesh, bool rows) {
    const int lines = rows ? mesh.height_ : mesh.width_;
    const int across = rows ? mesh.width_ : mesh.height_;
    int best = -1;
    long largest = -1;
    for (int line = 0; line < lines; ++line) {
        long sum = 0;
        for (int k = 0; k < across; ++k) {
            const std::int16_t v = mesh.heights16_[rows ? line * mesh.width_ + k : k * mesh.width_ + line];
            sum += v < 32000 ? v : 0;
        }
        if (sum > largest) {
            largest = sum, best = line;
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
        heaviest[i++] = HeaviestLine(out, true);
    }
    EXPECT_EQ(heaviest[0], heaviest[1]);
}

// The part of Part() turned by a quarter: 4 x 10 cells on a 6 x 12 grid.
ScanPointCloudMesh UprightPart() {
    ScanPointCloudMesh mesh = Part(Even);
    mesh.width_ = 6, mesh.height_ = 12;
    mesh.x_end_ = 6.0, mesh.y_end_ = 12.0;
    mesh.heights16_.assign(72, 32000);
    for (int r = 1; r < 11; ++r) {
        for (int c = 1; c < 5; ++c) {
            mesh.heights16_[r * 6 + c] = 100;
        }
    }
    return mesh;
}

// Whichever way the outline's rectangle starts, the corner list starts
// along the long side: the first two corners are a long side apart.
TEST(CalPointCloudModel, CornersStartAlongTheLongSide) {
    for (const ScanPointCloudMesh& in : {Part(Even), UprightPart()}) {
        CalPointCloudModel model;
        ScanPointCloudMesh out = in;
        CalPointCloudModel::ModelResult result;
        ASSERT_TRUE(model.compute(in, out, {}, result));
        ASSERT_EQ(result.corners.size(), 4u);
        const auto distance = [&](int a, int b) {
            return std::hypot(result.corners[a].first - result.corners[b].first,
                              result.corners[a].second - result.corners[b].second);
        };
        EXPECT_NEAR(distance(0, 1), result.longSide, 1e-3) << in.width_;
        EXPECT_NEAR(distance(1, 2), result.shortSide, 1e-3) << in.width_;
        EXPECT_NEAR(distance(2, 3), result.longSide, 1e-3) << in.width_;
    }
}

bool TopHeavy(int row) {
    return row <= 2;
}
bool BottomHeavy(int row) {
    return row >= 3;
}

// The part of Part() with the rows `heavy` accepts ten times higher.
ScanPointCloudMesh PartHeavyInRows(bool (*heavy)(int row)) {
    ScanPointCloudMesh mesh = Part(Even);
    for (int r = 1; r < 5; ++r) {
        for (int c = 1; c < 11; ++c) {
            mesh.heights16_[r * 12 + c] = heavy(r) ? 1000 : 100;
        }
    }
    return mesh;
}

// Side test 1 splits along the long axis: of a part heavy on one long side,
// the heavier side decides the half turn, so the part turned by 180 degrees
// ends up the same way round. The reported angle then differs by the half
// turn: its sign follows the flip. Without the side test nothing is flipped.
TEST(CalPointCloudModel, SideTestAlongTheLongAxisAndTheAngleItsFlipGives) {
    struct Case {
        std::int32_t side_test_mode;
        bool same_heavy_column;
        bool opposite_angles;
    };
    const Case cases[] = {{1, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side_test_mode);
        CalPointCloudModel model;
        CalPointCloudModel::Parameter parameter;
        parameter.side_test_mode = c.side_test_mode;
        model.SetParameter(parameter);
        int heaviest[2];
        double angles[2];
        int i = 0;
        for (auto heavy : {TopHeavy, BottomHeavy}) {
            const ScanPointCloudMesh in = PartHeavyInRows(heavy);
            ScanPointCloudMesh out = in;
            CalPointCloudModel::ModelResult result;
            ASSERT_TRUE(model.compute(in, out, {}, result));
            heaviest[i] = HeaviestLine(out, false);
            angles[i++] = result.angle;
        }
        EXPECT_EQ(heaviest[0] == heaviest[1], c.same_heavy_column) << heaviest[0] << " " << heaviest[1];
        EXPECT_NEAR(std::fabs(angles[0]), 90.0, 1e-3);
        EXPECT_EQ(angles[0] == -angles[1], c.opposite_angles) << angles[0] << " " << angles[1];
        EXPECT_EQ(angles[0] == angles[1], !c.opposite_angles) << angles[0] << " " << angles[1];
    }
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
