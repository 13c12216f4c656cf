// Every shared profile algorithm on a profile of 4096 points at 0.02 mm pitch;
// items are profile points, so the rate reads as points per second.

#include "Quorvane/Tools/profile/algorithms/AdvancedHeightProcess.h"
#include "Quorvane/Tools/profile/algorithms/Circle.h"
#include "Quorvane/Tools/profile/algorithms/DetectPolygonFeature.h"
#include "Quorvane/Tools/profile/algorithms/Ellipsefit.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Quorvane;
using tools::testing::UniformProfile;

constexpr std::size_t kPoints = 4096;
constexpr double kPitch = 0.02;  // X 0 .. 81.9

void CountPoints(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPoints));
}

// The upper arc of a circle of radius 50 about (41, -30), lightly noisy.
scan::ProfileData Arc() {
    tools::testing::Jitter jitter(3);
    return UniformProfile(0.0, kPitch, kPoints, [&](double x) {
        // X stays within 41 of the centre, so the root's argument is at least 2500 - 1681 = 819
        // and never negative. The arc peaks at Z 20 over X 41 and is at about -1.4 at X 0. A
        // longer profile or another centre has to keep that distance below 50.
        return -30.0 + std::sqrt(2500.0 - (x - 41.0) * (x - 41.0)) + jitter.Next(0.003);
    });
}

void FitLineGridTwoRegions(benchmark::State& state) {
    const auto profiles = tools::testing::ListOf(UniformProfile(0.0, kPitch, kPoints, [](double x) { return 0.1 * x; }));
    tools::FitLine fit;
    // The line rises from Z 0 to about 8.19, and the regions start at X 1 and X 45, so the fit
    // draws on two separate stretches of it.
    fit.SetFitRegion({true, {{1.0, -10.0, 30.0, 30.0}, {45.0, -10.0, 30.0, 30.0}}});
    tools::FitLine::LineParam line;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fit.GetFitLineResult1(profiles, line));
    }
    CountPoints(state);
}
BENCHMARK(FitLineGridTwoRegions);

void CircleFixedRadiusFromPoorStart(benchmark::State& state) {
    const scan::ProfileData arc = Arc();
    for (auto _ : state) {
        // The result carries the starting centre in and the fitted one out, so it is set anew in
        // every pass; kept outside the loop, it would start later passes from the previous answer.
        // The start is off by 2 in X and 3 in Z from the arc's centre, while the radius passed is
        // the true one.
        tools::Circle::CircleResult result;
        result.center_x = 39.0;
        result.center_z = -33.0;
        benchmark::DoNotOptimize(
            tools::Circle::fitCircleResult1(arc.profile_data_x32, arc.profile_data_z32, 50.0, result));
    }
    CountPoints(state);
}
BENCHMARK(CircleFixedRadiusFromPoorStart);

void CircleRansac(benchmark::State& state) {
    const auto profiles = tools::testing::ListOf(Arc());
    tools::Circle circle;
    for (auto _ : state) {
        tools::Circle::CircleResult result;
        benchmark::DoNotOptimize(circle.GetCircleNew(profiles, 10.0, 0.05, result));
    }
    CountPoints(state);
}
BENCHMARK(CircleRansac);

void EllipseExcute(benchmark::State& state) {
    const scan::ProfileData profile = UniformProfile(0.0, kPitch, kPoints, [](double x) {
        const double u = (x - 41.0) / 45.0;
        // The upper half of an ellipse about (41, 5) with half axes 45 and 20. On this grid u
        // stays within about -0.91 .. 0.91, so the max does not act; it keeps the root real if the
        // X range grows past the ellipse.
        return 5.0 + 20.0 * std::sqrt(std::max(0.0, 1.0 - u * u));
    });
    for (auto _ : state) {
        // The fit object is new in each pass, so nothing from an earlier fit carries over, and its
        // setup is timed too.
        tools::Ellipsefit fit;
        fit.outlier_fraction = 5.0;
        benchmark::DoNotOptimize(fit.excute(profile));
    }
    CountPoints(state);
}
BENCHMARK(EllipseExcute);

void PolygonCorner(benchmark::State& state) {
    const scan::ProfileData profile =
        UniformProfile(0.0, kPitch, kPoints, [](double x) { return 2.0 + std::fabs(x - 40.0) * 0.7; });
    const scan::DetectPolygonFeature detector;
    for (auto _ : state) {
        scan::DetectPolygonFeature::PolygonFeatureResult result;
        benchmark::DoNotOptimize(detector.compute(profile, result));
    }
    CountPoints(state);
}
BENCHMARK(PolygonCorner);

void AdvancedHeightWithMasterAndSixteenWindows(benchmark::State& state) {
    // The raised part runs from Z 8.2 at X 20 to nearly 8.6 at X 60, with a level of 5 on both
    // sides. The regions below depend on these edges, so move them together.
    const auto surface = [](double x) { return (x >= 20.0 && x < 60.0) ? 8.0 + 0.01 * x : 5.0; };
    tools::AdvancedHeightProcess process;
    process.master_profile = UniformProfile(0.0, kPitch, kPoints, surface);
    process.master_valid = true;
    tools::AdvancedHeightProcess::AdvanceHeightParam param;
    param.x_correction = true;
    param.z_correction = true;
    // Lies around the rising edge at X 20.
    param.edge_region = {15.0, 4.0, 10.0, 6.0};
    param.line_regions_enabled = true;
    param.line_region_count = 2;
    // Both regions lie on the level of 5, one on each side of the raised part.
    param.line_regions = {{2.0, 3.0, 15.0, 4.0}, {65.0, 3.0, 15.0, 4.0}};
    for (std::size_t j = 0; j < param.height_regions.size(); ++j) {
        // The windows step by 2 in X and the second field cycles through 0 .. 3. The sixteenth, j
        // = 15, starts at X 52, still on the raised part.
        param.height_regions[j] = {true, static_cast<std::uint32_t>(j % 4), {22.0 + 2.0 * j, 6.0, 1.5, 6.0}};
    }
    process.SetAdvancedHeightParam(param);
    scan::ProfileData profile;
    // The measured profile is derived from the master with small offsets, so the corrections do
    // not work on two equal profiles.
    tools::AdvancedHeightProcess::TransProfile(process.master_profile, profile, 0.3, 0.2, 0.01, true);
    // These two outputs live across passes, so their storage can be reused, while the result is
    // new each time.
    std::pair<bool, scan::ProfileData> difference;
    scan::ProfileData corrected;
    for (auto _ : state) {
        tools::AdvancedHeightProcess::AdvanceHeightResult result;
        benchmark::DoNotOptimize(process.Compute1(profile, result, difference, corrected));
    }
    CountPoints(state);
}
BENCHMARK(AdvancedHeightWithMasterAndSixteenWindows);

}  // namespace

BENCHMARK_MAIN();
