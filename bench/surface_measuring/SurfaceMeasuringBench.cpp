// A 2000 x 2000 cloud at 0.05 mm pitch, a raised block with ripples on a
// plate and 5 % empty cells: one run of the surface volume tool with the
// outline correction over the whole cloud, and one of the surface height
// tool with six height regions over a grid of 8 x 10 cells, each through
// its parameters as a job sets them. "per_cell" is the time per cell of
// the cloud.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceHeight.h"
#include "Quorvane/Tools/surface/SurfaceVolume.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2000;
constexpr double kPitch = 0.05;
constexpr double kSide = kCells * kPitch;
constexpr std::size_t kCloudCells = static_cast<std::size_t>(kCells) * kCells;

using quorvane_bench::Refresh;
using quorvane_bench::Require;

std::shared_ptr<scan::ScanPointCloudMesh> BlockCloud() {
    std::mt19937 random(72);
    std::bernoulli_distribution hole(0.05);
    return quorvane_bench::SquareCloud(kCells, kPitch, [&](double x, double y) {
        const bool block = x > 20.0 && x < 80.0 && y > 20.0 && y < 80.0;
        const double z = (block ? 5.0 : 1.0) + 0.2 * std::sin(x) * std::cos(y);
        return hole(random) ? static_cast<float>(scan::InvalidValue) : static_cast<float>(z);
    });
}

const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = BlockCloud();
    return *cloud;
}
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

void SetMeasureArea() {
    setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0, kSide, 0.0, kSide, -10.0, 30.0};
}

template <class ToolClass>
void RunFrames(benchmark::State& state, ToolClass& tool,
               const std::shared_ptr<scan::ScanPointCloudMesh>& cloud) {
    const tools::Tool::MeshGroup top(true, {cloud});
    Require(tool.Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    Require(
        tools::ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(0))->GetValid() == 0,
        "a value is measured");
    quorvane_bench::RunFrameLoop(state, tool, top, "per_cell", static_cast<double>(kCloudCells));
}

void BM_VolumeWithOutline(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    SetMeasureArea();
    auto tool = quorvane_bench::MakeTool<tools::SurfaceVolume>("D923EA1E-B463-4C94-AABC-A5F62B9C4583");
    auto& inputs = tool->GetInputParameters();
    dynamic_cast<parameter::GroupParameter&>(*inputs.at(tools::SurfaceVolume::RegionInput)).SetChecked(false);
    dynamic_cast<parameter::BooleanValueParameter&>(*inputs.at(tools::SurfaceVolume::UseEdgeInput)).Value() =
        true;
    Refresh(*tool);
    job.AppendTool(tool);
    RunFrames(state, *tool, BlockCloud());
    state.SetLabel(std::to_string(tool->GetInputParm().edgePoints) + " outline points");
}

void BM_HeightSixRegions(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    SetMeasureArea();
    auto tool = quorvane_bench::MakeTool<tools::SurfaceHeight>("ABCA9F86-C84A-4E8D-9E1F-2F91025E2361");
    auto& inputs = tool->GetInputParameters();
    quorvane_bench::SetBox(*inputs.at(tools::SurfaceHeight::RegionInput),
                           std::array<double, 7>{0.0, 0.0, -10.0, 80.0, 100.0, 40.0, 0.0});
    auto& positions =
        dynamic_cast<parameter::GroupParameter&>(*inputs.at(tools::SurfaceHeight::HeightPositionInput));
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*positions.GetParameter(0))
                .ActiveListItemByKey(tools::SurfaceHeight::kMostRegions),
            "six height regions");
    Refresh(*tool);
    // Squares of 4 mm from 1 mm into each 10 mm cell, the references 5 mm on.
    for (std::uint32_t n = 0; n < tools::SurfaceHeight::kMostRegions; ++n) {
        const float values[] = {2.0F + n, 4.0F, 5.0F};
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            std::get<1>(
                dynamic_cast<parameter::FloatValueParameter&>(*positions.GetParameter(3 * n + 1 + slot))
                    .Value()
                    .first) = values[slot];
        }
    }
    Refresh(*tool);
    Require(tool->GetInputParm().columnCount == 8 && tool->GetInputParm().rowCount == 10, "8 x 10 cells");
    job.AppendTool(tool);
    RunFrames(state, *tool, BlockCloud());
}

}  // namespace

BENCHMARK(BM_VolumeWithOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeightSixRegions)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
