// The 2-D page against the real backend on a calibrated simulated head that
// sees a plate, in a private network namespace on a private X server: the
// live profiles reach the page through the signal hub and are drawn at the
// scene's height.

#include "Visual/RectEntityCompoent.h"

#include "Visual/ProfilerProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/FrameProfileDataInfo.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Quorvane;
namespace vek = Quorvane::testing;
using namespace std::chrono_literals;

// A 10 mm plate over x -30 .. -10 along the whole belt, the belt (0 mm) elsewhere.
constexpr const char* kPlateScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10}]})";

class PageWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        fonts_ = QDir::currentPath();
        QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);
        const auto desc = vek::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        ASSERT_TRUE(vek::StartLogicWithVek(desc)) << vek_.Log();
    }
    void TearDown() override {
        visual::ProfilerProcess::SetProfileRectsStep(nullptr);
        vek::StopLogicWithVek();
        scope_.reset();
        QDir::setCurrent(fonts_);
    }

    // Sends the command and runs the router until it has finished.
    bool Finish(const std::shared_ptr<command::VekCommand>& cmd) {
        using command::CommandManager;
        if (!cmd || !CommandManager::Instance().CheckChannelIdle(cmd->GetNetType(), true, "")) {
            return false;
        }
        CommandManager::Instance().SendCommand(cmd, CommandManager::kLogicRoute);
        return vek::WaitFor(
                   [&] {
                       ui::UICmdRouter::Instance().ProcessCommands();
                       return cmd->GetLastStep() == command::CommandObjectType::FINISHED;
                   },
                   120s) &&
               !cmd->IsFailed();
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    // The project, its current job started afresh, and live play on (the play
    // event 4 with the run state 1 on the play-state model the sensor sent).
    bool StartLivePlay() {
        constexpr const char* kPlayStateModel = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
        if (!Finish(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) {
            return false;
        }
        auto manage = Make<command::JobManageCmd>(command::JobManageCmd::kGuid);
        manage->SetJobType(command::JobManageCmd::kSwitch);
        manage->SetJobInfo(scope_->models.project_image["default_job_guid"].asString());
        auto current = Make<command::PlayStateCmd>(command::PlayStateCmd::kGuid);
        current->SetPlayState("{}");
        if (!Finish(manage) || !Finish(current) || !scope_->models.global_models.count(kPlayStateModel)) {
            return false;
        }
        Json::Value request = scope_->models.global_models[kPlayStateModel]->last;
        request["value"]["group"][0]["value"]["value"] = 4;
        request["value"]["group"][8]["value"]["value"] = 1;
        auto play = Make<command::PlayStateCmd>(command::PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        return Finish(play);
    }

    QString fonts_;
    vek::TestFolder scene_folder_;
    vek::DesktopVek vek_{
        vek::CalibratedHeadSeeing(scene_folder_ / "scene.json", kPlateScene, STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string device_id_;
    std::unique_ptr<vek::CommandFamilyScope> scope_;
};

TEST_F(PageWithVek, LiveProfilesAreDrawnAtThePlatesHeight) {
    visual::ProfilerVisualView view;
    view.resize(1000, 800);
    view.SetDisplayMode(1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(StartLivePlay()) << vek_.Log();
    int frames = 0;
    std::shared_ptr<command::FrameProfileDataInfo> last;
    ASSERT_TRUE(vek::WaitFor(
        [&] {
            ui::UICmdRouter::Instance().ProcessCommands();
            QCoreApplication::processEvents();
            const auto& frame = view.GetProfileProcess()->GetFrameData();
            if (frame && frame != last) {
                last = frame;
                ++frames;
            }
            return frames >= 3;
        },
        120s))
        << vek_.Log();
    // Stop drawing new frames while the picture is checked.
    view.SetDisplayMode(2);
    view.SetDisplayMode(1);
    ImVec2 plate, belt;
    visual::ProfilerProcess::SetProfileRectsStep([&](const visual::ProfileAnchor&) {
        plate = visual::plot::PlotToPixels(-15.0, 10.0);
        belt = visual::plot::PlotToPixels(-15.0, 0.0);
    });
    view.grabFramebuffer();
    ASSERT_TRUE(view.GetProfileProcess()->GetShowData());
    const QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/profile_page_with_vek.png");
    // The profile's pixels in the plate's column: their middle lies within a
    // pixel of the row of 10 mm (the point's square marker is 5 pixels high).
    const int column = static_cast<int>(std::lround(plate.x));
    int first = -1, lastRow = -1;
    for (int y = static_cast<int>(plate.y) - 40; y <= static_cast<int>(belt.y); ++y) {
        const QRgb c = image.pixel(column, y);
        const bool source = qGreen(c) > 120 && qRed(c) < 60;  // the source's green
        const bool top = qRed(c) > 200 && qGreen(c) < 60;     // the combined top profile's red
        if (source || top) {
            first = first < 0 ? y : first;
            lastRow = y;
        }
    }
    ASSERT_GE(first, 0) << "no profile pixel in the plate's column";
    EXPECT_NEAR(0.5 * (first + lastRow), plate.y, 1.0);
    EXPECT_LE(lastRow - first, 8) << "one height, not a spread";
}

}  // namespace
