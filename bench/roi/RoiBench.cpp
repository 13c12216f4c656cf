// A new region of interest (operation 3) from the desktop request to the
// reply, through the run-time state and the recording hub, on a main sensor
// with 0, 2 and 4 assist sensors and a master that answer at once. With
// assist sensors the region goes out, their results come back into a second
// pass and the scan speed goes to the master and the assists. Reported per
// request: the time to the reply (the iteration time) and how long the
// camera batch, and so capture, was off (capture_off_ms).

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/geometry/ScanROIControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

const char* const kRoiAssistIds[] = {"A1", "A2", "A3", "A4"};
const setting::MeasurementAreaSetting kBenchFullArea{-10, -5, 10, -5, -10, 5, 10, 5};

class RoiBench {
public:
    explicit RoiBench(int assists) : layout_(Layout(assists)) {
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.OwnSensorId = "MAIN";
        }
        APPSettingManager::StartUp();
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_id_ = "MAIN";
            application.sensor_layout_.master_existed = assists > 0;
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.MainEntry.device_id = "MAIN";
            settings.MeasurementAreaTable["MAIN"] = kBenchFullArea;
        }
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job::JobManager::Instance().AppendJob(job);
        job::JobManager::Instance().SetDefaultJobIndex(1);
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job->GetGuid());
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.FullAreaTable["MAIN"] = kBenchFullArea;
            settings.MeasurementAreaTable["MAIN"] = kBenchFullArea;
            settings.CurrentImageSizeTable["MAIN"] = {2048, 1024};
            settings.MatrixEditTable["MAIN"].enabled = true;
            for (int n = 0; n < assists; ++n) {
                settings.MeasurementAreaTable[kRoiAssistIds[n]] = {};
            }
        }
        for (int n = 0; n < assists; ++n) {
            peers_.AddAssist(kRoiAssistIds[n]);
        }
        peers_.SetMaster(assists > 0);
        peers_.SetAssistExtension([](const std::string&) {
            return route::RoiAssistResult::Write({-3, 1, 3, 1, -3, 4, 3, 4}, 640, 480, 0.5);
        });
        route::RegisterRunTimeControls();
    }
    ~RoiBench() {
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
    }

    // One request to its reply; false when no reply came.
    bool Run(int iteration) {
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.SetPollInterval(std::chrono::microseconds(50));
        constexpr std::uint32_t kCoreSide =
            EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
        driver.Handle<ScanRoiControlVisitor>(
            [](ScanRoiControlVisitor& visitor) { testing::WalkVisitor(visitor, kCoreSide); });
        driver.Handle<SendScanROIResultToFrontend>(
            [](SendScanROIResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        // Two regions in turn, so that every request changes the window.
        Json::Value request = testing::DesktopRequest("B183769F-7D8F-49C4-A6AC-CC234713A50F", 33,
                                                      "ScanROICmd", "REQ-" + std::to_string(iteration));
        request["roi_operation_type"] = 3;
        request["roi_values"]["x_field_view_cur_value"] = iteration % 2 == 0 ? 8.0 : 12.0;
        request["roi_values"]["measurement_range_cur_value"] = 4.0;
        request["roi_values"]["x_start_cur_value"] = -4.0;
        request["roi_values"]["z_start_cur_value"] = -2.0;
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
    static SensorLayoutInfoType Layout(int assists) {
        SensorLayoutInfoType layout;
        std::get<0>(layout) = true;
        std::get<1>(layout) = "MAIN";
        for (int n = 0; n < assists; ++n) {
            std::get<0>(std::get<3>(layout)[kRoiAssistIds[n]]) = true;
        }
        return layout;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope job_modules_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
    Clock::duration capture_off_{};
};

void BM_RoiRequestToReply(benchmark::State& state) {
    const int assists = static_cast<int>(state.range(0));
    RoiBench bench(assists);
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

BENCHMARK(BM_RoiRequestToReply)
    ->ArgNames({"assists"})
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
