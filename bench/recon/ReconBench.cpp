// Buffer -> ProfileData on the processor-rebuild road: parse one camera
// record of one row per column, convert through the affine grid, sample onto
// the uniform grid and encode the codes, as the parse thread and the
// reconstruction thread do per frame, by the per-point road and the direct
// road side by side, and the direct road once more in the portable build
// of its vector loops (and of the row parse), the one a processor without
// 256-bit vectors runs; full-width frames also placed by column and on a
// head tilted out of its plane. And the static calibration time.

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/CameraUtilityImpl.h"
#include "Quorvane/recon/DirectLineSampler.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Quorvane;

constexpr const char* kSerial = "Q2205-tx48-arm_rebuild-BENCH";

// One record of the processor rebuild: row x 64 per column, 0xFFFF where
// the column sees no line.
RawLineBuffer RowRecord(const std::vector<scan::ImgLightPoint>& points, int columns) {
    std::vector<std::uint64_t> words(static_cast<std::size_t>(columns), 0xFFFF);
    for (const scan::ImgLightPoint& p : points) {
        words[static_cast<std::size_t>(p.x)] = static_cast<std::uint64_t>(std::lround(p.y * 64.0f));
    }
    std::vector<char> bytes;
    testing::AppendRecord(bytes, 1, 1, 0, words, 2);
    return RawLineBuffer{1, 0, std::move(bytes)};
}

// The head of the benchmarks: its image size and measuring area.
struct HeadLayout {
    std::uint32_t columns;
    double x_min, x_max, z_min, z_max;
};

// The default head, whose line covers part of a wide image.
HeadLayout DefaultHead(std::uint32_t columns) {
    return {columns, -40.0, 40.0, -10.0, 90.0};
}
// A head as wide as its area: the line crosses every column.
HeadLayout FullWidthHead(std::uint32_t columns) {
    return {columns, -120.0, 120.0, -10.0, 20.0};
}

geometry::SensorGeometry HeadGeometry(const HeadLayout& head) {
    geometry::SensorGeometry::Layout layout;
    layout.image_width = head.columns;
    layout.image_height = 1544;
    layout.usable_height = 998;
    layout.area = {head.x_min, head.x_max, head.z_min, head.z_max};
    return *geometry::SensorGeometry::FromLayout(layout);
}

// The modules and the started reconstruction manager for one head.
class Road {
public:
    explicit Road(const HeadLayout& head)
        : geometry_(HeadGeometry(head)), modules_(kSerial), folder_(geometry_.ExparamText()) {
        scan::ReConstructionLightLineManager::StartUp(head.columns, 1544, 1);
        manager().current_image_width_ = head.columns;
    }
    ~Road() { scan::ReConstructionLightLineManager::ShutDown(); }
    scan::ReConstructionLightLineManager& manager() {
        return scan::ReConstructionLightLineManager::Instance();
    }
    const geometry::SensorGeometry& geometry() const { return geometry_; }

private:
    geometry::SensorGeometry geometry_;
    testing::CameraModules modules_;
    testing::ExparamFolder folder_;
};

// The per-point road with its encoding, as the reconstruction thread ran it
// before, the direct road it runs now, or the direct road in the portable
// build of its loops.
enum class Way { PerPoint, Direct, Portable };

// The portable builds for the life of one benchmark.
class PortableBuilds {
public:
    explicit PortableBuilds(bool portable)
        : road_(scan::DirectLineSampler::UsePortableRoad(portable)),
          parse_(CameraUtilityImpl::UseNarrowRowBlocks(portable)) {}
    ~PortableBuilds() {
        scan::DirectLineSampler::UsePortableRoad(road_);
        CameraUtilityImpl::UseNarrowRowBlocks(parse_);
    }
    PortableBuilds(const PortableBuilds&) = delete;
    PortableBuilds& operator=(const PortableBuilds&) = delete;

private:
    bool road_, parse_;
};

template <Way way>
void Reconstruct(scan::ReConstructionLightLineManager& manager, const scan::ImgLightPointList& points,
                 const std::shared_ptr<scan::ProfileData>& profile) {
    if constexpr (way == Way::PerPoint) {
        if (manager.VekViaPointList(points, profile) != 0) {
            profile->EncodeData16();
        }
    } else {
        manager.Vek(points, profile);
    }
}

void Report(benchmark::State& state, std::uint32_t columns, std::size_t points) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["columns"] = columns;
    state.counters["points"] = static_cast<double>(points);
    state.counters["ns_per_column"] =
        benchmark::Counter(frames * columns, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_point"] = benchmark::Counter(
        frames * static_cast<double>(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["profiles_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Camera buffer to a profile with its codes: parse one processor-rebuild
// record, then reconstruct, as the parse and reconstruction threads do per
// frame. Arguments: columns, continuity strategy; `sampleMethod` 1 samples
// onto the uniform grid, 0 places each point at its image column; `tilted`
// aligns the head tilted out of its plane by one degree.
template <Way way>
void BufferToProfile(benchmark::State& state, const HeadLayout& head, std::int32_t sampleMethod = 1,
                     bool tilted = false) {
    const PortableBuilds builds(way == Way::Portable);
    Road road(head);
    const auto strategy = static_cast<std::int32_t>(state.range(1));
    road.manager().SetAdvanceMaterialSetting(1, 10, 128, strategy);
    road.manager().SetSampleMethod(sampleMethod);
    if (tilted && !road.manager().SetAlignmentParms({0.0, 0.0, 0.0, 1.0, 0.0, 0.0})) {
        state.SkipWithError("the tilted alignment was refused");
        return;
    }
    const auto line = testing::LinePoints(
        road.geometry(), [](double x) { return 5.0 + 0.04 * x; }, static_cast<int>(head.columns));
    const RawLineBuffer record = RowRecord(line, static_cast<int>(head.columns));
    const std::vector<char>& bytes = std::get<2>(record);
    scan::ImgLinePointPacket packet;
    auto profile = std::make_shared<scan::ProfileData>();
    for (auto _ : state) {
        std::uint32_t position = 0;
        CameraUtility::ParseProfileBuffer(position, bytes, packet);
        Reconstruct<way>(road.manager(), std::get<3>(packet), profile);
        benchmark::DoNotOptimize(profile->profile_data_z.data());
    }
    Report(state, head.columns, std::get<3>(packet).size());
    state.counters["grid"] = static_cast<double>(profile->profile_data_z32.size());
}

template <Way way>
void BM_FullWidthLine(benchmark::State& state) {
    BufferToProfile<way>(state, FullWidthHead(static_cast<std::uint32_t>(state.range(0))));
}

// The full-width frame placed by image column instead of sampled.
template <Way way>
void BM_FullWidthByColumn(benchmark::State& state) {
    BufferToProfile<way>(state, FullWidthHead(static_cast<std::uint32_t>(state.range(0))), 0);
}

// The full-width frame of a head aligned tilted out of its plane.
template <Way way>
void BM_FullWidthTilted(benchmark::State& state) {
    BufferToProfile<way>(state, FullWidthHead(static_cast<std::uint32_t>(state.range(0))), 1, true);
}

template <Way way>
void BM_DefaultHeadLine(benchmark::State& state) {
    BufferToProfile<way>(state, DefaultHead(static_cast<std::uint32_t>(state.range(0))));
}

// A noisy frame of camera line points with two or three candidates in most
// columns, gaps and row jumps, from the point list (no buffer of this kind
// passes the processor-rebuild parser); `seed` draws its noise.
std::vector<scan::ImgLightPoint> NoisyPoints(const geometry::SensorGeometry& geometry, int columns,
                                             std::uint32_t seed) {
    const auto line = testing::LinePoints(geometry, [](double x) { return 5.0 + 0.04 * x; }, columns);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<scan::ImgLightPoint> points;
    for (scan::ImgLightPoint point : line) {
        const float draw = unit(random);
        if (draw < 0.05f) {
            continue;
        }
        point.y += (unit(random) - 0.5f) * 0.5f;
        points.push_back(point);
        for (int extra = draw < 0.6f ? 1 : 2; extra > 0; --extra) {
            scan::ImgLightPoint ghost = point;
            ghost.y += (unit(random) - 0.5f) * 60.0f;
            ghost.brightness = static_cast<std::uint8_t>(unit(random) * 200.0f);
            points.push_back(ghost);
        }
    }
    return points;
}

// Noisy frames, `frames` of them drawn apart and reconstructed in turn: one
// frame repeated lets the processor learn the choice's branches, which a
// camera's frames, each with its own noise, do not allow. Arguments:
// columns, strategy.
template <Way way>
void NoisyFrames(benchmark::State& state, std::uint32_t frames) {
    const HeadLayout head = FullWidthHead(static_cast<std::uint32_t>(state.range(0)));
    const PortableBuilds builds(way == Way::Portable);
    Road road(head);
    road.manager().SetAdvanceMaterialSetting(1, 10, 128, static_cast<std::int32_t>(state.range(1)));
    std::vector<scan::ImgLightPointList> lists;
    std::size_t points = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        lists.emplace_back(NoisyPoints(road.geometry(), static_cast<int>(head.columns), 7 + i));
        points += lists.back().size();
    }
    auto profile = std::make_shared<scan::ProfileData>();
    std::size_t next = 0;
    for (auto _ : state) {
        Reconstruct<way>(road.manager(), lists[next], profile);
        benchmark::DoNotOptimize(profile->profile_data_z.data());
        next = next + 1 == lists.size() ? 0 : next + 1;
    }
    Report(state, head.columns, points / frames);
}

template <Way way>
void BM_NoisyCandidates(benchmark::State& state) {
    NoisyFrames<way>(state, 1);
}

template <Way way>
void BM_NoisyFramesInTurn(benchmark::State& state) {
    NoisyFrames<way>(state, 16);
}

void LineArguments(benchmark::internal::Benchmark* b, std::vector<std::int64_t> columns) {
    b->ArgNames({"columns", "strategy"})->Unit(benchmark::kMicrosecond);
    for (const std::int64_t strategy : {1, 3, 8}) {
        for (const std::int64_t c : columns) {
            b->Args({c, strategy});
        }
    }
}

BENCHMARK_TEMPLATE(BM_FullWidthLine, Way::PerPoint)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthLine, Way::Direct)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthLine, Way::Portable)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthByColumn, Way::PerPoint)->Apply([](auto* b) {
    LineArguments(b, {2048, 4096});
});
BENCHMARK_TEMPLATE(BM_FullWidthByColumn, Way::Direct)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthByColumn, Way::Portable)->Apply([](auto* b) {
    LineArguments(b, {2048, 4096});
});
BENCHMARK_TEMPLATE(BM_FullWidthTilted, Way::PerPoint)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthTilted, Way::Direct)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_FullWidthTilted, Way::Portable)->Apply([](auto* b) { LineArguments(b, {2048, 4096}); });
BENCHMARK_TEMPLATE(BM_DefaultHeadLine, Way::PerPoint)
    ->Args({2064, 1})
    ->Args({4096, 1})
    ->ArgNames({"columns", "strategy"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DefaultHeadLine, Way::Direct)
    ->Args({2064, 1})
    ->Args({4096, 1})
    ->ArgNames({"columns", "strategy"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DefaultHeadLine, Way::Portable)
    ->Args({2064, 1})
    ->Args({4096, 1})
    ->ArgNames({"columns", "strategy"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_NoisyCandidates, Way::PerPoint)->Apply([](auto* b) { LineArguments(b, {4096}); });
BENCHMARK_TEMPLATE(BM_NoisyCandidates, Way::Direct)->Apply([](auto* b) { LineArguments(b, {4096}); });
BENCHMARK_TEMPLATE(BM_NoisyCandidates, Way::Portable)->Apply([](auto* b) { LineArguments(b, {4096}); });
BENCHMARK_TEMPLATE(BM_NoisyFramesInTurn, Way::PerPoint)->Apply([](auto* b) { LineArguments(b, {4096}); });
BENCHMARK_TEMPLATE(BM_NoisyFramesInTurn, Way::Direct)->Apply([](auto* b) { LineArguments(b, {4096}); });
BENCHMARK_TEMPLATE(BM_NoisyFramesInTurn, Way::Portable)->Apply([](auto* b) { LineArguments(b, {4096}); });

// Every alignment change rebuilds the per-pixel map and the affine grid.
void BM_StaticCalibration(benchmark::State& state) {
    Road road(DefaultHead(2064));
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
