// Sub-sampling switched on and off in turn, from the desktop request to the
// reply, through the run-time state and the recording hub, on the simulated
// head as a main sensor with 0, 2 and 4 assist sensors and a master that
// answer at once. With assist sensors the state goes out, their areas come
// back into a second pass and the scan speed goes to the master and the
// assists. Reported per request: the time to the reply (the iteration time)
// and how long the camera batch, and so capture, was off (capture_off_ms).

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/acquisition/SubSamplingControl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <string>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

const setting::MeasurementAreaSetting kBenchArea{-10, -5, 10, -5, -10, 5, 10, 5};

std::initializer_list<const char*> BenchAssists(int count) {
    static const std::initializer_list<const char*> none = {};
    static const std::initializer_list<const char*> two = {"A1", "A2"};
    static const std::initializer_list<const char*> four = {"A1", "A2", "A3", "A4"};
    return count == 0 ? none : (count == 2 ? two : four);
}

// An assist's answer to the state: its area, image size and y offset.
std::string BenchAssistResult(const std::string& device) {
    Json::Value result(Json::objectValue);
    result["sensor_cur_measure"]["sensor_id"] = device;
    for (double value : kBenchArea) {
        result["sensor_cur_measure"]["cur_measure_value"].append(value);
    }
    result["sensor_cur_img_size"]["sensor_id"] = device;
    result["sensor_cur_img_size"]["cur_img_width"] = 1024;
    result["sensor_cur_img_size"]["cur_img_height"] = 512;
    result["sensors_y_offset"] = 0.5;
    return utility::JsonToStdString(result);
}

class SubSamplingBench {
public:
    explicit SubSamplingBench(int assists) : scope_("MAIN", BenchAssists(assists), assists > 0) {
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            for (const std::string device : {"MAIN", "A1", "A2", "A3", "A4"}) {
                settings.PointSpacingTable[device] = {true, 0.05, {0.05, 0.17}};
                settings.SubSamplingTable[device].enabled = false;
                settings.MeasurementAreaTable[device] = kBenchArea;
                settings.FullAreaTable[device] = kBenchArea;
            }
        }
        scope_.Peers().SetAssistExtension(BenchAssistResult);
        head_ = std::make_unique<testing::SimulatedHead>(scope_.Layout(), "Q2301");
    }

    // One request to its reply; false when no reply came or it failed.
    bool Run(int iteration) {
        testing::ControlDriver driver(hub_, scope_.Layout(), scope_.Peers());
        driver.SetPollInterval(std::chrono::microseconds(50));
        constexpr std::uint32_t kModules =
            EModuleTyp_Logic | EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
        driver.Handle<SubSamplingGlobalVekVisitor>(
            [](SubSamplingGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, kModules); });
        driver.Handle<SendSubSamplingResultToFrontend>(
            [](SendSubSamplingResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        Json::Value request = testing::DesktopRequest("6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", 24,
                                                      "SubSamplingCmd", "REQ-" + std::to_string(iteration));
        request["sub_sampling_state"] = iteration % 2 == 0 ? 1 : 0;
        driver.Request(utility::JsonToStdString(request));
        if (!driver.RunUntilReplied(std::chrono::seconds(60))) {
            return false;
        }
        capture_off_ += driver.CaptureOffTime();
        clock_.Expire();
        return !testing::ReplyFailed(driver.Replies().back());
    }
    Clock::duration CaptureOff() const { return capture_off_; }

private:
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlScope scope_;
    std::unique_ptr<testing::SimulatedHead> head_;
    Clock::duration capture_off_{};
};

void BM_SubSamplingRequestToReply(benchmark::State& state) {
    const int assists = static_cast<int>(state.range(0));
    SubSamplingBench bench(assists);
    int iteration = 0;
    for (auto _ : state) {
        if (!bench.Run(iteration++)) {
            state.SkipWithError("no reply, or an error reply, within 60 s");
            break;
        }
    }
    const double requests = iteration > 0 ? iteration : 1;
    state.counters["capture_off_ms"] =
        std::chrono::duration<double, std::milli>(bench.CaptureOff()).count() / requests;
}

BENCHMARK(BM_SubSamplingRequestToReply)
    ->ArgNames({"assists"})
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
