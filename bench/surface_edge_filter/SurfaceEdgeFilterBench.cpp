// A 2048 x 2048 cloud at 0.05 mm pitch, a step of 3 mm along Y through its
// middle and 5 % empty cells: one run each of the surface filter tool (Mean
// of 5 cells, Percentile 90 / 10, MaskWithInput; its cloud offered), the
// surface edge tool with 4 regions along the step and the surface dimension
// tool between the two faces, each through its parameters as a job sets
// them. "per_point" is the time per cell of the cloud; the filter tool's rows
// run on 1, 4 and all cores.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
#include "Quorvane/Tools/surface/SurfaceEdge.h"
#include "Quorvane/Tools/surface/SurfaceFilter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr std::size_t kPoints = static_cast<std::size_t>(kCells) * kCells;
constexpr double kMiddle = kCells * kPitch / 2.0;

using quorvane_bench::Refresh;
using quorvane_bench::Require;
using quorvane_bench::SetBox;
using quorvane_bench::SetFloat;

std::shared_ptr<scan::ScanPointCloudMesh> StepCloud() {
    std::mt19937 random(43);
    std::bernoulli_distribution empty(0.05);
    return quorvane_bench::SquareCloud(kCells, kPitch, [&](double x, double) {
        return empty(random) ? static_cast<float>(scan::InvalidValue) : (x < kMiddle ? 0.0F : 3.0F);
    });
}

const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = StepCloud();
    return *cloud;
}
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

void Choose(parameter::Parameter& parameter, std::int32_t key, const char* what) {
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key),
            what);
}

// The modules, a job over the cloud's area and one tool of the kind in it.
template <class Kind>
class BenchTool {
public:
    explicit BenchTool(const char* guid) {
        setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0,           2.0 * kMiddle, 0.0,
                                                                         2.0 * kMiddle, -10.0,         30.0};
        tool = quorvane_bench::MakeTool<Kind>(guid);
    }
    void Run(benchmark::State& state, std::uint32_t output) {
        Refresh(*tool);
        job_.AppendTool(tool);
        tool->UpdateToolsConfluence();
        const tools::Tool::MeshGroup top(true, {StepCloud()});
        Require(tool->Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
        tool->PostVek();
        Require(tools::ParameterUtility::GetOutputValueParameter(tool->GetOutputParameters().at(output))
                        ->GetValid() == 0,
                "a value is measured");
        quorvane_bench::RunFrameLoop(state, *tool, top, "per_point", static_cast<double>(kPoints));
    }

    std::shared_ptr<Kind> tool;

private:
    tools::testing::CloudToolModulesScope modules_;
    tools::testing::TestJobScope job_;
};

// range(0): the core count (0: all).
void BM_FilterTool(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    BenchTool<tools::SurfaceFilter> bench("B4583EF5-DCC4-4237-93A2-DDEF8D7E7B20");
    auto& tool = *bench.tool;
    Choose(*tool.GetInputParameters().at(tools::SurfaceFilter::kFilterNumInput), 3, "three filters");
    Refresh(tool);
    const std::int32_t types[] = {1, 10, 13};
    for (std::uint32_t n = 0; n < 3; ++n) {
        auto& group = dynamic_cast<parameter::GroupParameter&>(
            *tool.GetInputParameters().at(tools::SurfaceFilter::kFirstFilterInput + n));
        Choose(*group.GetParameter(0), types[n], "filter type");
        Refresh(tool);
    }
    bench.Run(state, 0);
    Require(static_cast<bool>(tool.GetPublishedCloud()), "the cloud is offered");
}

void BM_EdgeTool(benchmark::State& state) {
    BenchTool<tools::SurfaceEdge> bench("7AC8160F-0FB6-4A42-8A0C-9917D064CB7C");
    auto& tool = *bench.tool;
    auto& regions = dynamic_cast<parameter::GroupParameter&>(
        *tool.GetInputParameters().at(tools::SurfaceEdge::kRegionInput));
    Choose(*regions.GetParameter(0), 4, "four regions");
    Refresh(tool);
    for (std::uint32_t i = 1; i <= 4; ++i) {
        SetBox(*regions.GetParameter(i),
               std::array<double, 7>{kMiddle - 5.0, 20.0 * i - 15.0, -5.0, 10.0, 15.0, 20.0, 0.0});
    }
    auto& detection = dynamic_cast<parameter::GroupParameter&>(
        *tool.GetInputParameters().at(tools::SurfaceEdge::kDetectionInput));
    Choose(*detection.GetParameter(2), 2, "either step");
    SetFloat(*detection.GetParameter(3), 1.0F);
    bench.Run(state, tools::SurfaceEdge::X);
    state.SetLabel(std::to_string(tool.GetEdgePoints().size()) + " edge points");
}

void BM_DimensionTool(benchmark::State& state) {
    BenchTool<tools::SurfaceDimension> bench("821646D2-07F3-49C1-AF0E-43F4A2CAB648");
    auto& tool = *bench.tool;
    SetBox(*tool.GetInputParameters().at(tools::SurfaceDimension::kRegion1Input),
           std::array<double, 7>{0.0, 0.0, -5.0, kMiddle - 1.0, 2.0 * kMiddle, 20.0, 0.0});
    SetBox(*tool.GetInputParameters().at(tools::SurfaceDimension::kRegion2Input),
           std::array<double, 7>{kMiddle + 1.0, 0.0, -5.0, kMiddle - 1.0, 2.0 * kMiddle, 20.0, 0.0});
    bench.Run(state, tools::SurfaceDimension::Height);
}

BENCHMARK(BM_FilterTool)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeTool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DimensionTool)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
