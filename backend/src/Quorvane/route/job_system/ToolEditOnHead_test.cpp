// A tool edit on the simulated head with the project's default job: a
// position tool measures the highest point of its region on a frame of a
// 10 mm plate; moving the region by an edit measures the same frame again,
// on the plate or beside it as the scene says. Runs in a process of its own
// (the camera library stays loaded for the life of a process).

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/testing/HeadRigTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/testing/OwnProcessTest.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::route {
namespace {

// A plate 10 mm high over X -35 .. -5 along the whole run, bare belt beside it.
constexpr const char* kEditSceneJson = R"({"speed_mm_per_s": 200, "noise_px": 0, "parts": [
    {"type": "plate", "x": -35, "width": 30, "y": 0, "length": 4000, "height": 10}]})";
constexpr double kEditPlateHeight = 10.0;
constexpr double kEditTolerance = 0.3;  // mm: the line's quantisation on the head
constexpr const char* kEditAddGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr const char* kEditParameterGuid = "9114511D-7FB2-4076-9519-3284229B8499";
constexpr const char* kEditPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

std::shared_ptr<tools::Tool> EditedPositionTool() {
    for (const auto& [order, entry] : job::JobManager::Instance().GetDefaultJob()->GetTools()) {
        if (entry.second->GetToolType() == tools::PositionTool::kToolType) {
            return entry.second;
        }
    }
    return nullptr;
}

// The region (left X, bottom Z, width, height) as the desktop program sends
// it: the four values' parameters; the tool itself keeps its own until the
// edit runs.
std::string RegionText(tools::Tool& tool, const std::array<double, 4>& region) {
    auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(
        tool.GetInputParameterByIndex(tools::PositionTool::kRegionIndex));
    Json::Value edits(Json::arrayValue);
    for (std::uint32_t i = 0; i < 4; ++i) {
        auto& value = *group->GetParameter(i);
        double& raw = tools::testing::RawValueOf(value);
        const double kept = raw;
        raw = region[i];
        Json::Value json;
        value.ConvertToJsonValue(json);
        raw = kept;
        edits.append(json);
    }
    return utility::JsonToStdString(edits);
}

double MeasuredZ(const tools::Tool& tool) {
    auto& z = *tools::ParameterUtility::GetOutputValueParameter(
        tool.GetOutputParameters().at(tools::PositionTool::Z));
    return z.GetValid() == 0 ? tools::testing::RawValueOf(z) : std::nan("");
}

TEST(ToolEditOnHead, ARegionEditMeasuresTheSameFrameAgainAsTheSceneSays) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    // The program's tool kinds, known before the project's factory starts.
    tools::AddProfileToolKinds();
    testing::ControlHeadRig rig(kEditSceneJson);
    CoreModule& core = rig.Rig().Core();
    testing::ControlDriver& driver = rig.Driver();

    Json::Value add = testing::DesktopRequest(kEditAddGuid, 7, "AddToolCmd", "ADD");
    add["add_tool_guid"] = kEditPositionKind;
    driver.Request(utility::JsonToStdString(add));
    ASSERT_TRUE(driver.RunUntil([&] { return rig.ReRuns() == 1; }));
    ASSERT_FALSE(testing::ReplyFailed(driver.Replies().back())) << driver.Replies().back();
    const auto tool = EditedPositionTool();
    ASSERT_NE(tool, nullptr);
    rig.CoreFrame();  // the added tool's re-run, on no frame yet

    // Frames of the plate, then the head stops and the last one is kept.
    ASSERT_TRUE(rig.MeasureFramesThenStop(5)) << "the head delivered no frames";
    const auto keptFrame = std::get<0>(core.GetRunTimeMat().processed_frame.first);

    // Each edit is answered, then the kept frame runs again with the new region.
    struct Case {
        const char* what;
        std::array<double, 4> region;
        double z;
    };
    const Case cases[] = {
        {"over the plate", {-30.0, -5.0, 20.0, 30.0}, kEditPlateHeight},
        {"beside the plate", {5.0, -5.0, 20.0, 30.0}, 0.0},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value edit = testing::DesktopRequest(kEditParameterGuid, 7, "UpdateToolParameter",
                                                   "EDIT-" + std::to_string(++number));
        edit["tool_run_time_guid"] = tool->GetRunTimeGuid();
        edit["parameter_serialize_string"] = RegionText(*tool, c.region);
        const int runsBefore = rig.ReRuns();
        driver.Request(utility::JsonToStdString(edit));
        ASSERT_TRUE(driver.RunUntil([&] { return rig.ReRuns() == runsBefore + 1; }));
        const Json::Value& reply = driver.Replies().back();
        ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), "EDIT-" + std::to_string(number));
        ASSERT_TRUE(core.re_run_flag);
        const std::uint64_t measured = core.GetFramesMeasured();
        rig.CoreFrame();
        EXPECT_EQ(core.GetFramesMeasured(), measured + 1);
        EXPECT_EQ(std::get<0>(core.GetRunTimeMat().processed_frame.first), keptFrame) << "the same frame";
        EXPECT_NEAR(MeasuredZ(*tool), c.z, kEditTolerance);
    }

    // Two edits back to back: both answered in order, the later one's region
    // measures the kept frame.
    const std::size_t repliesBefore = driver.Replies().size();
    const int runsBefore = rig.ReRuns();
    for (const Case& c : {cases[1], cases[0]}) {
        Json::Value edit = testing::DesktopRequest(kEditParameterGuid, 7, "UpdateToolParameter",
                                                   "EDIT-" + std::to_string(++number));
        edit["tool_run_time_guid"] = tool->GetRunTimeGuid();
        edit["parameter_serialize_string"] = RegionText(*tool, c.region);
        driver.Request(utility::JsonToStdString(edit));
    }
    ASSERT_TRUE(driver.RunUntil([&] { return rig.ReRuns() == runsBefore + 2; }));
    ASSERT_EQ(driver.Replies().size(), repliesBefore + 2);
    EXPECT_EQ(driver.Replies()[repliesBefore]["run_time_guid"].asString(), "EDIT-3");
    EXPECT_EQ(driver.Replies()[repliesBefore + 1]["run_time_guid"].asString(), "EDIT-4");
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[repliesBefore + 1]))
        << driver.Replies()[repliesBefore + 1];
    rig.CoreFrame();
    EXPECT_EQ(std::get<0>(core.GetRunTimeMat().processed_frame.first), keptFrame);
    EXPECT_NEAR(MeasuredZ(*tool), kEditPlateHeight, kEditTolerance);
}

}  // namespace
}  // namespace Quorvane::route
