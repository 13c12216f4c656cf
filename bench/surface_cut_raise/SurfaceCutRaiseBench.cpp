// 2000 x 2000 clouds: the surface raise filter on a plate with raised
// squares, the cloud cut tool with ten boxes, and the surface match shapes
// tool matching twenty blocks against the outline it taught. "per_cell" is
// the time per cell of the cloud, the offered cloud's 16-bit heights
// included; the raise filter runs on 1, 4 and all cores, after the one-pass
// bound.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"
#include "Quorvane/Tools/surface/SurfaceRaise.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2000;

using quorvane_bench::MakeTool;
using quorvane_bench::Require;
using quorvane_bench::Settle;

// kCells x kCells at `pitch` from (0, 0), each cell's height from f.
template <class Height>
std::shared_ptr<scan::ScanPointCloudMesh> Cloud(double pitch, Height&& f) {
    auto mesh = quorvane_bench::SquareCloud(kCells, pitch, std::forward<Height>(f));
    mesh->z_pitch_ = 0.001;
    return mesh;
}

void RunFrames(benchmark::State& state, tools::Tool& tool,
               const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
    quorvane_bench::RunFrameLoop(state, tool, tools::Tool::MeshGroup(true, {mesh}), "per_cell",
                                 static_cast<double>(kCells) * kCells);
}

std::shared_ptr<scan::ScanPointCloudMesh> RaisedSquares() {
    // 0.05 mm pitch: squares of 5 mm, 30 mm high, every 10 mm.
    return Cloud(0.05, [](double x, double y) {
        return std::fmod(x, 10.0) < 5.0 && std::fmod(y, 10.0) < 5.0 ? 30.0 + 0.01 * x : 0.01 * x;
    });
}

const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = RaisedSquares();
    return *cloud;
}
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

void BM_SurfaceRaiseFilter(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::SurfaceRaise>(job, "52BE11C8-D37D-44BC-89E0-5975559592CB");
    dynamic_cast<parameter::BooleanValueParameter&>(
        *tool->GetInputParameters().at(tools::SurfaceRaise::RaiseCloudInput))
        .Value() = true;
    Settle(*tool);
    tool->UpdateToolsConfluence();
    const auto mesh = RaisedSquares();
    RunFrames(state, *tool, mesh);
    std::size_t kept = 0;
    for (const float height : tool->GetStreamCloud()->heights_) {
        kept += height < 1e8F ? 1 : 0;
    }
    Require(kept > mesh->CellCount() / 8, "the squares are kept");
}

void BM_CloudCutTenBoxes(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::CloudCut>(job, "97C3559C-9CE9-4D0F-B224-565D188158F9");
    auto& region = dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(tools::CloudCut::kRegionInput));
    region.SetChecked(true);
    Require(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*region.GetParameter(0))
                .ActiveListItemByKey(9),
            "ten boxes");
    Settle(*tool);
    for (std::uint32_t j = 1; j <= 10; ++j) {
        auto& box = *region.GetParameter(j);
        const std::array<double, 6> values{8.0 * j, 5.0 * j, -1.0, 15.0, 20.0, 3.0};
        quorvane_bench::SetBox(box, values);
    }
    Settle(*tool);
    tool->UpdateToolsConfluence();
    Require(tool->GetCutList().second.size() == 10u, "ten boxes cached");
    const auto mesh = Cloud(0.05, [](double x, double y) { return std::sin(x) + 0.5 * std::cos(y); });
    RunFrames(state, *tool, mesh);
    Require(tool->GetStreamCloud() != nullptr, "the cut is offered");
}

void BM_SurfaceMatchShapesTwentyBlocks(benchmark::State& state) {
    testing::TestFolder folder;
    const std::string previous = utility::filesystem::GetWorkingDirectory();
    utility::filesystem::SetWorkingDirectory(folder.Path());
    {
        tools::testing::CloudToolModulesScope modules;
        tools::testing::TestJobScope job;
        // The samples' tops are looked for in the middle half of the measuring range's heights.
        setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0, 200.0, 0.0, 200.0, -10.0, 30.0};
        auto tool = MakeTool<tools::SurfaceMatchShapes>(job, "72C2FA5B-A8B8-4F1F-93A6-74504F4864B5");
        // 0.1 mm pitch (200 x 200 mm): blocks of 4 x 8 mm, 5 mm high.
        const auto blocks = [](std::int32_t count) {
            return Cloud(0.1, [count](double x, double y) {
                const auto i = static_cast<std::int32_t>(x / 40.0), j = static_cast<std::int32_t>(y / 50.0);
                const bool in = i + 5 * j < count && std::fmod(x, 40.0) >= 16.0 &&
                                std::fmod(x, 40.0) < 20.0 && std::fmod(y, 50.0) >= 20.0 &&
                                std::fmod(y, 50.0) < 28.0;
                return in ? 5.0 : 0.0;
            });
        };
        const tools::Tool::MeshGroup one(true, {blocks(1)});
        tool->Vek(one, tools::Tool::MeshGroup());
        Require(tool->HasTemplate(), "the block is taught");
        const auto mesh = blocks(20);
        RunFrames(state, *tool, mesh);
        Require(tool->GetHeights().size() == 20u, "twenty blocks measured");
    }
    utility::filesystem::SetWorkingDirectory(previous == "./" ? std::string() : previous);
}

BENCHMARK(BM_SurfaceRaiseFilter)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloudCutTenBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceMatchShapesTwentyBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
