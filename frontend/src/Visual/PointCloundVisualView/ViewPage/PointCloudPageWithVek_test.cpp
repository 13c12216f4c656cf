// The surface-mode page against the real backend on a calibrated simulated
// head that sees two plates, in a private network namespace: the backend's
// point-cloud messages reach the page through the point-cloud command, the
// jobs turn them into the shown cloud at the plates' heights, and the panels
// follow the frame-period and frame records.

#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"

#include "Quorvane/core/TaskFlowManager.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"
#include "shell/FrontendResources.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <QLabel>
#include <QProgressBar>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;

const std::string kSurfaceScanModeGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
const std::string kSurfacePlayStateGuid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
constexpr int kSurfaceRunStateChild = 8;

// Two plates along the whole belt: 10 mm over X -30..-10 and 20 mm over
// X 5..25, the belt (0 mm) elsewhere.
constexpr const char* kSurfacePlateScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10},
    {"type": "plate", "x": 5, "width": 20, "y": 0, "length": 600, "height": 20}]})";
// How far a reconstructed height may stand from the scene's (the profiles' tolerance, and the 16-bit step).
constexpr double kSurfaceHeightTolerance = 0.35;

class SurfacePageWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitFrontendResources();
        const auto desc = testing::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        CommandModels::SetCurrentJobLoaded(true);
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
        TaskFlowManager::StartUp();
        page_ = std::make_unique<ui::PointCloundRenderVisualViewWarp>();
        page_->resize(1200, 800);
        page_->show();
    }
    void TearDown() override {
        page_.reset();
        if (TaskFlowManager::IsStartedUp() && !TaskFlowManager::IsDestroyed()) {
            TaskFlowManager::ShutDown();
        }
        testing::StopLogicWithVek();
        CommandModels::SetCurrentJobLoaded(false);
        scope_.reset();
    }

    bool Run(const std::shared_ptr<VekCommand>& command) {
        if (!CommandManager::Instance().CheckChannelIdle(command->GetNetType(), true, "")) {
            ADD_FAILURE() << "the channel is busy before " << command->GetName();
            return false;
        }
        CommandManager::Instance().SendCommand(command, CommandManager::kLogicRoute);
        const bool finished = Until([&] { return command->GetLastStep() == FINISHED; });
        EXPECT_FALSE(command->IsFailed()) << command->GetName() << ": " << command->GetFailureText();
        return finished;
    }
    bool Until(const std::function<bool()>& condition) {
        return testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return condition();
            },
            120s);
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    std::string ModelWithValue(const std::string& guid, int value) {
        const Json::Value* model = testing::FindModel(scope_->models.project_image, guid);
        if (model == nullptr || !(*model)["value"].isObject()) {
            ADD_FAILURE() << "no model " << guid << " in the project";
            return {};
        }
        Json::Value changed = *model;
        changed["value"]["value"] = value;
        return utility::JsonToStdString(changed);
    }
    bool SetLivePlay() {
        auto current = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        current->SetPlayState("{}");
        if (!Run(current) || !scope_->models.global_models.count(kSurfacePlayStateGuid)) {
            return false;
        }
        Json::Value request = scope_->models.global_models[kSurfacePlayStateGuid]->last;
        request["value"]["group"][0]["value"]["value"] = 4;
        request["value"]["group"][kSurfaceRunStateChild]["value"]["value"] = 1;
        auto play = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        return Run(play);
    }

    testing::TestFolder scene_folder_;
    testing::DesktopVek vek_{
        [this](const std::string& root) {
            std::ofstream(scene_folder_ / "scene.json") << kSurfacePlateScene;
            const std::string exparam = root + "/Data/Vek/exparam.txt";
            ASSERT_EQ(
                std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()),
                0);
        },
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
    std::unique_ptr<ui::PointCloundRenderVisualViewWarp> page_;
};

TEST_F(SurfacePageWithVek, PlateCloudsReachThePageAtTheirHeights) {
    ASSERT_TRUE(Run(Make<ProjectGetCmd>(ProjectGetCmd::kGuid))) << vek_.Log();
    const std::string currentJob = scope_->models.project_image["default_job_guid"].asString();
    ASSERT_FALSE(currentJob.empty());
    auto manage = Make<JobManageCmd>(JobManageCmd::kGuid);
    manage->SetJobType(JobManageCmd::kSwitch);
    manage->SetJobInfo(currentJob);
    ASSERT_TRUE(Run(manage)) << vek_.Log();
    ASSERT_TRUE(SetLivePlay()) << vek_.Log();
    auto scanMode = Make<ScanModelCmd>(ScanModelCmd::kGuid);
    scanMode->SetScanModel(ModelWithValue(kSurfaceScanModeGuid, 2));
    ASSERT_TRUE(Run(scanMode)) << vek_.Log();

    visual::PointCloudVisualWidget& view = *page_->GetVisualWidget();
    // A shown cloud with points on both plates.
    std::size_t high = 0;
    std::size_t low = 0;
    std::size_t matching = 0;
    std::size_t checked = 0;
    ASSERT_TRUE(Until([&] {
        const auto& shown = view.GetShownDataSet();
        if (!shown) {
            return false;
        }
        high = low = matching = checked = 0;
        for (const auto& p : shown->cloud->points) {
            const double expected = p.x > -29 && p.x < -11
                                        ? 10.0
                                        : (p.x > 6 && p.x < 24 ? 20.0 : (p.x > -9 && p.x < 4 ? 0.0 : -1.0));
            if (expected < 0) {
                continue;
            }
            ++checked;
            if (std::abs(p.y - expected) < kSurfaceHeightTolerance) {
                ++matching;
                high += expected == 20.0;
                low += expected == 10.0;
            }
        }
        return high > 100 && low > 100;
    })) << "high "
        << high << " low " << low << "\n"
        << vek_.Log();
    EXPECT_GT(matching, checked * 9 / 10) << matching << " of " << checked;
    EXPECT_TRUE(view.GetVisualizer().contains(visual::PointCloudVisualWidget::kCloudId));
    EXPECT_EQ(page_->GetReferenceInfo()->FrameIdValue()->text(),
              QString::number(view.GetShownDataSet()->frame_id));
    EXPECT_FALSE(page_->GetReferenceInfo()->GroupValue()->text().isEmpty());
    // The frame-period column counts the rows.
    ASSERT_TRUE(Until([&] { return page_->GetFramePeriodInfo()->RowBar()->maximum() > 0; })) << vek_.Log();
    EXPECT_GT(page_->GetFramePeriodInfo()->RowLabel()->text().toInt(), 0);
    testing::SaveScreenshot(page_.get(), "surface_page_with_vek");
}

}  // namespace
}  // namespace Quorvane::command
