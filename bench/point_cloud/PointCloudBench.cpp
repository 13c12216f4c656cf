// Scanner rows into a grid buffer at 2048 and 4096 columns, part detection
// off and on (a row of bars, so every row has runs to connect); region
// resampling of a 2048 x 2048 mesh at 0 and 30 degrees with 1 .. N row blocks.

#include "Quorvane/scan/PointCloudScanNew.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/TaskFlowManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using namespace Quorvane;
using namespace Quorvane::scan;

constexpr std::int32_t kRows = 1024;

void ScannerRows(benchmark::State& state) {
    const auto columns = static_cast<std::int32_t>(state.range(0));
    const bool detection = state.range(1) != 0;
    auto cloud = std::make_shared<ScanProPointCloud>();
    cloud->InitialSet16Type(0.0, columns, 0.0, kRows, 0.0, 60.0, 0.1, 0.1, false, 0, 0, 0, 0, 0, 0);
    PointCloudScanNew scanner;
    PointCloudScanNew::PartDetectParam param;
    param.enabled = detection;
    param.heightThreshold = 1.0;
    param.gapWidth = 0.5;
    param.gapLength = 0.5;
    scanner.SetDetectParam(param);
    PointCloudScanNew::Row row{true, ProfileData{}};
    row.second.uniform_sampling = true;
    row.second.resolution_z = 0.001;
    row.second.profile_data_z.resize(static_cast<std::size_t>(columns));
    for (std::int32_t c = 0; c < columns; ++c) {
        // 5000 at a resolution of 0.001 is a height of 5, above the threshold of 1, while the
        // columns between the bars are at 0. A row of 2048 columns holds 16 bars and one of 4096
        // holds 32.
        row.second.profile_data_z[c] = (c / 64) % 2 == 0 ? 5000 : 0;  // bars 64 columns wide
    }
    std::vector<std::int32_t> finished;
    // Starting at kRows makes the first iteration set the cloud. After every 1024 rows the scan
    // starts again on the same cloud, with the clock stopped and the finished list emptied.
    std::int32_t r = kRows;
    for (auto _ : state) {
        if (r == kRows) {
            state.PauseTiming();
            scanner.SetCurrentPointCloud(cloud);
            finished.clear();
            r = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(scanner.GenScanPointCloudNoEncode(row, r, r * 0.1, finished));
        ++r;
    }
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * columns,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScannerRows)->ArgsProduct({{2048, 4096}, {0, 1}})->ArgNames({"columns", "detection"});

// Built once, on the first call, and shared by all runs as a constant. The heights form a slanted
// plane, 0.01 per column and 0.02 per row: cell 4099 is row 2, column 3, so 0.03 + 0.04 = 0.07.
const ScanPointCloudMesh& BigMesh() {
    static const ScanPointCloudMesh mesh = [] {
        ScanPointCloudMesh m;
        m.width_ = m.height_ = 2048;
        m.x_pitch_ = m.y_pitch_ = 0.05;
        m.x_end_ = m.y_end_ = 2048 * 0.05;
        m.heights_.resize(m.CellCount());
        for (std::size_t i = 0; i < m.heights_.size(); ++i) {
            m.heights_[i] = static_cast<float>(0.01 * static_cast<double>(i % 2048) +
                                               0.02 * static_cast<double>(i / 2048));
        }
        return m;
    }();
    return mesh;
}

void RegionResample(benchmark::State& state) {
    const double angle = static_cast<double>(state.range(0));
    const auto threads = static_cast<std::size_t>(state.range(1));
    RegionInform region;
    // The largest turned square that stays inside the mesh.
    region.SetRegionInform(RegionInform::Rectangle{15.0, 15.0, -1e6, 72.0, 72.0, 2e6, angle});
    // Lives outside the loop because the counter below reads the number of cells from it.
    ScanPointCloudMesh out;
    for (auto _ : state) {
        BigMesh().SetRegion(region, out, threads);
        benchmark::DoNotOptimize(out.heights_.data());
    }
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * out.CellCount(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs the powers of two below the machine's thread count and then the count itself: 6 threads
// give 1, 2, 4 and 6 for each angle. The strict comparison keeps a count such as 8 from being
// added twice. An unknown count, reported as 0, becomes 1. Real time is used because the work of
// other threads does not show in the main thread's CPU time.
void ThreadCounts(benchmark::internal::Benchmark* b) {
    const auto most = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (const std::int64_t angle : {0, 30}) {
        for (std::int64_t threads = 1; threads < most; threads *= 2) {
            b->Args({angle, threads});
        }
        b->Args({angle, most});
    }
    b->ArgNames({"angle", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(RegionResample)->Apply(ThreadCounts);

}  // namespace

int main(int argc, char** argv) {
    // A main of its own, so that the task flow manager is up before the first benchmark runs and
    // is shut down after the last.
    TaskFlowManager::StartUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TaskFlowManager::ShutDown();
    return 0;
}
