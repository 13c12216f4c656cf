// 2048 x 2048 clouds at 0.05 mm pitch with 5 % empty cells: the order-8
// curvature fit at sample steps 1 and 4, erosion, dilation and the mean
// filter at kernels 5 and 255 (the cost per point should not grow with the
// kernel), the cylinder's local planes, the cone fit and the sphere fit.
// "per_point" is the time per cell of the cloud. The last argument is the
// core count (0: all); the one-pass bound runs first on the waved cloud.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/CloudCurvature.h"
#include "Quorvane/Tools/PointCloud/CloudFilterTool.h"
#include "Quorvane/Tools/PointCloud/FitCone.h"
#include "Quorvane/Tools/PointCloud/FitCylinder.h"
#include "Quorvane/Tools/PointCloud/SphereFit.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr std::size_t kPoints = static_cast<std::size_t>(kCells) * kCells;

using quorvane_bench::Require;

// The surface z(x, y) over the grid with 5 % of its cells empty.
scan::ScanPointCloudMesh Holed(double (*surface)(double, double)) {
    std::mt19937 random(63);
    std::bernoulli_distribution hole(0.05);
    return tools::testing::SurfaceGrid(kCells, kCells, kPitch, kPitch, -51.2, -51.2, [&](double x, double y) {
        return hole(random) ? std::nan("") : surface(x, y);
    });
}

double Waved(double x, double y) {
    return 2.0 + 0.3 * std::sin(x * 0.2) + 0.2 * std::cos(y * 0.26) + 0.001 * x * y;
}
double Cylinder(double x, double) {
    return std::sqrt(std::fmax(0.0, 3600.0 - x * x));
}
double Cone(double x, double y) {
    return 100.0 - std::hypot(x, y) * std::sqrt(3.0);
}
double Sphere(double x, double y) {
    return std::sqrt(std::fmax(0.0, 10000.0 - x * x - y * y));
}

const scan::ScanPointCloudMesh& WavedCloud() {
    static const auto cloud = Holed(Waved);
    return cloud;
}

void PerPoint(benchmark::State& state) {
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(WavedCloud);

// range(0): the sample step.
void BM_CurvatureOrder8(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(1));
    lanes.Label();
    tools::CloudCurvature fit;
    fit.order = 8;
    fit.useRegions = true;
    fit.sampleStep = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Require(fit.excute(WavedCloud()), "the curvature fit failed");
        fit.compute_z_fit_and_z_diff(WavedCloud(), fit.coefficients);
        benchmark::DoNotOptimize(fit.residualCloud);
    }
    PerPoint(state);
}

// range(0): the kernel; range(1): 0 erosion, 1 dilation, 2 mean.
void BM_WindowFilter(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(2));
    const auto k = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        scan::ScanPointCloudMesh grid = WavedCloud();
        state.ResumeTiming();
        switch (state.range(1)) {
            case 0:
                tools::CloudFilterTool::ErodeFilter(grid, 2, k);
                lanes.Label("erode cross");
                break;
            case 1:
                tools::CloudFilterTool::DilateFilter(grid, 2, k);
                lanes.Label("dilate cross");
                break;
            default:
                tools::CloudFilterTool::MeanFilter(grid, k);
                lanes.Label("mean square");
                break;
        }
        benchmark::DoNotOptimize(grid.heights_.data());
    }
    PerPoint(state);
}

void BM_CylinderPlanes(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    static const auto cloud = Holed(Cylinder);
    for (auto _ : state) {
        cv::Mat rotation = cv::Mat::zeros(3, 3, CV_64F);
        Require(tools::FitCylinder::fitPlanes(cloud, {false, {}}, {4, 4, 5}, rotation) != 0,
                "no cylinder axis");
        benchmark::DoNotOptimize(rotation.data);
    }
    PerPoint(state);
}

void BM_Cone(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    static const auto cloud = Holed(Cone);
    for (auto _ : state) {
        tools::FitCone::Apex apex;
        double angle = 0.0;
        Require(tools::FitCone::fitCone(cloud, {false, {}}, apex, angle), "no cone");
        benchmark::DoNotOptimize(angle);
    }
    PerPoint(state);
}

void BM_Sphere(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    static const auto cloud = Holed(Sphere);
    for (auto _ : state) {
        tools::SphereFit::SphereFitResult result;
        tools::SphereFit::getSphere(cloud, {}, result);
        Require(result.radius > 0.0, "no sphere");
        benchmark::DoNotOptimize(result.radius);
    }
    PerPoint(state);
}

BENCHMARK(BM_CurvatureOrder8)->ArgsProduct({{1, 4}, {1, 4, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFilter)->ArgsProduct({{5, 255}, {0, 1, 2}, {1, 4, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CylinderPlanes)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cone)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sphere)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
