// One job frame of the advanced height tool and its live drawing
// (UpdatePrimitiveBatch), with a taught master, x correction, a two-region
// reference line and sixteen height regions; items are profile points,
// "per_point" the time per point and "allocations" the heap allocations of
// one frame and its drawing.

#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>

namespace {

using namespace Quorvane;
using Height = tools::AdvancedHeightTool;

// A part on a 40 mm grid: a base at Z 1, a block rising at X 12 to Z 5
// with a ramp of 0.5 mm, sixteen small bumps on it, 5 µm of noise.
scan::ProfileData Part(std::size_t points, double shift) {
    tools::testing::Jitter jitter(9);
    const double pitch = 40.0 / static_cast<double>(points);
    return tools::testing::UniformProfile(0.0, pitch, points, [&](double x) {
        const double u = x - shift;
        const double block = std::clamp((u - 12.0) * 8.0, 0.0, 4.0);
        const double bump = u > 14.0 && std::fmod(u - 14.0, 1.5) < 0.4 ? 0.3 : 0.0;
        return 1.0 + block + bump + jitter.Next(0.005);
    });
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

void Switch(tools::testing::EdgeToolJob& job, Height& tool,
            const std::shared_ptr<parameter::Parameter>& group) {
    const auto switched = GroupOf(group);
    Require(switched != nullptr, "a bench switch is missing");
    switched->SetChecked(true);
    job.Edited(tool);
}

void Choose(tools::testing::EdgeToolJob& job, Height& tool, const std::shared_ptr<parameter::Parameter>& list,
            int key) {
    Require(tools::testing::ChooseKey(list, key), "a bench choice is missing");
    job.Edited(tool);
}

// The tool set up as the benchmark measures it, the master taught on `master`.
std::shared_ptr<Height> Prepared(tools::testing::EdgeToolJob& job,
                                 const std::shared_ptr<scan::ProfileData>& master) {
    auto tool = job.Add<Height>("ED48A47B-9551-431A-A76D-671FF742D2EC");
    const auto masterGroup = GroupOf(tool->GetInputParameterByIndex(Height::MasterInput));
    Switch(job, *tool, masterGroup);
    Switch(job, *tool, masterGroup->GetParameter(3));
    tools::testing::PlaceRegionGroup(GroupOf(masterGroup->GetParameter(3))->GetParameter(0), 10.0, 0.0, 4.0,
                                     6.0);
    const auto line = GroupOf(tool->GetInputParameterByIndex(Height::ReferenceLineInput));
    Switch(job, *tool, line);
    Choose(job, *tool, line->GetParameter(0), 2);
    tools::testing::PlaceRegionGroup(line->GetParameter(1), 1.0, 0.0, 9.0, 2.0);
    tools::testing::PlaceRegionGroup(line->GetParameter(2), 30.0, 4.0, 9.0, 2.0);
    const auto position = GroupOf(tool->GetInputParameterByIndex(Height::HeightPositionInput));
    Choose(job, *tool, position->GetParameter(0), static_cast<int>(Height::kRegionCount));
    for (std::uint32_t region = 0; region < Height::kRegionCount; ++region) {
        tools::testing::PlaceRegionGroup(position->GetParameter(2 * region + 1), 14.0 + 1.5 * region, 4.0,
                                         1.5, 2.0);
        Require(
            tools::testing::ChooseKey(position->GetParameter(2 * region + 2), static_cast<int>(region % 4)),
            "a region mode is missing");
    }
    Switch(job, *tool, tool->GetInputParameterByIndex(Height::BaseHeightInput));
    tools::testing::PlaceRegionGroup(
        GroupOf(tool->GetInputParameterByIndex(Height::BaseHeightInput))->GetParameter(0), 2.0, 0.0, 6.0,
        2.0);
    for (std::uint32_t output = 0; output < Height::OutputCount; ++output) {
        tools::testing::OutputValue(*tool, output).SetActive(true);
    }
    job.Edited(*tool);
    job.Frame(master);
    Choose(job, *tool, masterGroup->GetParameter(1), Height::Save);
    job.Frame(master);
    Require(tool->Process().master_valid, "the bench master was not taught");
    return tool;
}

void BM_AdvancedHeightFrameAndDrawing(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    testing::TestFolder root;
    const std::string previous = utility::filesystem::GetWorkingDirectory();
    utility::filesystem::SetWorkingDirectory(root.Path());
    tools::AdvancedHeightMasters::Forget();
    std::size_t allocations = 0;
    {
        tools::testing::EdgeToolJob job;
        const auto tool = Prepared(job, std::make_shared<scan::ProfileData>(Part(points, 0.0)));
        const auto profile = std::make_shared<scan::ProfileData>(Part(points, 0.3));
        job.Frame(profile);
        Require(tools::testing::OutputValue(*tool, Height::CorrectionX).GetValid() == 0 &&
                    tools::testing::OutputValue(*tool, Height::Height1 + 15).GetValid() == 0,
                "the bench frame measured no correction or no sixteenth height");
        for (auto _ : state) {
            const std::size_t before = quorvane_bench::Allocations();
            job.Frame(profile);
            auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
            tool->BeginPrimitiveBatch();
            benchmark::DoNotOptimize(tool->UpdatePrimitiveBatch(batch));
            tool->EndPrimitiveBatch();
            allocations = quorvane_bench::Allocations() - before;
        }
    }
    tools::AdvancedHeightMasters::Forget();
    utility::filesystem::SetWorkingDirectory(previous);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(points));
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(points),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_AdvancedHeightFrameAndDrawing)->Arg(2048)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
