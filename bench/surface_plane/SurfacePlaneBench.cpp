// A 2000 x 2000 cloud at 0.05 mm pitch (100 x 100 mm), a tilted and slightly
// waved plate: the surface plane tool with its "Plane Filter" band (and the
// band's 16-bit heights) and the surface flatness tool over a grid of 3 mm
// cells, 200 of them reported. "per_cell" is the time per cell of the cloud.
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceFlatness.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2000;
constexpr double kPitch = 0.05;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

std::shared_ptr<scan::ScanPointCloudMesh> Plate() {
    auto mesh = tools::testing::MakeFlatMesh(kCells, kCells, kPitch, kPitch, 0.0, 0.0, 0.0F);
    mesh->z_pitch_ = 0.001;
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t column = 0; column < kCells; ++column) {
            const double x = column * kPitch, y = row * kPitch;
            mesh->heights_[static_cast<std::size_t>(row) * kCells + column] =
                static_cast<float>(3.0 + 0.02 * x - 0.01 * y + 0.05 * std::sin(x * 0.3) * std::cos(y * 0.2));
        }
    }
    return mesh;
}

template <class T>
std::shared_ptr<T> MakeTool(tools::testing::TestJobScope& job, const char* guid) {
    auto tool = std::make_shared<T>(guid, utility::UUID::GenerateUUID());
    tool->InitTool();
    tool->CacheParamers();
    tool->UpdateParams();
    tool->CacheParamers();
    job.AppendTool(tool);
    return tool;
}

// Edits as the framework applies them, until a layout change has settled.
void Settle(tools::Tool& tool) {
    for (int i = 0; i < 3; ++i) {
        tool.CacheParamers();
        tool.UpdateParams();
    }
    tool.CacheParamers();
}

void RunFrames(benchmark::State& state, tools::Tool& tool,
               const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
    const tools::Tool::MeshGroup top(true, {mesh});
    Check(tool.Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    for (auto _ : state) {
        tool.PreVek();
        benchmark::DoNotOptimize(tool.Vek(top, tools::Tool::MeshGroup()));
        tool.PostVek();
    }
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(kCells) * kCells,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SurfacePlaneWithPlaneFilter(benchmark::State& state) {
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
    Check(kept > mesh->CellCount() / 2, "the band holds the plate");
}

void BM_SurfaceFlatnessGrid(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::SurfaceFlatness>(job, "B47FF38D-782D-4486-90E6-92A020ED4947");
    Check(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
              *tool->GetInputParameters().at(tools::SurfaceFlatness::RegionModeInput))
              .ActiveListItemByKey(tools::SurfaceFlatness::kGridPattern),
          "grid mode");
    Settle(*tool);
    auto& area = dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(tools::SurfaceFlatness::GridAreaInput));
    const double box[] = {0.0, 0.0, -10.0, 100.0, 100.0, 30.0, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        tools::testing::RawValueOf(*area.GetParameter(child)) = box[child];
    }
    Settle(*tool);
    Check(tool->LocalCount() == 200, "200 cells reported");
    RunFrames(state, *tool, Plate());
    Check(tool->GetGridCells().size() == 33u * 33u, "every cell laid");
}

BENCHMARK(BM_SurfacePlaneWithPlaneFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFlatnessGrid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
