// The edge, strip and V-groove searches on a profile of 4096 points at
// 0.02 mm pitch; items are profile points, so the rate reads as points per
// second (its inverse is the time per point).

#include "Quorvane/Tools/profile/algorithms/DetectVGroove.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/Strip.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Quorvane;
using tools::testing::UniformProfile;

constexpr std::size_t kPoints = 4096;
constexpr double kPitch = 0.02;  // X 0 .. 81.9

void CountPoints(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPoints));
}

// A lightly noisy step of 2 mm at X 40.
void EdgeBestSmoothed(benchmark::State& state) {
    tools::testing::Jitter jitter(5);
    const auto profile = UniformProfile(0.0, kPitch, kPoints,
                                        [&](double x) { return (x < 40.0 ? 0.0 : 2.0) + jitter.Next(0.01); });
    tools::ToolEdge::edge settings;
    settings.step_threshold = 0.5;
    settings.step_width = 2.0 * kPitch;
    settings.step_smoothing = 5.0 * kPitch;
    settings.max_gap = 0.1;
    settings.selection = 0;
    settings.direction = 3;
    for (auto _ : state) {
        tools::ToolEdge::edge_result result;
        tools::ToolEdge::compute_edge(profile, settings, result);
        benchmark::DoNotOptimize(result.center_x);
    }
    CountPoints(state);
}
BENCHMARK(EdgeBestSmoothed);

// Eight raised blocks on a sloped line, one fit region each side.
void StripSamePlane(benchmark::State& state) {
    const auto profile = UniformProfile(0.0, kPitch, kPoints, [](double x) {
        const double block = std::fmod(x, 10.0);
        return 0.01 * x + (block > 4.0 && block < 7.0 ? 1.5 : 0.0);
    });
    tools::Par settings;
    settings.threshold = 0.5;
    settings.min_width = 1.0;
    settings.min_height = 0.5;
    settings.max_gap = 0.1;
    settings.same_plane_regions = {true, {{0.0, -5.0, 3.5, 10.0}, {70.5, -5.0, 3.5, 10.0}}};
    const auto samePlane = std::make_shared<tools::FitLine>();
    for (auto _ : state) {
        std::vector<tools::tool_result> results;
        tools::line_result lines;
        tools::Strip::execute(samePlane, nullptr, nullptr, profile, settings, results, lines);
        benchmark::DoNotOptimize(results.data());
    }
    CountPoints(state);
}
BENCHMARK(StripSamePlane);

void RunGrooveSearch(benchmark::State& state, const scan::ProfileData& profile) {
    const tools::DetectVGroove detector;
    std::vector<double> filled;
    int first = -1;
    int last = -1;
    detector.LinearInterpolation(profile, filled, first, last);
    const auto integral = tools::DetectVGroove::MakeIntegralData(filled, first, last, profile.resolution);
    std::vector<std::int32_t> changePoints;
    for (auto _ : state) {
        detector.pelt(integral, changePoints, profile.profile_data_z32);
        tools::DetectVGroove::VGrooveResult result;
        benchmark::DoNotOptimize(detector.FindVGroove(integral, result, profile, filled, changePoints));
    }
    state.counters["change_points"] = static_cast<double>(changePoints.size());
    CountPoints(state);
}

void VGrooveClean(benchmark::State& state) {
    RunGrooveSearch(state, UniformProfile(0.0, kPitch, kPoints, [](double x) {
                        const double off = std::fabs(x - 41.0);
                        return off < 5.0 ? -(5.0 - off) : 0.0;
                    }));
}
BENCHMARK(VGrooveClean);

// White noise keeps the most change-point candidates alive: the pruning's worst case.
void VGrooveWhiteNoise(benchmark::State& state) {
    tools::testing::Jitter jitter(9);
    RunGrooveSearch(state, UniformProfile(0.0, kPitch, kPoints, [&](double) { return jitter.Next(0.5); }));
}
BENCHMARK(VGrooveWhiteNoise);

}  // namespace

BENCHMARK_MAIN();
