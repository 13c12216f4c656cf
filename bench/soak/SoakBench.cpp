// Soak of the frame road: the simulated head triggered as fast as it goes
// (a spacing of 1 us, which the head stretches to what it can),
// its frames reconstructed and run through the capture loop, each on a
// thread of its own as the workers run them, for a fixed time. Reports how
// many frames came in, how many were measured and how many each stage
// dropped. The time (seconds) and the trigger spacing (microseconds) can be
// set with QUORVANE_SOAK_SECONDS and QUORVANE_SOAK_TRIGGER_US.

#include "Quorvane/modules/CoreHeadRigTestSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace Quorvane;

double SoakSetting(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && value > 0.0 && value < 1e7 ? value : fallback;
}

// Only the built-in parts, on a fast belt.
constexpr const char* kSoakScene = R"({"speed_mm_per_s": 1000, "parts": [
    {"type": "plate", "x": -35, "width": 30, "y": 40, "length": 80, "height": 10},
    {"type": "step", "x": -30, "width": 60, "y": 160, "length": 60, "height": 5, "step_height": 20, "step_at": 30},
    {"type": "groove", "x": -30, "width": 60, "y": 260, "length": 60, "height": 15, "groove_width": 10,
     "depth": 8},
    {"type": "hole", "x": -25, "width": 50, "y": 360, "length": 50, "height": 12, "diameter": 20},
    {"type": "cylinder", "x": -15, "width": 30, "y": 450, "length": 80, "reflectance": 0.6}]})";

void BM_SoakSimulatedHead(benchmark::State& state) {
    const double seconds = SoakSetting("QUORVANE_SOAK_SECONDS", 20.0);
    Quorvane::testing::CoreHeadRig::Options options;
    options.scene_json = kSoakScene;
    options.trigger_space_us = static_cast<std::int32_t>(SoakSetting("QUORVANE_SOAK_TRIGGER_US", 1.0));
    options.exposure_us = 20;
    options.sdk_server = false;
    Quorvane::testing::CoreHeadRig rig(options);
    CoreModule& core = rig.Core();
    ReConstructionLightLineModule& recon = rig.Recon();

    for (auto _ : state) {
        std::atomic<bool> running{true};
        rig.Start();
        const auto started = std::chrono::steady_clock::now();
        // Each module on its own thread at its frame rate, as its worker runs it
        // (there is no hub here to hand visitors on, so only the frame work runs).
        const auto paced = [&running](PersistentRunModule& module) {
            while (running) {
                const auto begin = std::chrono::steady_clock::now();
                module.FixedUpdate();
                const auto period = std::chrono::duration<double, std::micro>(module.GetFramePeriod());
                std::this_thread::sleep_until(begin +
                                              std::chrono::duration_cast<std::chrono::microseconds>(period));
            }
        };
        std::thread reconstruction(paced, std::ref(static_cast<PersistentRunModule&>(recon)));
        std::thread capture(paced, std::ref(static_cast<PersistentRunModule&>(core)));
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        rig.Stop();
        running = false;
        reconstruction.join();
        capture.join();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        const FrameRoadCounts counts = core.CountFrameRoad();
        // Frames still between the stages when the time was up, neither measured nor dropped.
        const std::uint64_t accounted =
            counts.profiles_out + counts.camera_dropped + counts.reconstruction_dropped;
        const std::uint64_t inFlight = counts.frames_in > accounted ? counts.frames_in - accounted : 0;
        std::printf(
            "%s over %.1f s; %llu frames still on their way at the end\n",
            CoreStatusLine::Format(counts, static_cast<double>(counts.frames_measured) / elapsed).c_str(),
            elapsed, static_cast<unsigned long long>(inFlight));
        state.counters["frames_in"] = static_cast<double>(counts.frames_in);
        state.counters["profiles_out"] = static_cast<double>(counts.profiles_out);
        state.counters["frames_taken"] = static_cast<double>(counts.frames_taken);
        state.counters["frames_measured"] = static_cast<double>(counts.frames_measured);
        state.counters["camera_dropped"] = static_cast<double>(counts.camera_dropped);
        state.counters["reconstruction_dropped"] = static_cast<double>(counts.reconstruction_dropped);
        state.counters["capture_queue_dropped"] = static_cast<double>(counts.capture_queue_dropped);
        state.counters["capture_loop_refused"] = static_cast<double>(counts.capture_refused);
        state.counters["measured_per_s"] = static_cast<double>(counts.frames_measured) / elapsed;
    }
}
BENCHMARK(BM_SoakSimulatedHead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
