/*
 * Hands notifications straight to the run-time states of the workers and reads the effect from the
 * module singletons those states change. The modules therefore have to be started before a state
 * is notified and are shut down at the end of each test. The last test takes another way in: it
 * calls the point-cloud step of a visitor, which sets the same pace and generation switch that the
 * first test sees the state use.
 */
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/ModulesVekLogicUtility.h"
#include "Quorvane/route/states/ReconActorStates.h"
#include "Quorvane/route/states/WorkerStates.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quorvane {
namespace {

SensorLayoutInfoType MainSensorLayout() {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = "M";
    return layout;
}

// A frame rate of 40 paces each worker's module as its state says.
TEST(WorkerRunTimeStates, AFrameRateOf40PacesEachModule) {
    // Both members are functions, so each case makes its own state and looks its module up when it
    // runs. The module lambdas return std::cref because a plain return of Instance() would deduce
    // a value and not a reference to the singleton.
    struct Case {
        const char* worker;
        std::function<std::shared_ptr<IActorState>()> state;
        std::function<const PersistentRunModule&()> module;
        std::uint32_t expected;
    };
    const SensorLayoutInfoType layout = MainSensorLayout();
    CoreModule::StartUp(layout);
    LogicModule::StartUp();
    ReConstructionLightLineModule::StartUp(layout);
    PointCloudGenModule::StartUp(layout);
    // For a rate of 40 the core and the reconstruction at run time add 8 and reach 48, while job
    // synchronisation takes the 40 as it is. Logic stays at its fixed 15, and the point cloud
    // idles at 20 because generation is still off.
    const Case cases[] = {
        {"core at run time", [&] { return std::make_shared<core::RunTimeState>(layout); },
         [] { return std::cref(CoreModule::Instance()); }, 48},
        {"core in job synchronisation", [] { return std::make_shared<core::JobSyncState>(); },
         [] { return std::cref(CoreModule::Instance()); }, 40},
        {"reconstruction", [] { return std::make_shared<recon::RunTimeState>(); },
         [] { return std::cref(ReConstructionLightLineModule::Instance()); }, 48},
        {"logic", [] { return std::make_shared<logic::RunTimeState>(); },
         [] { return std::cref(LogicModule::Instance()); }, 15},
        {"point cloud, idle", [] { return std::make_shared<pcg::RunTimeState>(); },
         [] { return std::cref(PointCloudGenModule::Instance()); }, 20},
    };
    for (const Case& c : cases) {
        c.state()->ProcessStateNotify(std::make_shared<FrameRateNotify>(40));
        // Periods are in microseconds: 48 per second gives 1e6 / 48, about 20833.
        EXPECT_DOUBLE_EQ(c.module().GetFramePeriod(), 1e6 / c.expected) << c.worker;
    }
    PointCloudGenModule::Instance().generation_enabled_ = true;
    pcg::RunTimeState().ProcessStateNotify(std::make_shared<FrameRateNotify>(40));
    EXPECT_DOUBLE_EQ(PointCloudGenModule::Instance().GetFramePeriod(), 1e6 / 40) << "point cloud, generating";
    EXPECT_EQ(PointCloudGenModule::Instance().frame_rate_, 40u);

    PointCloudGenModule::ShutDown();
    ReConstructionLightLineModule::ShutDown();
    LogicModule::ShutDown();
    CoreModule::ShutDown();
}

// The batch state follows the desktop program's connection, project request,
// run-once request and active tool.
TEST(WorkerRunTimeStates, TheBatchModuleFollowsTheDesktopProgram) {
    BatchCmdModule::StartUp(MainSensorLayout());
    auto& module = BatchCmdModule::Instance();
    batch::RunTimeState state;
    state.ProcessStateNotify(std::make_shared<FrontendConnectStateNotify>(true));
    state.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::frontend_get_project_notify_));
    EXPECT_TRUE(module.FrontendConnected());
    EXPECT_TRUE(module.ProjectFetched());
    // The state only passes the lost connection on; it is the module that drops its project flag
    // along with it.
    state.ProcessStateNotify(std::make_shared<FrontendConnectStateNotify>(false));
    EXPECT_FALSE(module.ProjectFetched()) << "a disconnected desktop program has no project";

    state.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::play_run_once_notify_));
    EXPECT_TRUE(module.PlayOnceRequest());

    // Any value but 0 would do here: it lets the check below see that the tool notification resets
    // the guard.
    module.UpdateRealtimeCmdGuard(7);
    state.ProcessStateNotify(std::make_shared<ActiveToolNotify>("tool-3"));
    EXPECT_EQ(module.ActiveTool(), "tool-3");
    EXPECT_EQ(module.RealtimeCmdGuard(), 0u);
    BatchCmdModule::ShutDown();
}

// The job's scan model decides whether point clouds are generated and so the
// point-cloud module's pace.
TEST(WorkerRunTimeStates, TheScanModelSwitchesPointCloudGeneration) {
    PointCloudGenModule::StartUp(MainSensorLayout());
    auto& module = PointCloudGenModule::Instance();
    module.point_cloud_frame_rate_ = 120;
    ModulesVekLogicUtility utility;
    utility.scan_model = 2;
    utility.VekInPointCloudModule();
    EXPECT_TRUE(module.generation_enabled_);
    EXPECT_DOUBLE_EQ(module.GetFramePeriod(), 1e6 / 120);
    // Switching off comes second, so this half starts from generation on at 120 and sees a real
    // change back to the idle pace.
    utility.scan_model = 1;
    utility.VekInPointCloudModule();
    EXPECT_FALSE(module.generation_enabled_);
    EXPECT_DOUBLE_EQ(module.GetFramePeriod(), 1e6 / PointCloudGenModule::kIdleFrameRate);
    PointCloudGenModule::ShutDown();
}

}  // namespace
}  // namespace Quorvane
