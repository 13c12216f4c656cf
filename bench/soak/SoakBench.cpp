// Soak of the frame road: the simulated head triggered as fast as it goes
// (a spacing of 1 us, which the head stretches to what it can), its frames
// reconstructed and run through the capture loop (the default job, given
// five common profile tools, on every frame), each on a thread of its own as
// the workers run them, and the
// profiles sent by the SDK data server to a client on loopback that reads
// every one, for a fixed time. Reports how many frames came in, how many
// were measured, how many each stage dropped and the client missed, the
// latency from the camera's frame time to the client's receipt (p50, p99),
// and the CPU time each worker used per frame. The time (seconds) and the
// trigger spacing (microseconds) can be set with QUORVANE_SOAK_SECONDS and
// QUORVANE_SOAK_TRIGGER_US. Runs itself in a private network namespace.

#include "../PrivateNetwork.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

using Clock = std::chrono::steady_clock;

// The tools a job on such parts commonly holds: position, dimension,
// advanced height, area and line, as the desktop program adds them.
constexpr const char* kSoakTools[] = {
    "FF2B4261-4CD2-453F-A197-DD67AD1935AF", "7C15B885-540B-4E00-B86D-CC0088E4A52B",
    "ED48A47B-9551-431A-A76D-671FF742D2EC", "6958CA86-EC85-4580-981C-1D9A77DFB7B3",
    "293494BC-9B60-4D42-9278-AC7F86D991D9"};

// The tools into the default job; how many it holds then.
std::size_t AddSoakTools() {
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return 0;
    }
    for (const char* kind : kSoakTools) {
        const auto tool = tools::ToolFactory::Instance().CreateToolFromGuid(kind);
        if (!tool) {
            continue;
        }
        tool->InitTool();
        tool->CacheParamers();
        tool->UpdateParams();
        job->AppendTool(tool);
    }
    job->UpdateToolsConfluence();
    job->UpdateToolVekOrder();
    return job->GetTools().size();
}

// The simulated head's timer: 20 ns per tick.
constexpr std::int64_t kNanosecondsPerTick = 20;

std::int64_t Nanoseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The frame's time key of a data-channel profile message (after its version,
// type and frame number), or none for another message.
bool FrameTimeKey(const zmq::message_t& message, std::uint64_t& timeKey) {
    Quorvane::testing::PacketReader reader(message.to_string());
    reader.String();
    if (reader.String() != DataChannelMessage::kProfileTypeGuid) {
        return false;
    }
    reader.Unsigned(8);
    timeKey = reader.Unsigned(8);
    return true;
}

// When a stage's count passed each value: (host time, count) samples in
// time order, read as a step function.
using CountSamples = std::vector<std::pair<std::int64_t, std::uint64_t>>;

// The time the n-th frame (from 1) was first seen counted, frame by frame,
// for frames 1 to n.
std::vector<std::int64_t> PassingTimes(const CountSamples& samples, std::size_t n) {
    std::vector<std::int64_t> times(n, -1);
    std::size_t frame = 0;
    for (const auto& [at, count] : samples) {
        for (; frame < n && frame < count; ++frame) {
            times[frame] = at;
        }
    }
    return times;
}

double Percentile(std::vector<std::int64_t>& values, double rank) {
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(rank * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return static_cast<double>(values[at]);
}

// A client of the data channel on its own thread: the heartbeat link, then
// the subscription; every profile message counted and its latency from the
// camera's frame time (mapped onto the host clock by `offset`) kept.
class SoakClient {
public:
    SoakClient(const std::string& host, std::uint32_t dataPort, std::int64_t offset)
        : heartbeat_(host, dataPort), offset_(offset) {
        subscriber_.set(zmq::sockopt::subscribe, "");
        subscriber_.set(zmq::sockopt::rcvtimeo, 100);
        subscriber_.set(zmq::sockopt::rcvhwm, 0);
        subscriber_.connect("tcp://" + host + ":" + std::to_string(dataPort - 3));
        arrivals_.reserve(4 << 20);
        thread_ = std::thread([this] { Run(); });
    }
    ~SoakClient() { Stop(); }
    SoakClient(const SoakClient&) = delete;
    SoakClient& operator=(const SoakClient&) = delete;

    bool Connected() const { return heartbeat_.Connected(); }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // After Stop.
    std::uint64_t Received() const { return received_; }
    // Each profile's receipt and its camera frame time on the host clock (ns).
    const std::vector<std::pair<std::int64_t, std::int64_t>>& Arrivals() const { return arrivals_; }
    double CpuSeconds() const { return cpu_; }

private:
    void Run() {
        while (running_) {
            zmq::message_t message;
            if (!subscriber_.recv(message)) {
                continue;
            }
            const std::int64_t now = Nanoseconds(Clock::now());
            std::uint64_t timeKey = 0;
            if (FrameTimeKey(message, timeKey)) {
                ++received_;
                arrivals_.push_back({now, offset_ + static_cast<std::int64_t>(timeKey) * kNanosecondsPerTick});
            }
        }
        cpu_ = ThreadCpuSeconds();
    }

    Quorvane::testing::HeartbeatClient heartbeat_;
    zmq::context_t context_;
    zmq::socket_t subscriber_{context_, zmq::socket_type::sub};
    std::int64_t offset_;
    std::atomic<bool> running_{true};
    std::uint64_t received_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> arrivals_;
    double cpu_ = 0.0;
    std::thread thread_;
};

void BM_SoakSimulatedHead(benchmark::State& state) {
    const double seconds = SoakSetting("QUORVANE_SOAK_SECONDS", 60.0);
    Quorvane::testing::CoreHeadRig::Options options;
    options.scene_json = kSoakScene;
    options.trigger_space_us = static_cast<std::int32_t>(SoakSetting("QUORVANE_SOAK_TRIGGER_US", 1.0));
    options.exposure_us = 20;
    options.sdk_server = false;
    const SdkServerPorts ports = Quorvane::testing::FreePorts();
    // Before the project starts the tool factory.
    tools::AddProfileToolKinds();
    Quorvane::testing::CoreHeadRig rig(options);
    const std::size_t toolCount = AddSoakTools();
    if (toolCount < std::size(kSoakTools)) {
        state.SkipWithError("the default job did not take the soak's tools");
        return;
    }
    {
        auto& settings = APPSettingManager::Instance();
        settings.sdk_control_server_port_ = ports.control;
        settings.sdk_data_server_port_ = ports.data;
        settings.sdk_notify_server_port_ = ports.notify;
    }
    CoreModule& core = rig.Core();
    ReConstructionLightLineModule& recon = rig.Recon();
    core.SetSDKServerState(true, true, false);
    if (SDKServerManager::Instance().GetDataServer() == nullptr) {
        state.SkipWithError("the SDK data server did not start");
        return;
    }
    const std::string host = SDKServerManager::Instance().GetDataServer()->GetHostAddress();

    for (auto _ : state) {
        // The camera's timer against the host clock, read once before the
        // frames come.
        const auto before = Clock::now();
        const std::uint64_t ticks = CamearManager::Instance().GetSensorTimeStamp();
        const auto after = Clock::now();
        const std::int64_t offset = Nanoseconds(before) + (Nanoseconds(after) - Nanoseconds(before)) / 2 -
                                    static_cast<std::int64_t>(ticks) * kNanosecondsPerTick;
        SoakClient client(host, ports.data, offset);
        if (!client.Connected()) {
            state.SkipWithError("the SDK client did not connect");
            return;
        }
        // The heartbeat link is taken in by the server's own thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::atomic<bool> running{true};
        const double cpuBefore = ProcessCpuSeconds();
        const auto started = Clock::now();
        rig.Start();
        // Each module on its own thread at its frame rate, as its worker runs it
        // (there is no hub here to hand visitors on, so only the frame work runs).
        const auto paced = [&running](PersistentRunModule& module, double& cpu,
                                      const std::function<void()>& afterRound) {
            const double cpuStart = ThreadCpuSeconds();
            while (running) {
                const auto begin = Clock::now();
                module.FixedUpdate();
                if (afterRound) {
                    afterRound();
                }
                const auto period = std::chrono::duration<double, std::micro>(module.GetFramePeriod());
                std::this_thread::sleep_until(begin +
                                              std::chrono::duration_cast<std::chrono::microseconds>(period));
            }
            cpu = ThreadCpuSeconds() - cpuStart;
        };
        double reconstructionCpu = 0.0, captureCpu = 0.0;
        // The stages' counts over time: the camera's intake and the
        // reconstruction's output (counters any thread may read) every 100 us,
        // the capture loop's measured frames too (for the stages' latency) and
        // after each of its rounds (for the rounds' length).
        CountSamples intake, reconstructed, measuredSeen, measured, dropped;
        intake.reserve(1 << 20), reconstructed.reserve(1 << 20), measuredSeen.reserve(1 << 20),
            measured.reserve(1 << 22);
        dropped.reserve(1 << 20);
        // The deepest backlog of the line parsing's, the reconstruction's and
        // the capture loop's queues in each second of the run: how near a
        // stage came to its limit.
        struct Backlog {
            std::size_t parse = 0, reconstruction = 0, capture = 0;
        };
        std::vector<Backlog> backlogs(static_cast<std::size_t>(seconds) + 2);
        std::thread sampler([&] {
            const auto& statistics = TrackStatisManager::Instance();
            auto& memory = FrameMemoryManager::Instance();
            const std::int64_t start = Nanoseconds(started);
            while (running) {
                const std::int64_t now = Nanoseconds(Clock::now());
                Backlog& backlog = backlogs[std::min(backlogs.size() - 1,
                                                     static_cast<std::size_t>((now - start) / 1000000000))];
                backlog.parse = std::max(backlog.parse, memory.unparsed_light_line_queue_->size_approx());
                // Whichever of the line parsings' outputs the head's settings use.
                backlog.reconstruction = std::max(backlog.reconstruction,
                                                  memory.sampled_profile_queue_->size_approx() +
                                                      memory.recon_parsed_light_line_queue_->size_approx() +
                                                      memory.parsed_light_line_queue_->size_approx());
                backlog.capture = std::max(backlog.capture, memory.sync_frame_queue_->size_approx());
                intake.emplace_back(now, statistics.profile_call_back_trigger.load());
                reconstructed.emplace_back(now, statistics.profile_reconstruction_trigger.load());
                measuredSeen.emplace_back(now, core.GetFramesMeasured());
                dropped.emplace_back(now, statistics.profile_call_back_drop.load() +
                                              statistics.camera_strip_drop.load() +
                                              statistics.camera_trigger_drop.load() +
                                              statistics.profile_reconstruction_trigger_drop.load() +
                                              statistics.profile_measure_drop_trigger.load() +
                                              statistics.sdk_real_time_send_dropp_count.load());
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        std::thread reconstruction(paced, std::ref(static_cast<PersistentRunModule&>(recon)),
                                   std::ref(reconstructionCpu), nullptr);
        // The capture worker's CPU time and measured frames at the end of
        // each second, for its cost per frame second by second.
        std::vector<std::pair<double, std::uint64_t>> captureBySecond(backlogs.size());
        std::thread capture(
            paced, std::ref(static_cast<PersistentRunModule&>(core)), std::ref(captureCpu), [&] {
                const std::int64_t now = Nanoseconds(Clock::now());
                measured.emplace_back(now, core.GetFramesMeasured());
                const std::size_t second =
                    std::min(captureBySecond.size() - 1,
                             static_cast<std::size_t>((now - Nanoseconds(started)) / 1000000000));
                captureBySecond[second] = {ThreadCpuSeconds(), core.GetFramesMeasured()};
            });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        rig.Stop();
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        // The frames on their way are let through to the client.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        running = false;
        reconstruction.join();
        capture.join();
        sampler.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Stop();
        const double processCpu = ProcessCpuSeconds() - cpuBefore;

        CoreModule::RefreshCameraCounts();
        const FrameRoadCounts counts = core.CountFrameRoad();
        // Frames still between the stages when the time was up, neither measured nor dropped.
        const std::uint64_t accounted = counts.profiles_out + counts.camera_dropped +
                                        counts.parse_handoff_dropped + counts.reconstruction_dropped;
        const std::uint64_t inFlight = counts.frames_in > accounted ? counts.frames_in - accounted : 0;
        const std::uint64_t missed =
            counts.frames_measured > client.Received() ? counts.frames_measured - client.Received() : 0;
        // The latency of each stage, frame by frame: every stage passes the
        // frames on in order, so with no drop the n-th frame counted by one
        // stage is the n-th of every other, and the n-th profile the client
        // receives carries its camera frame time. Each time is when the
        // count was seen (within 100 us).
        const auto& arrivals = client.Arrivals();
        const std::size_t n = std::min<std::size_t>(arrivals.size(), counts.frames_measured);
        const std::vector<std::int64_t> taken = PassingTimes(intake, n),
                                        made = PassingTimes(reconstructed, n),
                                        done = PassingTimes(measuredSeen, n);
        struct Stage {
            const char* name;
            std::vector<std::int64_t> latencies;
        };
        Stage stages[] = {{"camera frame time to intake", {}},
                          {"intake to reconstructed", {}},
                          {"reconstructed to measured", {}},
                          {"measured to the client's receipt", {}},
                          {"end to end (camera frame time to the client's receipt)", {}}};
        for (std::size_t k = 0; k < n; ++k) {
            const auto [received, frameTime] = arrivals[k];
            if (taken[k] < 0 || made[k] < 0 || done[k] < 0) {
                continue;
            }
            stages[0].latencies.push_back(taken[k] - frameTime);
            stages[1].latencies.push_back(made[k] - taken[k]);
            stages[2].latencies.push_back(done[k] - made[k]);
            stages[3].latencies.push_back(received - done[k]);
            stages[4].latencies.push_back(received - frameTime);
        }
        const double frames = std::max<double>(1.0, static_cast<double>(counts.frames_measured));
        std::printf(
            "%s over %.1f s with %zu tools; %llu frames still on their way at the end; the SDK client "
            "received %llu profiles (%llu of the measured frames not received)\n",
            CoreStatusLine::Format(counts, static_cast<double>(counts.frames_measured) / elapsed).c_str(),
            elapsed, toolCount, static_cast<unsigned long long>(inFlight),
            static_cast<unsigned long long>(client.Received()), static_cast<unsigned long long>(missed));
        // When frames were lost, by second of the run.
        std::string dropSeconds;
        std::uint64_t lastDropped = 0;
        long lastSecond = -1;
        const std::int64_t start = Nanoseconds(started);
        for (const auto& [at, count] : dropped) {
            const long second = static_cast<long>((at - start) / 1000000000);
            if (count > lastDropped && second != lastSecond) {
                dropSeconds += " " + std::to_string(second);
                lastSecond = second;
            }
            lastDropped = count;
        }
        std::printf("frames lost in the seconds:%s\n", dropSeconds.empty() ? " none" : dropSeconds.c_str());
        std::string backlogSeconds;
        Backlog deepest;
        for (const Backlog& backlog : backlogs) {
            deepest.parse = std::max(deepest.parse, backlog.parse);
            deepest.reconstruction = std::max(deepest.reconstruction, backlog.reconstruction);
            deepest.capture = std::max(deepest.capture, backlog.capture);
            backlogSeconds += " " + std::to_string(backlog.parse) + "/" +
                              std::to_string(backlog.reconstruction) + "/" + std::to_string(backlog.capture);
        }
        std::printf(
            "deepest backlog, line parsing's buffers / reconstruction's queue / capture queue (capacity %zu "
            "each): %zu / %zu / %zu; by second:%s\n",
            static_cast<std::size_t>(
                SeriesStrategyManager::Instance().GetSeriesStrategy()->GetProfileQueueCapacity()),
            deepest.parse, deepest.reconstruction, deepest.capture, backlogSeconds.c_str());
        std::string captureSeconds;
        // A thread's CPU clock starts with the thread.
        std::pair<double, std::uint64_t> last{0.0, 0};
        for (const auto& [cpu, frames] : captureBySecond) {
            if (frames > last.second) {
                char text[32];
                std::snprintf(text, sizeof(text), " %.1f",
                              1e6 * (cpu - last.first) / static_cast<double>(frames - last.second));
                captureSeconds += text;
                last = {cpu, frames};
            } else {
                captureSeconds += " -";
            }
        }
        std::printf("capture worker's CPU time per frame (us) by second:%s\n", captureSeconds.c_str());
        // The longest time between two ends of the capture loop's rounds, by
        // second: a stall of the worker shows here.
        std::vector<std::int64_t> longestRound(backlogs.size(), 0);
        for (std::size_t k = 1; k < measured.size(); ++k) {
            const auto second = std::min(
                longestRound.size() - 1,
                static_cast<std::size_t>(std::max<std::int64_t>(0, measured[k].first - start) / 1000000000));
            longestRound[second] = std::max(longestRound[second], measured[k].first - measured[k - 1].first);
        }
        std::string roundSeconds;
        for (const std::int64_t longest : longestRound) {
            char text[32];
            std::snprintf(text, sizeof(text), " %.1f", 1e-6 * static_cast<double>(longest));
            roundSeconds += text;
        }
        std::printf("capture loop's longest round (ms) by second:%s\n", roundSeconds.c_str());
        // The head's rate second by second (k frames/s), from the intake's count.
        std::string intakeSeconds;
        std::uint64_t secondStartCount = 0;
        long secondAt = 0;
        for (std::size_t k = 0; k < intake.size(); ++k) {
            const long second = static_cast<long>((intake[k].first - start) / 1000000000);
            if (second != secondAt || k + 1 == intake.size()) {
                char text[32];
                std::snprintf(text, sizeof(text), " %.1f",
                              1e-3 * static_cast<double>(intake[k].second - secondStartCount));
                intakeSeconds += text;
                secondStartCount = intake[k].second;
                secondAt = second;
            }
        }
        std::printf("frames in by second (k):%s\n", intakeSeconds.c_str());
        // With a frame lost the n-th frames of two stages are no longer the
        // same frame: only the end to end latency, from each profile's own
        // frame time, still holds.
        const bool aligned = counts.Dropped() == 0;
        for (Stage& stage : stages) {
            if (!aligned && &stage != &stages[4]) {
                std::printf("latency, %s: not known with frames lost\n", stage.name);
                continue;
            }
            std::printf("latency, %s: least %.0f us, p50 %.0f us, p99 %.0f us\n", stage.name,
                        Percentile(stage.latencies, 0.0) * 1e-3, Percentile(stage.latencies, 0.50) * 1e-3,
                        Percentile(stage.latencies, 0.99) * 1e-3);
        }
        std::printf(
            "CPU time per frame: reconstruction worker %.2f us, capture worker %.2f us, SDK client %.2f us, "
            "whole process (head simulation, parse threads and SDK server included) %.2f us\n",
            1e6 * reconstructionCpu / frames, 1e6 * captureCpu / frames, 1e6 * client.CpuSeconds() / frames,
            1e6 * processCpu / frames);
        const double p50 = Percentile(stages[4].latencies, 0.50) * 1e-3;
        const double p99 = Percentile(stages[4].latencies, 0.99) * 1e-3;
        state.counters["frames_in"] = static_cast<double>(counts.frames_in);
        state.counters["profiles_out"] = static_cast<double>(counts.profiles_out);
        state.counters["frames_taken"] = static_cast<double>(counts.frames_taken);
        state.counters["frames_measured"] = static_cast<double>(counts.frames_measured);
        state.counters["camera_dropped"] = static_cast<double>(counts.camera_dropped);
        state.counters["parse_handoff_dropped"] = static_cast<double>(counts.parse_handoff_dropped);
        state.counters["reconstruction_dropped"] = static_cast<double>(counts.reconstruction_dropped);
        state.counters["capture_queue_dropped"] = static_cast<double>(counts.capture_queue_dropped);
        state.counters["capture_loop_refused"] = static_cast<double>(counts.capture_refused);
        state.counters["sdk_dropped"] = static_cast<double>(counts.sdk_dropped);
        state.counters["client_received"] = static_cast<double>(client.Received());
        state.counters["client_missed"] = static_cast<double>(missed);
        state.counters["latency_p50_us"] = p50;
        state.counters["latency_p99_us"] = p99;
        state.counters["measured_per_s"] = static_cast<double>(counts.frames_measured) / elapsed;
    }
}
BENCHMARK(BM_SoakSimulatedHead)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    quorvane_bench::EnterPrivateNetwork(argc, argv, QUORVANE_NETNS_RUN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
