// Corner detection, the highest and the median point of a region, and one
// job frame of a position and a dimension tool in corner modes; items are
// profile points, and "per_point" is the time per point.

#include "Quorvane/Tools/profile/DimensionTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"
#include "Quorvane/Tools/profile/algorithms/Position.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

// A trapezoid over X 0 .. 30 (level, flank, top, flank, level) with 5 µm of
// noise, on a grid of the given number of points.
scan::ProfileData NoisyTrapezoid(std::size_t points) {
    // The lambda holds the jitter by reference, so the generator advances from point to point, and
    // a new one is made on each call.
    tools::testing::Jitter jitter(11);
    // The point count must not be zero, as it is the divisor. With 1024 points the pitch is about
    // 0.0293, and the last point lies one pitch short of X 30.
    const double pitch = 30.0 / static_cast<double>(points);
    return tools::testing::UniformProfile(0.0, pitch, points, [&](double x) {
        // The lower of two clamped ramps gives the shape: up climbs from 0 at X 10 to 5 at X 12.5,
        // and down falls from 5 at X 19.5 to 0 at X 22. At X 11, up is 2 and down is 5, so Z is 2
        // before the noise.
        const double up = std::clamp((x - 10.0) * 2.0, 0.0, 5.0);
        const double down = std::clamp((22.0 - x) * 2.0, 0.0, 5.0);
        return std::min(up, down) + jitter.Next(0.005);
    });
}

// Works in builds with NDEBUG too, where an assert would vanish. The benchmarks call it ahead of
// their timed loops, so a setup that finds nothing ends the run instead of timing a failing path.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

// Call it after the timed loop, when state.iterations() is the full count. The counter multiplies
// the points by the iterations, divides by the time and then inverts: 4096 points, 1000 iterations
// and 2 s give 2,048,000 points per second, shown as about 488 ns per point.
void CountPoints(benchmark::State& state, std::size_t points) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(points));
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(points),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DetectCorner(benchmark::State& state) {
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    const std::vector<scan::ProfileData> profiles{NoisyTrapezoid(points)};
    const tools::DetectCorner detector;
    tools::DetectCorner::CornerResult check;
    Require(detector.compute(profiles, check) && check.left_top_found, "no corner on the bench trapezoid");
    for (auto _ : state) {
        // A new result for each pass keeps the corners of one pass out of the next; its
        // construction is part of the measured time.
        tools::DetectCorner::CornerResult result;
        benchmark::DoNotOptimize(detector.compute(profiles, result));
    }
    CountPoints(state, points);
}
BENCHMARK(BM_DetectCorner)->Arg(1024)->Arg(2048)->Arg(4096);

// Max Z at its default percentile (a rank among the region's points) and
// the median, the region holding the whole profile.
template <bool kMedian>
void BM_PositionPoint(benchmark::State& state) {
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    const auto profiles = tools::testing::ListOf(NoisyTrapezoid(points));
    tools::Position position;
    // The region begins at -1 on both axes, so the first point at X 0 and the noisy level around Z
    // 0 do not sit on its border.
    position.SetRegion({true, {-1.0, -1.0, 32.0, 8.0}});
    tools::Position::Result result{};
    Require(kMedian ? position.GetMedianResult(profiles, result) : position.GetMaxZResult(profiles, result),
            "no point on the bench trapezoid");
    for (auto _ : state) {
        // kMedian is a template constant, so the choice between the two calls can be settled at
        // compile time and need not weigh on the loop.
        benchmark::DoNotOptimize(kMedian ? position.GetMedianResult(profiles, result)
                                         : position.GetMaxZResult(profiles, result));
    }
    CountPoints(state, points);
}
BENCHMARK_TEMPLATE(BM_PositionPoint, false)->Name("BM_MaxZ")->Arg(1024)->Arg(2048)->Arg(4096);
BENCHMARK_TEMPLATE(BM_PositionPoint, true)->Name("BM_Median")->Arg(1024)->Arg(2048)->Arg(4096);

// The index must belong to a list parameter of exactly this type, because the cast yields null for
// another type and its result is used unchecked. The mode is passed as an item's key, not as its
// position.
void SetMode(tools::Tool& tool, std::uint32_t index, int mode) {
    std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(tool.GetInputParameterByIndex(index))
        ->ActiveListItemByKey(mode);
}

// The same precondition holds here for a group parameter.
void SwitchRegionOff(tools::Tool& tool, std::uint32_t index) {
    std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetInputParameterByIndex(index))->SetChecked(false);
}

void BM_JobFrameInCornerModes(benchmark::State& state) {
    constexpr std::size_t kPoints = 4096;
    tools::testing::EdgeToolJob job;
    auto position = job.Add<tools::PositionTool>("FF2B4261-4CD2-453F-A197-DD67AD1935AF");
    auto dimension = job.Add<tools::DimensionTool>("7C15B885-540B-4E00-B86D-CC0088E4A52B");
    SetMode(*position, tools::PositionTool::kModeIndex, tools::kCornerPoint);
    SwitchRegionOff(*position, tools::PositionTool::kRegionIndex);
    SetMode(*dimension, tools::DimensionTool::kModeIndex1, tools::kLeftTopCornerPoint);
    SetMode(*dimension, tools::DimensionTool::kModeIndex2, tools::kRightTopCornerPoint);
    SwitchRegionOff(*dimension, tools::DimensionTool::kRegionIndex1);
    SwitchRegionOff(*dimension, tools::DimensionTool::kRegionIndex2);
    // The tools are reported as edited only after their modes and regions are set, and before the
    // first frame runs.
    job.Edited(*position);
    job.Edited(*dimension);
    const auto profile = std::make_shared<scan::ProfileData>(NoisyTrapezoid(kPoints));
    // This untimed frame fills the outputs that the checks below read.
    job.Frame(profile);
    // A validity of 0 means success here, the reverse of a bool.
    Require(tools::testing::OutputValue(*position, 0).GetValid() == 0, "the position tool found no corner");
    Require(tools::testing::OutputValue(*dimension, 0).GetValid() == 0, "the dimension tool found no corners");
    for (auto _ : state) {
        // Each pass feeds the same shared profile, so building the noisy points stays out of the
        // measured time.
        job.Frame(profile);
    }
    CountPoints(state, kPoints);
}
BENCHMARK(BM_JobFrameInCornerModes);

}  // namespace

BENCHMARK_MAIN();
