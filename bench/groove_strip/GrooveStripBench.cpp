// The edge, strip and V-groove searches on a profile of 4096 points at
// 0.02 mm pitch, and a job frame of the groove, find-gap and curve-strip
// tools on such profiles; items are profile points, so the rate reads as
// points per second (its inverse is the time per point).

#include "Quorvane/Tools/profile/CurveStrip.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/FindGapTool.h"
#include "Quorvane/Tools/profile/GrooveTool.h"
#include "Quorvane/Tools/profile/algorithms/DetectVGroove.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/Strip.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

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

// One tool in a job of its own, its region off, the frame run on the profile.
template <class ToolClass>
void RunToolFrames(benchmark::State& state, const char* typeGuid, const scan::ProfileData& shape,
                   const std::function<void(ToolClass&)>& setUp) {
    testing::TestFolder root;
    const std::string previous = utility::filesystem::GetWorkingDirectory();
    utility::filesystem::SetWorkingDirectory(root.Path());
    {
        tools::testing::EdgeToolJob job;
        auto tool = job.Add<ToolClass>(typeGuid);
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool->GetInputParameterByIndex(1))
            ->SetChecked(false);
        setUp(*tool);
        job.Edited(*tool);
        const auto profile = std::make_shared<scan::ProfileData>(shape);
        for (auto _ : state) {
            job.Frame(profile);
        }
        // 1 when the frame measured (its first output's state is 0).
        state.counters["measured"] = tools::testing::OutputValue(*tool, 0).GetValid() == 0 ? 1.0 : 0.0;
    }
    utility::filesystem::SetWorkingDirectory(previous);
    CountPoints(state);
}

// Three grooves 2 wide and 1.5 deep in a level line, the base fitted in the
// tool's first two squares (X 1.875 .. 5.625 and 9.375 .. 13.125).
void GrooveToolFrame(benchmark::State& state) {
    tools::testing::Jitter jitter(3);
    const auto profile = UniformProfile(0.0, kPitch, kPoints, [&](double x) {
        const bool inGroove = (x > 20.0 && x < 22.0) || (x > 40.0 && x < 42.0) || (x > 60.0 && x < 62.0);
        return (inGroove ? -1.5 : 0.0) + jitter.Next(0.01);
    });
    RunToolFrames<tools::GrooveTool>(
        state, "A642665B-E8BC-48E6-BB82-838EBD5311E8", profile, [](tools::GrooveTool& tool) {
            for (std::uint32_t output = 0; output < tools::GrooveTool::OutputCount; ++output) {
                tools::testing::OutputValue(tool, output).SetActive(true);
            }
        });
}
BENCHMARK(GrooveToolFrame);

// A run of 200 missing points and a dip 2 deep and 3 wide in a noisy level line.
void FindGapToolFrame(benchmark::State& state) {
    tools::testing::Jitter jitter(4);
    auto profile = UniformProfile(0.0, kPitch, kPoints, [&](double x) {
        return (x > 50.0 && x < 53.0 ? -2.0 : 0.0) + jitter.Next(0.01);
    });
    for (std::size_t i = 1000; i < 1200; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;
    }
    RunToolFrames<tools::FindGapTool>(state, "43D788D3-EEB5-4F08-9486-B59DA3FC4A43", profile,
                                      [](tools::FindGapTool&) {});
}
BENCHMARK(FindGapToolFrame);

// A strip 10 wide and 2 high on a gentle arc, the base curve of order 6.
void CurveStripToolFrame(benchmark::State& state) {
    tools::testing::Jitter jitter(5);
    const auto profile = UniformProfile(0.0, kPitch, kPoints, [&](double x) {
        return 0.002 * (x - 40.0) * (x - 40.0) + (x > 35.0 && x < 45.0 ? 2.0 : 0.0) + jitter.Next(0.01);
    });
    RunToolFrames<tools::CurveStrip>(
        state, "8019334A-DEBF-435C-BA75-5A7C7585B969", profile, [](tools::CurveStrip& tool) {
            tools::testing::SetFloatInput(tool, tools::CurveStrip::OutlierInput, 30.0F);
        });
}
BENCHMARK(CurveStripToolFrame);

}  // namespace

BENCHMARK_MAIN();
