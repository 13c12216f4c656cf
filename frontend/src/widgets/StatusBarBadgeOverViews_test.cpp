// The unread badge on a real screen beside a view that draws OpenGL into a
// window of its own (as the 2-D page does): the badge reaches above the
// status bar into the view's corner and must show there whole.

#include "widgets/StatusBar.h"

#include "common/desktop/testing/GuiTesting.h"
#include "model/project/ProjectModulesTesting.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// A view's window as the 2-D views make it: OpenGL drawn straight into it.
class BlackSurface : public QOpenGLWindow {
protected:
    void paintGL() override {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST(StatusBarBadgeOverViews, TheBadgeShowsWholeOverAViewInANativeWindow) {
    InitFrontendResources();
    RegisterHubMetaTypes();
    testing::StartProjectModules();
    {
        auto host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* surface = new BlackSurface();
        QWidget* view = QWidget::createWindowContainer(surface, host.get());
        view->setAttribute(Qt::WA_DontCreateNativeAncestors);
        layout->addWidget(view, 1);
        auto* bar = new StatusBar(host.get());
        layout->addWidget(bar);
        host->resize(800, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

        // Only the badge has a window of its own: the bar beside it, and a
        // widget the host shows later, draw into the host's.
        EXPECT_EQ(bar->internalWinId(), WId(0));
        auto* later = new QLabel("later", host.get());
        later->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(later->internalWinId(), WId(0));

        emit UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(4, "error"));
        QLabel* badge = bar->GetBadge();
        ASSERT_TRUE(testing::WaitFor([&] { return badge->isVisible(); }, 30s));
        const QRect onHost = badge->geometry();
        const int viewBottom = view->mapTo(host.get(), QPoint(0, view->height())).y();
        ASSERT_LT(onHost.top() + 2, viewBottom) << "the badge reaches into the view";

        // Every row of the badge, beside its digit and inside its borders, is its red.
        const int column = onHost.left() + 3;
        const auto badgeShowsWhole = [&] {
            const QImage shot = testing::GrabWidget(host.get());
            for (int y = onHost.top() + 2; y < onHost.bottom() - 1; ++y) {
                if (!testing::ColourNear(testing::ColourAt(shot, QPoint(column, y)), QColor(255, 0, 0), 60)) {
                    return false;
                }
            }
            return true;
        };
        const bool whole = testing::WaitFor(badgeShowsWhole, 30s);
        testing::SaveScreenshot(host.get(), "badge_over_view");
        EXPECT_TRUE(whole) << "the badge is hidden where it meets the view";
    }
    testing::StopProjectModules();
}

}  // namespace
}  // namespace Quorvane::ui
