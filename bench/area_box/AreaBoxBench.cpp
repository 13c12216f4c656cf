// Circle radii and one job frame of the area and bounding-box tools, on
// profiles of 4096 points; items are profile points, and "per_point" is the
// time per point.

#include "Quorvane/Tools/profile/AdvancedAreaTool.h"
#include "Quorvane/Tools/profile/AreaTool.h"
#include "Quorvane/Tools/profile/BoundingBoxMath.h"
#include "Quorvane/Tools/profile/BoundingboxTool.h"
#include "Quorvane/Tools/profile/BridgeValueTool.h"
#include "Quorvane/Tools/profile/ClosedAreaTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/MissingAreaTool.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::size_t kPoints = 4096;
constexpr double kBenchPi = 3.14159265358979323846;

// A ring of radius 10 around (15, 0) with 5 µm of noise, off the grid.
scan::ProfileData NoisyRing() {
    tools::testing::Jitter jitter(7);
    std::vector<double> xs;
    std::vector<double> zs;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double t = 2.0 * kBenchPi * static_cast<double>(i) / kPoints;
        const double r = 10.0 + jitter.Next(0.005);
        xs.push_back(15.0 + r * std::cos(t));
        zs.push_back(r * std::sin(t));
    }
    return tools::testing::PointProfile(xs, zs);
}

// A 20 mm wide, 5 mm high bump on a 0.0075 mm grid (X 0 .. 30.7), noisy.
scan::ProfileData NoisyBump() {
    tools::testing::Jitter jitter(3);
    return tools::testing::UniformProfile(0.0, 0.0075, kPoints, [&](double x) {
        return (x > 5.0 && x < 25.0 ? 5.0 : 0.0) + jitter.Next(0.005);
    });
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

void CountPoints(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPoints));
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComputeCircleRadii(benchmark::State& state) {
    const tools::BoundingBoxMath::ProfileList profiles{std::make_shared<scan::ProfileData>(NoisyRing())};
    tools::BoundingBoxMath::CircleRadiiInput input;
    input.angle_step = 1.0;
    input.angle_tolerance = 0.5;
    tools::BoundingBoxMath::CircleRadiiResult check;
    Require(tools::BoundingBoxMath::ComputeCircleRadii(profiles, input, check) && check.angles.size() == 360,
            "circle radii refused the bench ring");
    for (auto _ : state) {
        tools::BoundingBoxMath::CircleRadiiResult result;
        benchmark::DoNotOptimize(tools::BoundingBoxMath::ComputeCircleRadii(profiles, input, result));
    }
    CountPoints(state);
}
BENCHMARK(BM_ComputeCircleRadii);

void SwitchOff(tools::Tool& tool, std::uint32_t regionInput) {
    std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetInputParameterByIndex(regionInput))->SetChecked(false);
}

void BM_JobFrameOnGrid(benchmark::State& state) {
    tools::testing::EdgeToolJob job;
    auto area = job.Add<tools::AreaTool>("6958CA86-EC85-4580-981C-1D9A77DFB7B3");
    auto box = job.Add<tools::BoundingboxTool>("CFE07E6E-1D31-47F5-9489-EE0784B79806");
    auto advanced = job.Add<tools::AdvancedAreaTool>("E6E6ADB3-FB77-42C0-8D47-F3A01E907AE7");
    auto missing = job.Add<tools::MissingAreaTool>("894C718D-8353-440A-89CE-19144955A928");
    SwitchOff(*area, tools::AreaTool::RegionInput);
    SwitchOff(*box, tools::BoundingboxTool::kRegionInput);
    SwitchOff(*advanced, tools::AdvancedAreaTool::kRegionInput);
    for (auto* tool : {static_cast<tools::Tool*>(area.get()), static_cast<tools::Tool*>(box.get()),
                       static_cast<tools::Tool*>(advanced.get())}) {
        job.Edited(*tool);
    }
    const auto profile = std::make_shared<scan::ProfileData>(NoisyBump());
    job.Frame(profile);
    Require(tools::testing::OutputValue(*area, 0).GetValid() == 0, "the area tool measured nothing on the bench bump");
    Require(tools::testing::OutputValue(*box, 0).GetValid() == 0, "the box tool measured nothing on the bench bump");
    for (auto _ : state) {
        job.Frame(profile);
    }
    CountPoints(state);
}
BENCHMARK(BM_JobFrameOnGrid);

void BM_JobFrameOffGrid(benchmark::State& state) {
    tools::testing::EdgeToolJob job;
    auto roughness = job.Add<tools::BridgeValueTool>("C53A5D6D-93A4-4A47-9C0D-AAB99BFFE2F6");
    auto closed = job.Add<tools::ClosedAreaTool>("5DE55A55-637A-4241-8349-A09F2776C3FF");
    auto box = job.Add<tools::BoundingboxTool>("CFE07E6E-1D31-47F5-9489-EE0784B79806");
    auto missing = job.Add<tools::MissingAreaTool>("894C718D-8353-440A-89CE-19144955A928");
    SwitchOff(*roughness, tools::BridgeValueTool::kRegionInput);
    SwitchOff(*closed, tools::ClosedAreaTool::RegionInput);
    SwitchOff(*box, tools::BoundingboxTool::kRegionInput);
    for (auto* tool : {static_cast<tools::Tool*>(roughness.get()), static_cast<tools::Tool*>(closed.get()),
                       static_cast<tools::Tool*>(box.get())}) {
        job.Edited(*tool);
    }
    const auto profile = std::make_shared<scan::ProfileData>(NoisyRing());
    job.Frame(profile);
    Require(tools::testing::OutputValue(*closed, 0).GetValid() == 0, "the closed area tool measured nothing on the ring");
    Require(tools::testing::OutputValue(*missing, 0).GetValid() == 0, "the missing area tool refused the ring");
    for (auto _ : state) {
        job.Frame(profile);
    }
    CountPoints(state);
}
BENCHMARK(BM_JobFrameOffGrid);

}  // namespace

BENCHMARK_MAIN();
