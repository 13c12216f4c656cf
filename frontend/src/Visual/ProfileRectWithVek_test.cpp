// The active tool's region on the 2-D page against the real backend on the
// simulated head, in a private network namespace on a private X server: a
// position tool added to the sensor's job shows its region in the profile
// plot, a drag of the region's centre by the mouse comes back as the
// sensor's job, and the region is built again where it was left.

#include "Visual/PrimitiveManipulator.h"

#include "Visual/ManipulatorVekTesting.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "command/FrameProfileDataInfo.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

namespace Quorvane::visual {
namespace {

using Quorvane::testing::RunToFinish;
using Quorvane::testing::ExclusiveChannelFree;
using Quorvane::testing::UntilChannelFreeAnd;

constexpr const char* kPositionToolKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

class ProfileRectWithVek : public testing::ManipulatorVekTest {
protected:
    void SetUp() override {
        fonts_ = QDir::currentPath();
        QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);
        ManipulatorVekTest::SetUp();
    }
    void TearDown() override {
        ProfilerProcess::SetProfileRectsStep(nullptr);
        ManipulatorVekTest::TearDown();
        QDir::setCurrent(fonts_);
    }

    // The tool's first region among the entities.
    static const RectEntityCompoent* Region(const std::string& tool) {
        for (const auto& [id, rect] : PrimitiveManipulator::Instance().GetEntitySystem()->Rects()) {
            if (rect.owner == tool) {
                return &rect;
            }
        }
        return nullptr;
    }
    static void Mouse(QWidget& view, QEvent::Type type, ImVec2 at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at.x, at.y),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    QString fonts_;
};

TEST_F(ProfileRectWithVek, ADraggedRegionComesBackAsTheSensorsJobAndIsDrawnWhereItWasLeft) {
    ASSERT_TRUE(RunToFinish(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) << vek_.Log();
    ASSERT_TRUE(UntilChannelFreeAnd([] { return FrontendProject::Instance().GetCurrentJob() != nullptr; }))
        << vek_.Log();
    auto add = Make<command::AddToolCmd>(command::AddToolCmd::kGuid);
    add->SetToolKindGuid(kPositionToolKind);
    ASSERT_TRUE(RunToFinish(add)) << vek_.Log();
    std::string tool;
    ASSERT_TRUE(UntilChannelFreeAnd([&] {
        const auto only = OnlyTool();
        tool = only ? only->GetRunTimeGuid() : std::string();
        return only && Region(tool) != nullptr;
    })) << vek_.Log();
    const RectEntityCompoent region = *Region(tool);
    const std::string xGuid = region.parameter_slots[0].guid;
    const double toolX = Number(tool, xGuid);
    // The profile's and the view's reach around the region (a new tool's region may be empty).
    const double width = std::max(std::abs(region.parameter_slots[2].value), 10.0);
    const double centreX = region.parameter_slots[0].value;
    const double centreZ = region.parameter_slots[1].value;
    ASSERT_FALSE(std::isnan(toolX));

    ProfilerVisualView view;
    view.resize(900, 700);
    view.SetDisplayMode(1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(QString::fromStdString(tool), true);
    // A profile across the region, so that the plot draws the tool's primitives.
    auto frame = std::make_shared<command::FrameProfileDataInfo>();
    auto profile = std::make_shared<command::FrameProfileDataInfo::ProfileDataInfo>();
    for (double x = centreX - 2.0 * width; x <= centreX + 2.0 * width; x += 0.1) {
        profile->x_values.push_back(static_cast<float>(x));
        profile->z_values.push_back(static_cast<float>(centreZ));
    }
    frame->top_profile = {{profile}, "Top"};
    // The sensor's own frames may reach the view whenever the channel is
    // waited on (late, on a busy machine), and one without a top profile
    // draws no regions: the test's frame is shown again before every drag.
    const auto showFrame = [&] { emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame); };
    showFrame();

    ImVec2 centre;
    double unitsPerPixel = 0.0;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        centre = plot::PlotToPixels(centreX, centreZ);
        unitsPerPixel = plot::PixelsToPlot(ImVec2(1, 0)).x - plot::PixelsToPlot(ImVec2(0, 0)).x;
    });
    view.grabFramebuffer();
    view.grabFramebuffer();
    ASSERT_GT(unitsPerPixel, 0.0);
    // The centre handle by the mouse: hover, press, move 40 pixels, let go. A
    // drag let go while the channel is busy is refused and leaves the region
    // where it was; on a busy machine a command of the program's own may take
    // the channel between the check and the release, so a refused drag is
    // made again.
    const ImVec2 grab(std::floor(centre.x), std::floor(centre.y));
    const ImVec2 dropped(grab.x + 40.0f, grab.y);
    const double sentX = toolX + 40.0 * unitsPerPixel;
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        ASSERT_TRUE(UntilChannelFreeAnd([] { return true; }));
        showFrame();
        Mouse(view, QEvent::MouseMove, grab, Qt::NoButton);
        view.grabFramebuffer();
        view.grabFramebuffer();
        Mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        view.grabFramebuffer();
        for (int step = 1; step <= 4; ++step) {
            Mouse(view, QEvent::MouseMove, ImVec2(grab.x + 10.0f * step, grab.y), Qt::LeftButton);
            view.grabFramebuffer();
        }
        Mouse(view, QEvent::MouseButtonRelease, dropped, Qt::NoButton);
        view.grabFramebuffer();
        moved = Quorvane::testing::WaitFor(
            [&] { return ExclusiveChannelFree() && std::abs(Number(tool, xGuid) - sentX) < 0.05; },
            std::chrono::seconds(20));
        // A refused drag leaves the value as it was; anything else is no retry's business.
        if (!moved && std::abs(Number(tool, xGuid) - toolX) > 0.05) {
            break;
        }
    }

    // The sensor's job comes back with the region's new place; the rebuilt
    // region is drawn there.
    ASSERT_TRUE(UntilChannelFreeAnd([&] { return std::abs(Number(tool, xGuid) - sentX) < 0.05; }))
        << Number(tool, xGuid) << " against " << sentX << " (was " << toolX << ")\n"
        << vek_.Log();
    ASSERT_TRUE(UntilChannelFreeAnd([&] {
        const RectEntityCompoent* rebuilt = Region(tool);
        return rebuilt != nullptr &&
               std::abs(rebuilt->parameter_slots[0].value - (centreX + sentX - toolX)) < 0.05;
    }));
    view.grabFramebuffer();
    const QImage image = view.grabFramebuffer();
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/profile_region_dragged.png");
}

}  // namespace
}  // namespace Quorvane::visual
