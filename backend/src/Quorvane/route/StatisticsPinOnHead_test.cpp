// A statistics pin on the simulated head: a position tool of the default job
// measures frames of a plate; pinning its height rebuilds the statistics and
// the core module measures the frame it kept once more, without a new frame.
// Runs in a process of its own (the camera library stays loaded for the life
// of a process).

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/OwnProcessTest.h"
#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ParameterStatics.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/ControlTestSupport.h"
#include "Quorvane/route/RouteTestHub.h"
#include "Quorvane/route/RouteTestSupport.h"
#include "Quorvane/route/RunTimeControls.h"
#include "Quorvane/route/StatisticsParamsPinControl.h"
#include "Quorvane/route/ToolModifyControl.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Quorvane::route {
namespace {

// The plate spans x from -20 to 20, centred under the line, and noise is off, so the height does
// not vary from noise between frames.
constexpr const char* kPinSceneJson = R"({"speed_mm_per_s": 200, "noise_px": 0, "parts": [
    {"type": "plate", "x": -20, "width": 40, "y": 0, "length": 4000, "height": 8}]})";
constexpr const char* kPinAddGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr const char* kPinPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
// The visitors of this test are walked through these two modules only; the reconstruction module
// is driven by hand in the frame loop instead.
constexpr std::uint32_t kPinModules = EModuleTyp_Logic | EModuleTyp_Core;

// Returns the first tool of the default job whose type is the position tool's, or null when there
// is none. It finds the tool the add command created, so it is of use only after that request has
// been carried out.
std::shared_ptr<tools::Tool> PinnedPositionTool() {
    for (const auto& [order, entry] : job::JobManager::Instance().GetDefaultJob()->GetTools()) {
        if (entry.second->GetToolType() == tools::PositionTool::kToolType) {
            return entry.second;
        }
    }
    return nullptr;
}

TEST(StatisticsPinOnHead, APinRebuildsTheStatisticsAndMeasuresTheKeptFrameAgain) {
    // When the test has already run in a process of its own, the body must not run here as well.
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    tools::AddProfileToolKinds();
    testing::RouteTestHub hub;
    testing::CoreHeadRig::Options options;
    options.scene_json = kPinSceneJson;
    options.sdk_server = false;
    testing::CoreHeadRig rig(options);
    CoreModule& core = rig.Core();
    ReConstructionLightLineModule& recon = rig.Recon();
    command::CommandFactory::StartUp();
    command::CmdUtility::RegisterAllCmd();
    job::RegisterProjectCmds(command::CommandFactory::Instance());
    RegisterRunTimeControls();
    testing::ManualControlClock clock;
    testing::FakePeers peers;
    testing::ControlDriver driver(hub, testing::SensorLayout(true, "S1", {}), peers);
    int reRuns = 0;
    // The driver hands each posted visitor to the handler for its type, which walks it through the
    // modules at once, in place of the modules' own loops.
    driver.Handle<VekCmdLogicAndCoreVisitor>(
        [](VekCmdLogicAndCoreVisitor& visitor) { testing::WalkVisitor(visitor, kPinModules); });
    driver.Handle<StatisticsParamsVekVisitor>(
        [](StatisticsParamsVekVisitor& visitor) { testing::WalkVisitor(visitor, kPinModules); });
    driver.Handle<StatisticsParamsPinCmdVekResultToFrontend>(
        [](StatisticsParamsPinCmdVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, kPinModules);
        });
    // The counter grows after the walk, so a condition on reRuns holds only when both modules have
    // already seen that re-run.
    driver.Handle<ToolReRunVisitor>([&](ToolReRunVisitor& visitor) {
        testing::WalkVisitor(visitor, kPinModules);
        ++reRuns;
    });

    Json::Value add = testing::DesktopRequest(kPinAddGuid, 7, "AddToolCmd", "ADD");
    add["add_tool_guid"] = kPinPositionKind;
    driver.Request(utility::JsonToStdString(add));
    // Adding the tool causes the first re-run. The pin request below therefore waits for a count
    // of 2.
    ASSERT_TRUE(driver.RunUntil([&] { return reRuns == 1; }));
    const auto tool = PinnedPositionTool();
    ASSERT_NE(tool, nullptr);

    // One pass of the core module. The same pair of calls measures live frames and, at the end of
    // the test, the kept one.
    const auto coreFrame = [&core] {
        core.FixedUpdate();
        core.PostUpdate();
    };
    // This pass comes before the rig starts, so the core module runs once with the new tool while
    // no frame has been delivered.
    coreFrame();
    rig.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop ends at five measured frames or after 60 seconds; the assertion after it tells the
    // two apart, so a silent head fails the test instead of hanging it.
    while (core.GetFramesMeasured() < 5 && std::chrono::steady_clock::now() < deadline) {
        recon.FixedUpdate();
        coreFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rig.Stop();
    ASSERT_GE(core.GetFramesMeasured(), 5u) << "the head delivered no frames";
    // Takes the frames still on their way after the stop, until a pass measures none. With 5
    // measured, before becomes 5; a pass that reaches 6 repeats the loop, and the next one,
    // staying at 6, ends it. Without this a late frame could be mistaken for the re-run.
    for (std::uint64_t before = 0; before != core.GetFramesMeasured();) {
        before = core.GetFramesMeasured();
        recon.FixedUpdate();
        coreFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The first element of the tuple identifies the frame the core module kept; it is compared
    // again after the pin.
    const auto keptFrame = std::get<0>(core.GetRunTimeMat().processed_frame.first);

    // The height is shown, as the desktop program does before pinning it;
    // only outputs that are shown have statistics.
    const auto& height = tool->GetOutputParameters().at(tools::PositionTool::Z);
    tools::ParameterUtility::GetOutputValueParameter(height)->SetActive(true);
    Json::Value pin = testing::DesktopRequest("58688EA0-A877-419E-9F76-464099BCF439", 52,
                                              "StatisticsParamsPinCmd", "PIN-1");
    pin["tool_runtime_guid"] = tool->GetRunTimeGuid();
    // The output's run-time guid names what is pinned, and the same guid is the key under which
    // its statistics are looked up below.
    pin["tool_param_runtime_guid"] = height->GetRunTimeGuid();
    pin["tool_param_pin"] = true;
    driver.Request(utility::JsonToStdString(pin));
    // The re-run and the reply are both awaited, with no assumption about which comes last. The
    // count is tested first, so the last reply is read only after the second re-run was walked.
    ASSERT_TRUE(driver.RunUntil(
        [&] { return reRuns == 2 && driver.Replies().back()["run_time_guid"].asString() == "PIN-1"; }));
    const Json::Value& reply = driver.Replies().back();
    ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "PIN-1");
    EXPECT_TRUE(reply["tool_param_pin_result"].asBool());

    const auto& statics = staticstics::StatusStaticsManager::Instance().GetStatics();
    const auto entry = statics.find(height->GetRunTimeGuid());
    ASSERT_NE(entry, statics.end());
    // The manager holds its entries through a base type; the pin flag belongs to the parameter
    // statistics, hence the cast and the null check before it is read.
    const auto* heightStatics = dynamic_cast<staticstics::ParameterStatics*>(entry->second.get());
    ASSERT_NE(heightStatics, nullptr);
    EXPECT_TRUE(heightStatics->parameter_pin);

    // The flag must be up before the pass, or the count below would prove nothing about the pin.
    // The pass takes it down, so the frame is measured again once and not on every pass.
    ASSERT_TRUE(core.re_run_flag);
    // The reconstruction module is not driven from here on, so the core module has only its kept
    // frame to measure: a count of 6 must become exactly 7.
    const std::uint64_t measured = core.GetFramesMeasured();
    coreFrame();
    EXPECT_EQ(core.GetFramesMeasured(), measured + 1);
    EXPECT_EQ(std::get<0>(core.GetRunTimeMat().processed_frame.first), keptFrame) << "the same frame";
    EXPECT_FALSE(core.re_run_flag);
    UnregisterRunTimeControls();
    command::CommandFactory::ShutDown();
}

}  // namespace
}  // namespace Quorvane::route
