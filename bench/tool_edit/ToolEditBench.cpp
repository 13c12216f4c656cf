// A tool edit from request to reply: the rename of one tool in the logic and
// core modules, the reply with the job as it now stands and the re-run of
// the frame, on a current job of 200 tools. The iteration time is the time
// to the reply.

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

constexpr const char* kRenameGuid = "71277508-391A-4B99-B524-7DB3E1FE4915";
constexpr std::uint32_t kEditModules = EModuleTyp_Logic | EModuleTyp_Core;

class ToolEditBench {
public:
    explicit ToolEditBench(std::size_t tools) : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
        auto job = job::JobManager::Instance().GetDefaultJob();
        for (std::size_t t = 0; t < tools; ++t) {
            auto tool = std::make_shared<tools::testing::TestTool>();
            tool->InitTool();
            job->AppendTool(tool);
        }
        edited_tool_ = job->GetTools().begin()->second.second->GetRunTimeGuid();
        route::RegisterRunTimeControls();
    }
    ~ToolEditBench() {
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    // One rename to its reply; false when none came or it failed.
    bool Request(int number) {
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.SetPollInterval(std::chrono::microseconds(50));
        const auto walk = [](IModuleVisitor& visitor) { testing::WalkVisitor(visitor, kEditModules); };
        driver.Handle<VekCmdLogicAndCoreVisitor>(walk);
        driver.Handle<ToolReRunVisitor>(walk);
        Json::Value request =
            testing::DesktopRequest(kRenameGuid, 7, "RenameToolCmd", "REQ-" + std::to_string(number));
        request["tool_run_time_guid"] = edited_tool_;
        request["tool_new_name"] = "Tool " + std::to_string(number);
        driver.Request(utility::JsonToStdString(request));
        const bool replied = driver.RunUntilReplied() && !testing::ReplyFailed(driver.Replies().back());
        hub_.Clear();
        return replied;
    }

private:
    job::testing::ProjectScope project_;
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::FakePeers peers_;
    std::string edited_tool_;
};

void BM_ToolEdit(benchmark::State& state) {
    ToolEditBench bench(static_cast<std::size_t>(state.range(0)));
    int number = 0;
    for (auto _ : state) {
        if (!bench.Request(++number)) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_ToolEdit)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
