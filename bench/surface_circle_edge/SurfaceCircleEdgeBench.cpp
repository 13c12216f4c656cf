// A 2048 x 2048 cloud at 0.05 mm pitch, a plate with a bore of radius 30 mm
// and 5 % empty cells: one run of the surface circle edge tool with 36
// calipers and the minimum zone fit, and one of the surface edge distance
// tool between the bore's left and right rims, each through its parameters
// as a job sets them. "per_point" is the time per cell of the cloud; the
// circle edge rows run on 1, 4 and all cores, after the one-pass bound.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using namespace Quorvane;
using tools::SurfaceCircleEdge;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr std::size_t kPoints = static_cast<std::size_t>(kCells) * kCells;
constexpr double kCentre = kCells * kPitch / 2.0;

using quorvane_bench::Refresh;
using quorvane_bench::Require;
using quorvane_bench::SetBox;
using quorvane_bench::SetFloat;

std::shared_ptr<scan::ScanPointCloudMesh> BoredCloud() {
    std::mt19937 random(39);
    std::bernoulli_distribution hole(0.05);
    return quorvane_bench::SquareCloud(kCells, kPitch, [&](double x, double y) {
        const bool inside = std::hypot(x - kCentre, y - kCentre) < 30.0;
        return hole(random) ? static_cast<float>(scan::InvalidValue) : (inside ? 0.0F : 3.0F);
    });
}

const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = BoredCloud();
    return *cloud;
}
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

void BM_CircleEdgeTool(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0,           2.0 * kCentre, 0.0,
                                                                     2.0 * kCentre, -10.0,         30.0};
    auto tool = quorvane_bench::MakeTool<SurfaceCircleEdge>("65E8987C-808C-4AFF-AE77-295CB78F9592");
    auto& inputs = tool->GetInputParameters();
    SetBox(*inputs.at(SurfaceCircleEdge::kRegionInput),
           std::array<double, 7>{kCentre - 32.0, kCentre - 32.0, -10.0, 64.0, 64.0, 40.0, 0.0});
    std::get<0>(
        dynamic_cast<parameter::Int32ValueParameter&>(*inputs.at(SurfaceCircleEdge::kCaliperCountInput))
            .Value()) = 36;
    SetFloat(*inputs.at(SurfaceCircleEdge::kCaliperLengthInput), 8.0F);
    SetFloat(*inputs.at(SurfaceCircleEdge::kCaliperWidthInput), 4.0F);
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                *inputs.at(SurfaceCircleEdge::kStepDirectionInput))
                .ActiveListItemByKey(2),
            "either step");
    auto& advanced = dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceCircleEdge::kAdvancedInput));
    advanced.SetChecked(true);
    Refresh(*tool);
    SetFloat(*advanced.GetParameter(4), 1.0F);
    auto& fit =
        dynamic_cast<parameter::GroupParameter&>(*advanced.GetParameter(SurfaceCircleEdge::kFitChild));
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*fit.GetParameter(0))
                .ActiveListItemByKey(SurfaceCircleEdge::FitMzc),
            "minimum zone");
    Refresh(*tool);
    job.AppendTool(tool);
    const tools::Tool::MeshGroup top(true, {BoredCloud()});
    Require(tool->Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    const auto& radius = *tools::ParameterUtility::GetOutputValueParameter(
        tool->GetOutputParameters().at(SurfaceCircleEdge::Radius));
    Require(radius.GetValid() == 0, "a circle is found");
    quorvane_bench::RunFrameLoop(state, *tool, top, "per_point", static_cast<double>(kPoints));
    lanes.Label(std::to_string(tool->GetEdgePoints().size()) + " edge points");
}

void BM_EdgeDistanceTool(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0,           2.0 * kCentre, 0.0,
                                                                     2.0 * kCentre, -10.0,         30.0};
    auto tool = quorvane_bench::MakeTool<tools::SurfaceEdgeDistance>("556DDDE5-24DD-4707-A5AA-F2DF4B7A812D");
    auto& inputs = tool->GetInputParameters();
    // The bore's rims where they run along Y, searched toward its middle.
    const std::array<std::pair<std::uint32_t, std::array<double, 6>>, 2> regions{
        {{tools::SurfaceEdgeDistance::kLeftRegionInput,
          {kCentre - 34.0, kCentre - 10.0, -10.0, 8.0, 20.0, 40.0}},
         {tools::SurfaceEdgeDistance::kRightRegionInput,
          {kCentre + 26.0, kCentre - 10.0, -10.0, 8.0, 20.0, 40.0}}}};
    for (const auto& [input, box] : regions) {
        SetBox(*inputs.at(input), box);
    }
    auto& detection =
        dynamic_cast<parameter::GroupParameter&>(*inputs.at(tools::SurfaceEdgeDistance::kDetectionInput));
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*detection.GetParameter(2))
                .ActiveListItemByKey(2),
            "either step");
    SetFloat(*detection.GetParameter(3), 1.0F);
    Refresh(*tool);
    job.AppendTool(tool);
    const tools::Tool::MeshGroup top(true, {BoredCloud()});
    Require(tool->Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    const auto& distance = *tools::ParameterUtility::GetOutputValueParameter(
        tool->GetOutputParameters().at(tools::SurfaceEdgeDistance::Distance));
    Require(distance.GetValid() == 0, "a distance is measured");
    quorvane_bench::RunFrameLoop(state, *tool, top, "per_point", static_cast<double>(kPoints));
    state.SetLabel(std::to_string(tool->GetLeftEdgePoints().size() + tool->GetRightEdgePoints().size()) +
                   " edge points");
}

BENCHMARK(BM_CircleEdgeTool)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDistanceTool)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
