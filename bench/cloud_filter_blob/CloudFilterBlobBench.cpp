// A 2048 x 2048 cloud at 0.05 mm pitch with 5 % empty cells: the mesh
// filter's steps at windows of 3, 15 and 63 cells (the gap fill's and the
// mean's cost per point should not grow with the window, the median's only
// slowly: its sorted runs move in vector chunks of 16 cells), the
// least-squares plane fit with its 5-95 % band, and one run of the blob tool
// over about 50 blobs. "per_point" is the time per cell of the cloud; the
// last argument of the filter and fit rows is the core count (0: all), and
// the one-pass bound runs first on the same cloud.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/CloudFitPlane.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/CloudFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr double kZUnit = 0.001;
constexpr std::size_t kPoints = static_cast<std::size_t>(kCells) * kCells;

using quorvane_bench::Require;

// A waved surface with about 50 raised blocks and 5 % empty cells, in both
// height forms.
std::shared_ptr<scan::ScanPointCloudMesh> HoledCloud() {
    auto mesh = tools::testing::MakeFlatMesh(kCells, kCells, kPitch, kPitch, 0.0, 0.0, 0.0F);
    mesh->z_pitch_ = kZUnit;
    std::mt19937 random(15);
    std::bernoulli_distribution hole(0.05);
    mesh->heights16_.assign(kPoints, scan::SInvalidValue16);
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t column = 0; column < kCells; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * kCells + column;
            double z = 2.0 + 0.3 * std::sin(column * 0.01) + 0.2 * std::cos(row * 0.013);
            // 7 x 7 blocks of 60 x 60 cells, 3 mm high.
            if ((row / 150) % 2 == 1 && (column / 150) % 2 == 1 && row < 7 * 300 && column < 7 * 300 &&
                row % 150 < 60 && column % 150 < 60) {
                z += 3.0;
            }
            if (hole(random)) {
                mesh->heights_[k] = static_cast<float>(scan::InvalidValue);
                continue;
            }
            mesh->heights16_[k] = static_cast<std::int16_t>(std::lround(z / kZUnit));
            mesh->heights_[k] = static_cast<float>(z);
        }
    }
    return mesh;
}

const scan::ScanPointCloudMesh& Cloud() {
    static const auto cloud = HoledCloud();
    return *cloud;
}

[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(Cloud);

void PerPoint(benchmark::State& state) {
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One step at a window of state.range(0) cells; range(1): 0 median, 1 mean, 2 gap fill.
void BM_Filter(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(2));
    const double size = static_cast<double>(state.range(0)) * kPitch;
    scan::CloudFilter::FilterMethod method;
    switch (state.range(1)) {
        case 0:
            method.median_x_on = method.median_y_on = true;
            method.median_x_size = method.median_y_size = size;
            lanes.Label("median cross");
            break;
        case 1:
            method.mean_x_on = method.mean_y_on = true;
            method.mean_x_size = method.mean_y_size = size;
            lanes.Label("mean cross");
            break;
        default:
            method.gap_x_on = method.gap_y_on = true;
            method.gap_x_size = method.gap_y_size = size;
            lanes.Label("gap fill");
            break;
    }
    scan::CloudFilter filter;
    filter.SetFilterMethod(method, kPitch, kPitch);
    const scan::ScanPointCloudMesh& in = Cloud();
    scan::ScanPointCloudMesh out = in;
    for (auto _ : state) {
        filter.Filter(in, out);
        benchmark::DoNotOptimize(out.heights16_.data());
    }
    PerPoint(state);
}

void BM_PlaneFitWithBand(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    tools::CloudFitPlane fit;
    fit.SetFilter(0, 95.0, 5.0);
    // Kept from frame to frame as a tool keeps it; the first frame, untimed,
    // as the tool benchmarks run one before their loop.
    tools::CloudFitPlane::CloudFitPlaneResult result;
    Require(fit.getPlane(Cloud(), result), "plane fitted");
    for (auto _ : state) {
        result.ResetKeepingStorage();
        Require(fit.getPlane(Cloud(), result), "plane fitted");
        benchmark::DoNotOptimize(result.normalZ);
    }
    PerPoint(state);
}

void BM_BlobTool(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = std::make_shared<tools::SurfaceBlob>("E931E626-83BB-4AC9-952F-E17875A382B5",
                                                     utility::UUID::GenerateUUID());
    tool->InitTool();
    auto& threshold = dynamic_cast<parameter::DoubleValueParameter&>(
        *tool->GetInputParameters().at(tools::SurfaceBlob::ThresholdInput));
    std::get<1>(std::get<0>(threshold.Value())) = 4.0;
    tool->CacheParamers();
    tool->UpdateParams();
    tool->CacheParamers();
    job.AppendTool(tool);
    auto cloud = std::make_shared<scan::ScanPointCloudMesh>(Cloud());
    const tools::Tool::MeshGroup top(true, {cloud});
    Require(tool->Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    const auto& count = dynamic_cast<parameter::DoubleValueParameter&>(
        *tools::ParameterUtility::GetOutputValueParameter(tool->GetOutputParameters().at(0)));
    Require(std::get<1>(std::get<0>(count.Value())) > 40.0, "about 50 blobs");
    for (auto _ : state) {
        tool->PreVek();
        benchmark::DoNotOptimize(tool->Vek(top, tools::Tool::MeshGroup()));
        tool->PostVek();
    }
    PerPoint(state);
    state.SetLabel(std::to_string(static_cast<int>(std::get<1>(std::get<0>(count.Value())))) + " blobs");
}

BENCHMARK(BM_Filter)->ArgsProduct({{3, 15, 63}, {0, 1, 2}, {1, 4, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneFitWithBand)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobTool)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
