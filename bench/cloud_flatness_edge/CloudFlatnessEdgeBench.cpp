// A 2048 x 2048 cloud at 0.05 mm pitch (102 x 102 mm): a slightly waved
// plate with a raised step along y at x 51 and a bore of radius 20 mm about
// (51, 51). "per_point" is the time per cell of the cloud; the minimum zone
// circle reports its time per edge point. The argument of the heavy rows
// is the core count (0: all); the one-pass bound runs first on the bore.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/CloudCircleEdge.h"
#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/Tools/PointCloud/CloudFlatness.h"
#include "Quorvane/Tools/PointCloud/CloudPosition.h"
#include "Quorvane/records/LightPoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr double kZUnit = 0.001;
// 2048 * 0.05 / 2 = 51.2 mm, the position of both the step and the bore axis. The samples
// themselves end at 2047 * 0.05 = 102.35 mm.
constexpr double kMiddle = kCells * kPitch / 2.0;
constexpr std::size_t kPoints = static_cast<std::size_t>(kCells) * kCells;

using quorvane_bench::Require;

scan::ScanPointCloudMesh MakeCloud(bool bore) {
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = mesh.height_ = kCells;
    mesh.x_pitch_ = mesh.y_pitch_ = kPitch;
    mesh.z_pitch_ = kZUnit;
    mesh.x_end_ = mesh.y_end_ = (kCells - 1) * kPitch;
    mesh.z_min_ = -30000 * kZUnit;
    mesh.heights_.resize(kPoints);
    mesh.heights16_.resize(kPoints);
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t column = 0; column < kCells; ++column) {
            const double x = column * kPitch, y = row * kPitch;
            // The waves add at most 0.02 mm either way, small against the 1.5 mm step and bore
            // depth, so the edge searches with a threshold of 0.5 have one clear jump to find.
            double z = 2.0 + 0.01 * std::sin(x * 0.3) + 0.01 * std::cos(y * 0.2);
            if (bore) {
                z += std::hypot(x - kMiddle, y - kMiddle) < 20.0 ? -1.5 : 0.0;
            } else {
                // Column 1024 lies at x = 51.2, right on the middle. The extra 0.01 mm keeps it on
                // the low side whatever the rounding of column * kPitch, and column 1025 at 51.25
                // is the first raised one.
                z += x > kMiddle + 0.01 ? 1.5 : 0.0;
            }
            const std::size_t k = static_cast<std::size_t>(row) * kCells + column;
            // The same height is stored twice: here in whole steps of kZUnit, below in mm as a
            // float. A height of 2.0 becomes 2000 and the raised side stays near 3520, well inside
            // 16 bits. A change of shape or unit has to keep that range.
            mesh.heights16_[k] = static_cast<std::int16_t>(std::lround(z / kZUnit));
            mesh.heights_[k] = static_cast<float>(z);
        }
    }
    return mesh;
}

// Built on the first call and then shared, since Google Benchmark may call a benchmark function
// several times. Callers take the reference before their timed loop, so building the cloud is not
// measured.
const scan::ScanPointCloudMesh& StepCloud() {
    static const scan::ScanPointCloudMesh mesh = MakeCloud(false);
    return mesh;
}

const scan::ScanPointCloudMesh& BoreCloud() {
    static const scan::ScanPointCloudMesh mesh = MakeCloud(true);
    return mesh;
}

// The initialiser runs before main and stands above the BENCHMARK lines, because objects of one
// source file are initialised in order. It hands over the function, not the mesh.
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoreCloud);

void PerPoint(benchmark::State& state, double points) {
    // kIsRate divides the points handled by the elapsed time and kInvert turns the result over
    // into seconds per point. Ten passes over 4194304 points in 0.42 s give about 10 ns.
    state.counters["per_point"] =
        benchmark::Counter(points * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GridFlatness(benchmark::State& state) {
    // Lives until the function returns, so it spans the untimed first frame as well as the loop.
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    const auto& mesh = BoreCloud();
    tools::CloudFlatness::InputParm input;
    input.areaMode = 2;
    input.planeMode = 1;
    input.gridArea = {0.0, 0.0, -10.0, kCells * kPitch, kCells * kPitch, 20.0, 0.0};
    // 102.4 / 8 = 12.8 mm, which divides the area into 8 by 8 grid cells.
    input.cellWidth = input.cellLength = kCells * kPitch / 8.0;
    tools::CloudFlatness flatness;
    // Kept from frame to frame as the surface flatness tool keeps it; the
    // first frame, untimed, as the tool benchmarks run one before their loop.
    tools::CloudFitPlane::CloudFitPlaneResult fit;
    {
        tools::CloudFlatness::CloudFlatnessResult result;
        Require(flatness.GetFlatness(mesh, input, fit, result), "grid flatness failed");
    }
    for (auto _ : state) {
        fit.ResetKeepingStorage();
        // A new result each time, so its set-up counts in the measured time, while fit keeps its
        // storage between iterations.
        tools::CloudFlatness::CloudFlatnessResult result;
        Require(flatness.GetFlatness(mesh, input, fit, result), "grid flatness failed");
        benchmark::DoNotOptimize(result.overall);
    }
    PerPoint(state, kPoints);
}
BENCHMARK(BM_GridFlatness)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);

void BM_MedianPosition(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    const auto& mesh = BoreCloud();
    tools::CloudPosition::InputParm input;
    input.mode = tools::CloudPosition::kMedian;
    for (auto _ : state) {
        tools::CloudPosition::CloudPositionResult result;
        // Success is a non-zero return here, unlike the calls whose result goes to Require
        // directly.
        Require(tools::CloudPosition().getPosition(mesh, input, result) != 0, "median failed");
        benchmark::DoNotOptimize(result);
    }
    PerPoint(state, kPoints);
}
BENCHMARK(BM_MedianPosition)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);

void BM_EdgeLineFourRegions(benchmark::State& state) {
    const auto& mesh = StepCloud();
    tools::CloudEdge::MyStruct input;
    input.direction = 1;
    input.edge_par.step_threshold = 0.5;
    input.edge_par.direction = 3;
    input.path_spacing = kPitch;
    input.outlier_fraction = 5.0;
    for (int i = 0; i < 4; ++i) {
        // Each region is 20 mm wide and centred on the step, from x = 41.2 to 61.2. They start at
        // y = 2, 27, 52 and 77, so the last ends at 97, still on the cloud.
        input.regions.push_back({kMiddle - 10.0, 2.0 + i * 25.0, -10.0, 20.0, 20.0, 20.0, 0.0});
    }
    for (auto _ : state) {
        tools::CloudEdge edge;
        tools::StraightLine::StraightLineResult line;
        tools::CloudEdge::Points points;
        std::vector<bool> mask;
        tools::CloudEdge::Arrow arrow;
        Require(edge.getCloudEdgeLine(mesh, input, line, points, mask, arrow), "edge line failed");
        benchmark::DoNotOptimize(line);
    }
    // Divides by all cells of the cloud, though the four regions cover only about 15 percent of
    // its area.
    PerPoint(state, kPoints);
}
BENCHMARK(BM_EdgeLineFourRegions)->Unit(benchmark::kMillisecond);

tools::CloudEdge::MyStruct BoreSearch() {
    tools::CloudEdge::MyStruct input;
    input.direction = 1;
    // The square runs from 31.2 to 71.2 mm in x and y, just enclosing the bore of radius 20.
    input.regions = {{kMiddle - 20.0, kMiddle - 20.0, -10.0, 40.0, 40.0, 20.0, 0.0}};
    input.edge_par.step_threshold = 0.5;
    input.edge_par.direction = 3;
    input.path_spacing = kPitch;
    return input;
}

void BM_CircleEdge36Calipers(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    const auto& mesh = BoreCloud();
    const auto input = BoreSearch();
    for (auto _ : state) {
        tools::CloudCircleEdge circle;
        tools::CloudCircleEdge::CaliperPar par;
        par.caliper_count = 36;
        par.caliper_length = 6.0;
        par.caliper_width = 2.0;
        par.fit_type = 1;
        tools::CloudCircleEdge::Centre centre;
        tools::CloudCircleEdge::Radii radii{0.0, 0.0};
        double height = 0.0;
        std::vector<bool> mask;
        tools::CloudCircleEdge::Deviation lowest{}, highest{};
        tools::CloudEdge::Points points;
        std::vector<tools::CloudCircleEdge::Rectangle> calipers;
        circle.getCloudEdgeCircle(mesh, input, par, centre, radii, height, mask, lowest, highest, points,
                                  calipers);
        // Checked in every iteration, so a fit that settles on something else fails instead of
        // reporting a time. The margin of 0.2 mm is four cells.
        Require(std::abs(std::get<0>(radii) - 20.0) < 0.2, "circle edge missed the bore");
    }
    PerPoint(state, kPoints);
}
BENCHMARK(BM_CircleEdge36Calipers)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);

void BM_MinimumZone1000Points(benchmark::State& state) {
    tools::CloudEdge::Points points;
    for (int i = 0; i < 1000; ++i) {
        // The step is a thousandth of a full turn, so point 999 stops one step short of point 0
        // and no point is repeated.
        const double t = i * 0.0062831853;
        tools::CloudEdge::CloudEdgePoint p;
        // Seven lobes of 0.01 mm keep the radius between 19.99 and 20.01, so the zone between the
        // inner and outer circle has a real width to find.
        const double r = 20.0 + 0.01 * std::sin(7.0 * t);
        p.x = kMiddle + r * std::cos(t);
        p.y = kMiddle + r * std::sin(t);
        points.push_back(p);
    }
    const tools::CloudCircleEdge circle;
    for (auto _ : state) {
        tools::CloudCircleEdge::Centre centre;
        double inner = 0.0, outer = 0.0;
        Require(circle.MZC(points, centre, inner, outer), "minimum zone failed");
        benchmark::DoNotOptimize(inner);
    }
    PerPoint(state, static_cast<double>(points.size()));
}
BENCHMARK(BM_MinimumZone1000Points)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
