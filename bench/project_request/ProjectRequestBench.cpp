// The desktop program's project request from request to reply: the settling
// step in the core and batch modules, the request in the logic and core
// modules, the reply and the batch module's notice, on a current job of
// 200 tools. The iteration time is the time to the reply.

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectJobCommandStore.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/job_system/ProjectControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

// Times a project request, sent as JSON, until its reply has come back. The constructor starts the
// process-wide services and fills the default job, and the destructor takes them down. Request
// makes a new driver over the hub and peers that all calls share, gives it the two visitor
// handlers, sends the text and runs until replied. BM_ProjectRequest builds the bench before its
// timed loop, so start-up and filling the job stay out of the result.
class ProjectRequestBench {
public:
    explicit ProjectRequestBench(std::size_t tools) : layout_(testing::SensorLayout(true, "MAIN", {})) {
        // The members are built before this body runs, so the project scope jobs_ already exists
        // when the default job is fetched and filled.
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::JobCommandStoreAccess::Set(std::make_shared<command::ProjectJobCommandStore>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        auto job = job::JobManager::Instance().GetDefaultJob();
        for (std::size_t t = 0; t < tools; ++t) {
            auto tool = std::make_shared<tools::testing::TestTool>();
            tool->InitTool();
            job->AppendTool(tool);
        }
        route::RegisterRunTimeControls();
    }
    ~ProjectRequestBench() {
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        command::JobCommandStoreAccess::Clear();
        RecordPlayBackStateManager::ShutDown();
    }

    // One request to its reply; false when none came.
    bool Request(int number) {
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.SetPollInterval(std::chrono::microseconds(50));
        // The driver lives for one call, so both handlers are installed anew for each request,
        // before it is sent.
        driver.Handle<LanguageSwitchVisitor>([](LanguageSwitchVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
        });
        driver.Handle<VekCmdLogicAndCoreVisitor>([](VekCmdLogicAndCoreVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core);
        });
        Json::Value request = testing::DesktopRequest("08AC8F2C-C128-4DB7-B152-A86993B4CCC5", 2,
                                                      "GetProjectInfo", "REQ-" + std::to_string(number));
        request["language_info"] = 1;
        driver.Request(utility::JsonToStdString(request));
        const bool replied = driver.RunUntilReplied();
        // The hub outlives the driver; clearing it here keeps one request's content from reaching
        // the next.
        hub_.Clear();
        return replied;
    }

private:
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::FrontendProjectScope jobs_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
};

void BM_ProjectRequest(benchmark::State& state) {
    ProjectRequestBench bench(static_cast<std::size_t>(state.range(0)));
    int number = 0;
    for (auto _ : state) {
        // The number rises first, so the ids run REQ-1, REQ-2 and so on, and no two requests of a
        // run share one.
        if (!bench.Request(++number)) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
// Real time is used because waiting between polls costs wall time but hardly any processor time.
BENCHMARK(BM_ProjectRequest)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
