// A statistics pin on the simulated head: a position tool of the default job
// measures frames of a plate; pinning its height rebuilds the statistics and
// the core module measures the frame it kept once more, without a new frame.
// Runs in a process of its own (the camera library stays loaded for the life
// of a process).

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ParameterStatics.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/route/job_system/StatisticsParamsPinControl.h"
#include "Quorvane/route/testing/HeadRigTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/testing/OwnProcessTest.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

constexpr const char* kPinSceneJson = R"({"speed_mm_per_s": 200, "noise_px": 0, "parts": [
    {"type": "plate", "x": -20, "width": 40, "y": 0, "length": 4000, "height": 8}]})";
constexpr const char* kPinAddGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr const char* kPinPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
constexpr std::uint32_t kPinModules = testing::ControlHeadRig::kToolModules;

// Returns the first position tool in the job's order, or null when there is none, which the test
// checks before using it. The job stores a pair for each order number, and its second member is
// the tool.
std::shared_ptr<tools::Tool> PinnedPositionTool() {
    for (const auto& [order, entry] : job::JobManager::Instance().GetDefaultJob()->GetTools()) {
        if (entry.second->GetToolType() == tools::PositionTool::kToolType) {
            return entry.second;
        }
    }
    return nullptr;
}

TEST(StatisticsPinOnHead, APinRebuildsTheStatisticsAndMeasuresTheKeptFrameAgain) {
    // A true result means that the test body is not to run in this process, so nothing below may
    // be moved above this check.
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    // The add request below names its tool kind by guid, so the profile tool kinds have to be
    // known before it is handled.
    tools::AddProfileToolKinds();
    testing::ControlHeadRig rig(kPinSceneJson);
    CoreModule& core = rig.Rig().Core();
    testing::ControlDriver& driver = rig.Driver();
    // The rig is given handlers for the two pin visitors here; without them they would count as
    // dropped and the pin would end in an error. Both are walked with the same module mask.
    driver.Handle<StatisticsParamsVekVisitor>(
        [](StatisticsParamsVekVisitor& visitor) { testing::WalkVisitor(visitor, kPinModules); });
    driver.Handle<StatisticsParamsPinCmdVekResultToFrontend>(
        [](StatisticsParamsPinCmdVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, kPinModules);
        });

    Json::Value add = testing::DesktopRequest(kPinAddGuid, 7, "AddToolCmd", "ADD");
    add["add_tool_guid"] = kPinPositionKind;
    driver.Request(utility::JsonToStdString(add));
    // Adding a tool causes a re-run of its own. It is counted here as the first, which is why the
    // pin below waits for a count of two.
    ASSERT_TRUE(driver.RunUntil([&] { return rig.ReRuns() == 1; }));
    const auto tool = PinnedPositionTool();
    ASSERT_NE(tool, nullptr);
    // Runs the core once after the add, so that a re-run requested by it is not still open when
    // the pin's re-run is checked.
    rig.CoreFrame();
    ASSERT_TRUE(rig.MeasureFramesThenStop(5)) << "the head delivered no frames";
    // Taken after the head has stopped, so no new frame can replace it before the comparison at
    // the end of the test.
    const auto keptFrame = std::get<0>(core.GetRunTimeMat().processed_frame.first);

    // The height is shown, as the desktop program does before pinning it;
    // only outputs that are shown have statistics.
    const auto& height = tool->GetOutputParameters().at(tools::PositionTool::Z);
    tools::ParameterUtility::GetOutputValueParameter(height)->SetActive(true);
    Json::Value pin = testing::DesktopRequest("58688EA0-A877-419E-9F76-464099BCF439", 52,
                                              "StatisticsParamsPinCmd", "PIN-1");
    pin["tool_runtime_guid"] = tool->GetRunTimeGuid();
    pin["tool_param_runtime_guid"] = height->GetRunTimeGuid();
    pin["tool_param_pin"] = true;
    driver.Request(utility::JsonToStdString(pin));
    // The re-run count is compared first, so back() is read only after the second re-run, by which
    // time there are replies to look at. The run-time guid then tells the pin's reply from the one
    // to the add request.
    ASSERT_TRUE(driver.RunUntil(
        [&] { return rig.ReRuns() == 2 && driver.Replies().back()["run_time_guid"].asString() == "PIN-1"; }));
    const Json::Value& reply = driver.Replies().back();
    ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "PIN-1");
    EXPECT_TRUE(reply["tool_param_pin_result"].asBool());

    const auto& statics = staticstics::StatusStaticsManager::Instance().GetStatics();
    // Looked up after the reply, because the pin rebuilds the statistics and an entry fetched
    // earlier might no longer be the current one.
    const auto entry = statics.find(height->GetRunTimeGuid());
    ASSERT_NE(entry, statics.end());
    const auto* heightStatics = dynamic_cast<staticstics::ParameterStatics*>(entry->second.get());
    ASSERT_NE(heightStatics, nullptr);
    EXPECT_TRUE(heightStatics->parameter_pin);

    // The request for a re-run is still open here, as no core frame has run since the pin. The
    // next one must measure exactly once more, for example 6 after 5, on the same frame, and clear
    // the flag; otherwise every later pass would measure again.
    ASSERT_TRUE(core.re_run_flag);
    const std::uint64_t measured = core.GetFramesMeasured();
    rig.CoreFrame();
    EXPECT_EQ(core.GetFramesMeasured(), measured + 1);
    EXPECT_EQ(std::get<0>(core.GetRunTimeMat().processed_frame.first), keptFrame) << "the same frame";
    EXPECT_FALSE(core.re_run_flag);
}

}  // namespace
}  // namespace Quorvane::route
