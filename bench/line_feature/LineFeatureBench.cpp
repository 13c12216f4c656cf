// One job frame of the line, intersect, feature point and feature point
// filter tools on a noisy trapezoid; items are profile points, and
// "per_point" is the time per point.

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/FeaturePointFilterTool.h"
#include "Quorvane/Tools/profile/FeaturePointTool.h"
#include "Quorvane/Tools/profile/IntersectTool.h"
#include "Quorvane/Tools/profile/LineTool.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

// Level 0, a flank of slope 2 from X 10 to 12.5, a top at 5 to X 19.5 and
// a flank down to X 22, with 5 µm of noise, on X 0 .. 30.
scan::ProfileData NoisyTrapezoid(std::size_t points) {
    tools::testing::Jitter jitter(23);
    const double pitch = 30.0 / static_cast<double>(points);
    return tools::testing::UniformProfile(0.0, pitch, points, [&](double x) {
        // At X 11 up is 2 and down is capped at 5, so the height is 2; at X 15 both are 5; at X 21
        // down is 2. Before X 10 and after X 22 one of them is clamped to 0, which gives the level
        // on both sides.
        const double up = std::clamp((x - 10.0) * 2.0, 0.0, 5.0);
        const double down = std::clamp((22.0 - x) * 2.0, 0.0, 5.0);
        return std::min(up, down) + jitter.Next(0.005);
    });
}

// Ends the whole run when the set-up is wrong, in release builds too, so that no time is reported
// for tools that found nothing to measure.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

// Writes the raw values of children 0 to 3 in the order X, Z, width, height, where X and Z are the
// lower corner. It does not tell the job, so callers follow it with job.Edited.
void Place(const std::shared_ptr<parameter::Parameter>& region, double x, double z, double width,
           double height) {
    const double values[4] = {x, z, width, height};
    for (std::uint32_t child = 0; child < 4; ++child) {
        tools::testing::RawValueOf(*tools::edge::ChildOf(region, child)) = values[child];
    }
}

// The parameter must really be a one-active-value list, since the result of the cast is
// dereferenced directly.
void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
    std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list)->ActiveListItemByKey(key);
}

// Measured line on the rising flank, reference line on the falling one.
void OnTheFlanks(tools::testing::EdgeToolJob& job, tools::LineIntersectionTool& tool) {
    Choose(tool.GetInputParameterByIndex(tools::LineIntersectionTool::kReferenceTypeInput),
           tools::LineIntersectionTool::LineReferenceType);
    job.Edited(tool);
    job.Edited(tool);
    Place(tools::edge::ChildOf(tool.GetInputParameterByIndex(tools::LineIntersectionTool::kLineInput), 1),
          10.2, -1.0, 2.1, 7.0);
    Place(tools::edge::ChildOf(tool.GetInputParameterByIndex(tools::LineIntersectionTool::kRefLineInput), 1),
          19.7, -1.0, 2.1, 7.0);
    job.Edited(tool);
}

void BM_LineFeatureJobFrame(benchmark::State& state) {
    constexpr std::size_t kPoints = 4096;
    tools::testing::EdgeToolJob job;
    auto line = job.Add<tools::LineTool>("293494BC-9B60-4D42-9278-AC7F86D991D9");
    auto intersect = job.Add<tools::IntersectTool>("9B3A2800-6399-428D-A245-7F8541FB43D1");
    auto point = job.Add<tools::FeaturePointTool>("AC1DC22F-07AC-4DED-97BF-1D8DAA65D5A6");
    auto filter = job.Add<tools::FeaturePointFilterTool>("342EE384-E984-4DD2-83C2-47A8AE489055");
    // The line: fitted to both levels, measured over the whole profile.
    Place(line->GetInputParameterByIndex(tools::LineTool::kRegionInput), 0.0, -10.0, 30.0, 20.0);
    const auto fit = line->GetInputParameterByIndex(tools::LineTool::kFitRegionInput);
    std::dynamic_pointer_cast<parameter::GroupParameter>(fit)->SetChecked(true);
    Choose(tools::edge::ChildOf(fit, 0), tools::LineTool::TwoRegions);
    job.Edited(*line);
    job.Edited(*line);
    // X 1 to 9 and X 23 to 29 stay clear of the flanks, which begin at 10 and end at 22, so the
    // line is fitted to level 0 on both sides and not to the trapezoid.
    Place(tools::edge::ChildOf(fit, 1), 1.0, -1.0, 8.0, 2.0);
    Place(tools::edge::ChildOf(fit, 2), 23.0, -1.0, 6.0, 2.0);
    job.Edited(*line);
    OnTheFlanks(job, *intersect);
    OnTheFlanks(job, *point);
    const auto profile = std::make_shared<scan::ProfileData>(NoisyTrapezoid(kPoints));
    // This frame is outside the timing: it gives the outputs that the checks below read. They take
    // 0 from GetValid as a valid result.
    job.Frame(profile);
    Require(tools::testing::OutputValue(*line, tools::LineTool::StandardDeviation).GetValid() == 0,
            "the line tool measured nothing");
    Require(tools::testing::OutputValue(*intersect, tools::IntersectTool::X).GetValid() == 0,
            "the intersect tool found no meeting");
    Require(tools::testing::OutputValue(*point, tools::FeaturePointTool::PointX).GetValid() == 0,
            "the feature point tool found no point");
    Require(filter->HasOutput(), "the filter had no profile");
    for (auto _ : state) {
        job.Frame(profile);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPoints));
    // The 4096 points are multiplied by the iterations, divided by the time and inverted, which
    // leaves seconds per point: a frame of 4.096 ms shows as 1 µs.
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineFeatureJobFrame);

}  // namespace

BENCHMARK_MAIN();
