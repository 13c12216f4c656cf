// A 2000 x 2000 cloud at 0.05 mm pitch (100 x 100 mm), a tilted and slightly
// waved plate: the surface plane tool with its "Plane Filter" band (and the
// band's 16-bit heights) and the surface flatness tool over a grid of 3 mm
// cells, 200 of them reported. "per_cell" is the time per cell of the cloud.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceFlatness.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2000;
constexpr double kPitch = 0.05;

using quorvane_bench::MakeTool;
using quorvane_bench::Require;
using quorvane_bench::Settle;

std::shared_ptr<scan::ScanPointCloudMesh> Plate() {
    auto mesh = quorvane_bench::SquareCloud(kCells, kPitch, [](double x, double y) {
        return 3.0 + 0.02 * x - 0.01 * y + 0.05 * std::sin(x * 0.3) * std::cos(y * 0.2);
    });
    mesh->z_pitch_ = 0.001;
    return mesh;
}

const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = Plate();
    return *cloud;
}
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

void RunFrames(benchmark::State& state, tools::Tool& tool,
               const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
    const tools::Tool::MeshGroup top(true, {mesh});
    Require(tool.Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    quorvane_bench::RunFrameLoop(state, tool, top, "per_cell", static_cast<double>(kCells) * kCells);
}

void BM_SurfacePlaneWithPlaneFilter(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::SurfacePlane>(job, "1E57051B-6CAF-4D25-B916-43796255B10C");
    dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(tools::SurfacePlane::PlaneFilterInput))
        .SetChecked(true);
    Settle(*tool);
    tool->UpdateToolsConfluence();
    const auto mesh = Plate();
    RunFrames(state, *tool, mesh);
    std::size_t kept = 0;
    for (const float height : tool->GetStreamCloud()->heights_) {
        kept += height < 1e8F ? 1 : 0;
    }
    Require(kept > mesh->CellCount() / 2, "the band holds the plate");
}

void BM_SurfaceFlatnessGrid(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::SurfaceFlatness>(job, "B47FF38D-782D-4486-90E6-92A020ED4947");
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                *tool->GetInputParameters().at(tools::SurfaceFlatness::RegionModeInput))
                .ActiveListItemByKey(tools::SurfaceFlatness::kGridPattern),
            "grid mode");
    Settle(*tool);
    quorvane_bench::SetBox(*tool->GetInputParameters().at(tools::SurfaceFlatness::GridAreaInput),
                           std::array<double, 7>{0.0, 0.0, -10.0, 100.0, 100.0, 30.0, 0.0});
    Settle(*tool);
    Require(tool->LocalCount() == 200, "200 cells reported");
    RunFrames(state, *tool, Plate());
    Require(tool->GetGridCells().size() == 33u * 33u, "every cell laid");
}

BENCHMARK(BM_SurfacePlaneWithPlaneFilter)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFlatnessGrid)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
