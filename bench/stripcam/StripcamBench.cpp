// Runs on the simulated head: nothing here reaches hardware.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/series/SeriesModelTable.h"
#include "stripcam/QuorvaneApi.h"
#include "stripcam/Runnable/ImageLaneLayout.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/Simulation/SimulatedHead.h"

namespace {

using QuorvaneSDK::Simulation::SimScene;
using QuorvaneSDK::Simulation::SimulatedHead;

constexpr uint32_t kColumns = 2048;
constexpr uint32_t kRows = 1536;
constexpr uint32_t kSensorWidth = 2064;
constexpr uint32_t kSensorHeight = 1544;

std::atomic<uint64_t> g_profiles{0};

void OnStrip(unsigned int count, unsigned int, void*) {
    g_profiles.fetch_add(count, std::memory_order_relaxed);
}

// Starts the default simulated head once, strip mode, the fastest timer trigger.
bool StartHead() {
    static const bool started = [] {
        setenv("STRIPCAM_PLATFORM", "sim", 1);
        unsetenv("STRIPCAM_SCENE");
        const std::string model(Quorvane::series::kDefaultSimulatedModel);
        GetLibVersion(model.c_str());
        if (RegisterHardwareInit() != 0) {
            return false;
        }
        RegisterEventHandler(STRIPCAM_EVENT_STRIP_BUFFER, reinterpret_cast<void*>(&OnStrip));
        return OpenLaser() == 0 && SetExposureTime(1, 300) == 0 && SetCollectMode(0) == 0 &&
               SetTriMode(0) == 0 && SetTriSpacing(2) == 0;
    }();
    return started;
}

// Profiles per second from the simulated FPGA through the strip stream to the callback.
void StripThroughput(benchmark::State& state, const SimScene& scene) {
    if (!StartHead()) {
        state.SkipWithError("the simulated head did not start");
        return;
    }
    SimulatedHead::Instance().SetScene(scene);
    SetGlobalControl(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t first = g_profiles.load();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    state.counters["profiles_per_second"] =
        benchmark::Counter(static_cast<double>(g_profiles.load() - first), benchmark::Counter::kIsRate);
    state.counters["columns"] = kColumns;
    SetGlobalControl(0);
}

void BM_StripThroughputDefaultScene(benchmark::State& state) {
    StripThroughput(state, SimScene::Default());
}
BENCHMARK(BM_StripThroughputDefaultScene)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// An empty belt without occlusion: what the stream sustains when rendering costs little.
void BM_StripThroughputEmptyBelt(benchmark::State& state) {
    SimScene scene = SimScene::Default();
    scene.parts.clear();
    scene.occlusion = false;
    StripThroughput(state, scene);
}
BENCHMARK(BM_StripThroughputEmptyBelt)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The strip stream's own work per buffer: walking the record headers.
void BM_StripRecordWalk(benchmark::State& state) {
    constexpr size_t kBufferBytes = 1024 * 640;
    const uint32_t record = QuorvaneSDK::kProfileRecordHeaderBytes + 2 * kColumns;
    const uint32_t count = (kBufferBytes - 8) / record;
    std::vector<uint8_t> buffer(kBufferBytes, 0);
    for (uint32_t i = 0; i < count; ++i) {
        QuorvaneSDK::WriteProfileRecordHeader(buffer.data() + i * record, {i, i * 50u, 0, kColumns});
    }
    uint64_t walked = 0;
    for (auto _ : state) {
        const auto walk =
            QuorvaneSDK::WalkProfileRecords(buffer.data(), kBufferBytes - 8, count, 2,
                                            [&](uint32_t, const QuorvaneSDK::ProfileRecordHeader& header) {
                                                benchmark::DoNotOptimize(header);
                                            });
        walked += walk.records;
    }
    state.counters["profiles_per_second"] =
        benchmark::Counter(static_cast<double>(walked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StripRecordWalk);

// A 2048 x 1536 image in the lane layout of a 2064 x 1544 sensor.
struct LaneFrame {
    QuorvaneSDK::ImageLaneLayout layout{kSensorWidth, kSensorHeight, kColumns, kRows};
    std::vector<uint8_t> buffer =
        std::vector<uint8_t>(static_cast<size_t>(kSensorWidth) * (kSensorHeight + 1));
    std::vector<uint8_t> scratch;
};

void BM_ImageLaneReorder(benchmark::State& state) {
    LaneFrame frame;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuorvaneSDK::ReorderImageLanes(frame.buffer.data(), frame.buffer.size(),
                                                                frame.layout, frame.scratch));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations()) *
        static_cast<int64_t>(frame.layout.PixelBytes() + QuorvaneSDK::kImageTrailerBytes));
}
BENCHMARK(BM_ImageLaneReorder);

// The same bytes copied once, in one piece.
void BM_ImageMemcpy(benchmark::State& state) {
    LaneFrame frame;
    std::vector<uint8_t> target(frame.layout.PixelBytes() + QuorvaneSDK::kImageTrailerBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), frame.buffer.data(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(target.size()));
}
BENCHMARK(BM_ImageMemcpy);

}  // namespace

BENCHMARK_MAIN();
