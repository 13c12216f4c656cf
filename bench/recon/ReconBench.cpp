// Buffer -> ProfileData on the processor-rebuild road: parse one camera
// record of one row per column, convert through the affine grid, sample onto
// the uniform grid and encode the codes, as the parse thread and the
// reconstruction thread do per frame. And the static calibration time.

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Quorvane;

constexpr const char* kSerial = "Q2205-tx48-arm_rebuild-BENCH";

geometry::SensorGeometry HeadGeometry(std::uint32_t columns, std::uint32_t rows) {
    geometry::SensorGeometry::Layout layout;
    layout.image_width = columns;
    layout.image_height = rows;
    layout.usable_height = 998;
    return *geometry::SensorGeometry::FromLayout(layout);
}

// One record of the processor rebuild: row x 64 per column, a sloped surface.
RawLineBuffer RowRecord(const geometry::SensorGeometry& geometry, int columns) {
    const auto points = testing::LinePoints(
        geometry, [](double x) { return 20.0 + 0.2 * x; }, columns);
    std::vector<std::uint64_t> words(static_cast<std::size_t>(columns), 0xFFFF);
    for (const scan::ImgLightPoint& p : points) {
        words[static_cast<std::size_t>(p.x)] = static_cast<std::uint64_t>(std::lround(p.y * 64.0f));
    }
    std::vector<char> bytes;
    testing::AppendRecord(bytes, 1, 1, 0, words, 2);
    return RawLineBuffer{1, 0, std::move(bytes)};
}

// The modules and the started reconstruction manager for one head size.
class Road {
public:
    Road(std::uint32_t columns, std::uint32_t rows)
        : geometry_(HeadGeometry(columns, rows)), modules_(kSerial), folder_(geometry_.ExparamText()) {
        scan::ReConstructionLightLineManager::StartUp(columns, rows, 1);
        manager().current_image_width_ = columns;
        record_ = RowRecord(geometry_, static_cast<int>(columns));
    }
    ~Road() { scan::ReConstructionLightLineManager::ShutDown(); }
    scan::ReConstructionLightLineManager& manager() { return scan::ReConstructionLightLineManager::Instance(); }
    const RawLineBuffer& record() const { return record_; }

private:
    geometry::SensorGeometry geometry_;
    testing::CameraModules modules_;
    testing::ExparamFolder folder_;
    RawLineBuffer record_;
};

void BM_BufferToProfileCpuRebuild(benchmark::State& state) {
    const auto columns = static_cast<std::uint32_t>(state.range(0));
    Road road(columns, 1544);
    const std::vector<char>& bytes = std::get<2>(road.record());
    scan::ImgLinePointPacket packet;
    auto profile = std::make_shared<scan::ProfileData>();
    std::size_t valid = 0;
    for (auto _ : state) {
        std::uint32_t position = 0;
        std::get<3>(packet).clear();
        CameraUtility::ParseProfileBuffer(position, bytes, packet);
        road.manager().Vek(std::get<3>(packet), profile);
        profile->EncodeData16();
        benchmark::DoNotOptimize(profile->profile_data_z.data());
        valid = std::get<3>(packet).size();
    }
    state.counters["columns"] = columns;
    state.counters["points"] = static_cast<double>(valid);
    state.counters["per_column"] = benchmark::Counter(static_cast<double>(state.iterations()) * columns,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["profiles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BufferToProfileCpuRebuild)->Arg(2064)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Every alignment change rebuilds the per-pixel map and the affine grid.
void BM_StaticCalibration(benchmark::State& state) {
    Road road(2064, 1544);
    double angle = 0.0;
    for (auto _ : state) {
        angle = angle == 0.0 ? 1.0 : 0.0;
        road.manager().SetAlignmentParms({0.5, 0.0, -1.0, 0.0, angle, 0.0});
    }
    state.counters["pixels"] = 2064.0 * 1544.0;
}
BENCHMARK(BM_StaticCalibration)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
