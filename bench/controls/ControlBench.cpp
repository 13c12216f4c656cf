// Run-time controls from the desktop request to the reply, through the
// run-time state and the recording hub: an exposure change, a play start or
// stop, and a job switch, with 0, 2 and 4 assist sensors and a master that
// answers at once or after a delay. Reported per request: the time to the
// reply (the iteration time) and how long the camera batch, and so capture,
// was off (capture_off_ms).

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectJobCommandStore.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/acquisition/ScanExposureControl.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/job_system/JobManagerControl.h"
#include "Quorvane/route/job_system/PlayStateControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using Clock = std::chrono::steady_clock;

// The values double as the benchmark's first argument, which BM_ControlRequestToReply casts back
// to this type.
enum Scenario { kExposure = 0, kPlay = 1, kJobSwitch = 2 };
// The layout and the scripted peers both take their ids from here, so the two agree on who the
// assists are. Both index by sensor number, which limits a bench to four assists.
const char* const kAssistIds[] = {"A1", "A2", "A3", "A4"};

// The modules the three controls reach, with two jobs on the real store.
class ControlBench {
public:
    // The members are built before this body runs, so the hub, the job modules and the peers exist
    // when the managers start. The body then goes from settings to managers, commands, jobs and
    // finally the run-time controls, which use all of these.
    explicit ControlBench(int assists) : layout_(Layout(assists)) {
        {
            // Each settings object is changed in a block of its own, so its lock is released
            // before the next manager is started or touched.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.OwnSensorId = "MAIN";
        }
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // The key has to match OwnSensorId above and the master id in Layout.
            settings.CurrentImageSizeTable["MAIN"] = {2048, 1024};
        }
        APPSettingManager::StartUp();
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "MAIN";
            settings.sensor_layout_.master_existed = true;
        }
        project::GlobalParameterManager::StartUp();
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::JobCommandStoreAccess::Set(std::make_shared<command::ProjectJobCommandStore>());
        // The factory is started before RegisterAllCmd fills it, and the job command store is
        // already in place by then.
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        // Two jobs, so that a job switch has another one to go to. RequestText picks from the ids
        // kept in jobs_.
        for (int n = 0; n < 2; ++n) {
            auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
            job::JobManager::Instance().AppendJob(job);
            jobs_.push_back(job->GetGuid());
        }
        // Iteration 0 of the job switch asks for jobs_[0]. Starting from index 1 makes that first
        // request a real change, as long as the list holds just these two jobs in order.
        job::JobManager::Instance().SetDefaultJobIndex(1);
        scan::ScanParameterManager::Instance().UpdateModelToSetting(jobs_[0]);
        route::RegisterRunTimeControls();
        // The same count as in the layout, so each assist named there has a peer to answer for it.
        for (int n = 0; n < assists; ++n) {
            peers_.AddAssist(kAssistIds[n]);
        }
    }
    ~ControlBench() {
        // The controls go first because they use the services below, which then shut down in the
        // reverse of their start order. The members are destroyed after this body, so the hub and
        // job modules are still there throughout.
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        command::JobCommandStoreAccess::Clear();
        RecordPlayBackStateManager::ShutDown();
        project::GlobalParameterManager::ShutDown();
        APPSettingManager::ShutDown();
    }

    // One request to its reply; the master's answers wait masterDelay.
    // False when no reply came.
    bool Run(Scenario scenario, std::chrono::milliseconds masterDelay, int iteration) {
        peers_.Script(testing::FakePeers::kMaster, masterDelay.count() > 0 ? testing::PeerBehaviour::Late
                                                                           : testing::PeerBehaviour::Answer);
        // A new driver for each request, so its replies and capture-off time belong to this
        // request alone. The handlers live in the driver, so WalkModules has to install them again
        // before the request goes in.
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.SetPollInterval(std::chrono::microseconds(50));
        WalkModules(driver);
        driver.Request(RequestText(scenario, iteration));
        // One request may need several answers from the master. Each pass waits for a reply or a
        // held answer, releases what is held and waits again. With a delay of 5 ms, two answers
        // held one after the other add at least 10 ms.
        while (driver.Replies().empty()) {
            // The 60 s limit applies to each wait, not to the request as a whole.
            if (!driver.RunUntil([&] { return !driver.Replies().empty() || peers_.HasLate(); },
                                 std::chrono::seconds(60))) {
                return false;
            }
            if (peers_.HasLate()) {
                // Sleeping on this thread puts the master's delay into the iteration time. The
                // driver is not run meanwhile, just as nothing could go on without the answer.
                std::this_thread::sleep_for(masterDelay);
                driver.Deliver(peers_.ReleaseLate());
            }
        }
        // Reached only after a reply, so a request that timed out adds nothing to the sum.
        capture_off_ += driver.CaptureOffTime();
        clock_.Expire();
        return true;
    }
    Clock::duration CaptureOff() const { return capture_off_; }

private:
    // Static because the constructor's initialiser list calls it before the object is complete.
    static SensorLayoutInfoType Layout(int assists) {
        SensorLayoutInfoType layout;
        std::get<0>(layout) = true;
        std::get<1>(layout) = "MAIN";
        for (int n = 0; n < assists; ++n) {
            // Indexing with a new id creates the entry, and setting its first field marks that
            // assist in the same way as the master's flag above.
            std::get<0>(std::get<3>(layout)[kAssistIds[n]]) = true;
        }
        return layout;
    }

    // Takes the place of the module pipeline. Each control has a visitor that carries the request
    // through the modules and one that carries the result to the frontend, and each handler walks
    // its visitor through the modules given by the mask. Without its handler a control would not
    // get past that stage.
    void WalkModules(testing::ControlDriver& driver) {
        constexpr std::uint32_t kCoreSide =
            EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
        driver.Handle<ScanExposureGlobalVekVisitor>(
            [](ScanExposureGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, kCoreSide); });
        driver.Handle<SendScanExposureResultToFrontend>([](SendScanExposureResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Handle<PlayStateToGlobalVekVisitor>(
            [](PlayStateToGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, kCoreSide); });
        driver.Handle<SendPlayStateVekResultToFrontend>([](SendPlayStateVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Handle<JobManagerToGlobalVekVisitor>([](JobManagerToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
        });
        driver.Handle<SendJobCmdManagerStateVekResultToFrontend>(
            [](SendJobCmdManagerStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        // The module synchronisation reports as the modules would.
        driver.Handle<route::SyncJobInfoToAllModulesVekVisitor>(
            [&driver](route::SyncJobInfoToAllModulesVekVisitor& visitor) {
                // The two cases finish with different notifications: with assists the run goes on
                // through a frame rate adjustment, without them it is told that the
                // synchronisation is done.
                if (visitor.has_assist_sensors) {
                    driver.Deliver(std::make_shared<MultiSensorNeedAdjustFpsNotify>(640, 100.0));
                } else {
                    driver.Deliver(std::make_shared<IStateNotify>(
                        CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
                }
            });
        driver.Handle<route::GenAssistAndMasterInfoVisitor>([&driver](route::GenAssistAndMasterInfoVisitor&) {
            driver.Deliver(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{}"));
        });
        driver.Handle<route::SyncAllAssistCurInfoVekVisitor>(
            [&driver](route::SyncAllAssistCurInfoVekVisitor&) {
                driver.Deliver(std::make_shared<IStateNotify>(
                    CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
            });
    }

    std::string RequestText(Scenario scenario, int iteration) {
        // The iteration number keeps the ids apart within one bench: REQ-0, REQ-1 and so on.
        const std::string runTimeGuid = "REQ-" + std::to_string(iteration);
        switch (scenario) {
            case kExposure: {
                // The model comes from the current default job, so the request carries that job's
                // own exposure values.
                auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(
                    job::JobManager::Instance().GetDefaultJob()->GetGuid(),
                    scan::ScanCommonGuid::ScanExposeSettingGuid_, "");
                Json::Value modelJson;
                model->ConvertParameterToJson(modelJson);
                Json::Value request = testing::DesktopRequest("70189C4C-310C-4336-B97A-84F860D2CEA1", 20,
                                                              "ScanExposureCmd", runTimeGuid);
                // The model travels as JSON text inside a string field, so it is serialised once
                // here and once more with the whole request.
                request["exposure_param_serialize_string"] = utility::JsonToStdString(modelJson);
                return utility::JsonToStdString(request);
            }
            case kPlay: {
                // Start and stop in turn.
                auto& settings = setting::CoreSettingManager::Instance();
                {
                    // The lock covers just these two writes and is released before the model reads
                    // the settings.
                    auto lock = settings.Lock();
                    settings.PlayState.play_command = 4;
                    settings.PlayState.play_state = iteration % 2 == 0 ? 1 : 0;
                }
                auto model = project::GlobalParameterManager::Instance().GetParameterModelByGuid(
                    project::GlobalParameterModelCommonGuid::PlayStateModelGuid_);
                // Carries the play state just written into the model. Without this step the JSON
                // below would hold the values from before.
                model->UpdateSettingToParameter();
                Json::Value modelJson;
                model->ConvertParameterToJson(modelJson);
                Json::Value request = testing::DesktopRequest("33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7", 3,
                                                              "PlayStateCmd", runTimeGuid);
                request["play_state_str"] = utility::JsonToStdString(modelJson);
                return utility::JsonToStdString(request);
            }
            case kJobSwitch:
            default: {
                Json::Value request = testing::DesktopRequest("3CF8395E-4AB1-4F94-9BE0-751A82AE61E1", 30,
                                                              "JobManageCmd", runTimeGuid);
                request["job_type"] = 1;
                // Even iterations ask for the first job and odd ones for the second, so successive
                // requests keep switching.
                request["job_info"] = jobs_[iteration % 2];
                request["import_name"] = "";
                return utility::JsonToStdString(request);
            }
        }
    }

    // Members are built in this order and destroyed in reverse, so the hub, clock and job modules
    // outlive the peers.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope job_modules_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
    std::vector<std::string> jobs_;
    Clock::duration capture_off_{};
};

void BM_ControlRequestToReply(benchmark::State& state) {
    const auto scenario = static_cast<Scenario>(state.range(0));
    const int assists = static_cast<int>(state.range(1));
    const std::chrono::milliseconds masterDelay(state.range(2));
    // Built outside the loop, so starting the managers and creating the jobs is not timed.
    ControlBench bench(assists);
    int iteration = 0;
    for (auto _ : state) {
        if (!bench.Run(scenario, masterDelay, iteration++)) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break.
            state.SkipWithError("no reply within 60 s");
            break;
        }
    }
    // Avoids dividing by zero when no iteration ran. The counter is a mean: 12 ms off over 3
    // requests reports 4.
    const double requests = iteration > 0 ? iteration : 1;
    state.counters["capture_off_ms"] =
        std::chrono::duration<double, std::milli>(bench.CaptureOff()).count() / requests;
}

// Three controls, three assist counts and two delays make 18 runs. Real time is used because a
// request spends much of its time sleeping or waiting, which CPU time would leave out.
BENCHMARK(BM_ControlRequestToReply)
    ->ArgNames({"control", "assists", "master_delay_ms"})
    ->ArgsProduct({{kExposure, kPlay, kJobSwitch}, {0, 2, 4}, {0, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
