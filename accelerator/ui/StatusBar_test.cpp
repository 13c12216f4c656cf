#include "accelerator/ui/StatusBar.h"

#include "accelerator/ui/AcceleratorStartup.h"

#include "accelerator/ui/testing/FakeServiceControl.h"
#include "common/desktop/Ribbon.h"

#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>

namespace {

using Quorvane::ui::StatusBar;
using Quorvane::ui::testing::FakeServiceControl;

TEST(AcceleratorStatusBar, TheIndicatorFollowsTheServiceFromTheFirstPoll) {
    Quorvane::ui::InitAcceleratorResources();
    auto service = std::make_shared<FakeServiceControl>();
    service->Set(true, true);
    StatusBar bar({}, service, std::chrono::milliseconds(50));
    // Read at once, not claimed before it is known.
    EXPECT_TRUE(
        Quorvane::testing::WaitFor([&] { return bar.GetServiceState() == StatusBar::ServiceState::Running; },
                                   std::chrono::milliseconds(10000)));
    EXPECT_EQ(bar.GetStateIconPath(), ":/app/app/medium/point_start.png");
    EXPECT_EQ(bar.GetStateIcon()->toolTip(), "Local service registered and running.");

    const struct {
        bool registered;
        bool running;
        bool fails;
        StatusBar::ServiceState state;
        const char* icon;
        const char* tip;
    } cases[] = {
        {true, false, false, StatusBar::ServiceState::Registered, ":/app/app/medium/point_mid.png",
         "Local service registered but not running."},
        {false, false, false, StatusBar::ServiceState::NotRegistered, ":/app/app/medium/point_stop.png",
         "Local service not registered."},
        {true, true, true, StatusBar::ServiceState::Unknown, ":/app/app/medium/point_unknown.png",
         "The state of the local service is unknown."},
        {true, true, false, StatusBar::ServiceState::Running, ":/app/app/medium/point_start.png",
         "Local service registered and running."},
    };
    for (const auto& c : cases) {
        FakeServiceControl::Behaviour behaviour;
        behaviour.queries_fail = c.fails;
        service->SetBehaviour(behaviour);
        service->Set(c.registered, c.running);
        EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return bar.GetServiceState() == c.state; },
                                               std::chrono::milliseconds(10000)))
            << c.icon;
        EXPECT_EQ(bar.GetStateIconPath(), c.icon);
        EXPECT_EQ(bar.GetStateIcon()->toolTip(), c.tip);
        EXPECT_FALSE(bar.GetStateIcon()->pixmap(Qt::ReturnByValue).isNull());
    }
}

TEST(AcceleratorStatusBar, ProgressRunsByTicksAndStopsAtOneHundred) {
    StatusBar bar({}, nullptr);
    bar.show();
    QProgressBar* progress = bar.GetProgressBar();
    EXPECT_FALSE(progress->isVisible());
    bar.StartCommandProgress();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(
        Quorvane::testing::WaitFor([&] { return progress->value() >= 3; }, std::chrono::milliseconds(10000)));
    bar.StartCommandProgress();
    EXPECT_EQ(progress->value(), 0) << "a second start begins again";
    bar.StopCommandProgress();
    EXPECT_EQ(progress->value(), 100);
    EXPECT_FALSE(progress->isVisible());
}

TEST(AcceleratorStatusBar, TheLogButtonShowsAndHidesTheLogDock) {
    QDockWidget dock;
    dock.show();
    StatusBar bar({{"LOG_PANEL", &dock}}, nullptr);
    EXPECT_FALSE(bar.GetLogButton()->isChecked());
    bar.GetLogButton()->setChecked(false);
    bar.GetLogButton()->toggle();
    EXPECT_TRUE(dock.isVisible());
    EXPECT_EQ(bar.GetLogIconPath(), ":/app/app/medium/logopen.png");
    bar.GetLogButton()->toggle();
    EXPECT_FALSE(dock.isVisible());
    EXPECT_EQ(bar.GetLogIconPath(), ":/app/app/medium/logclose.png");
}

}  // namespace
