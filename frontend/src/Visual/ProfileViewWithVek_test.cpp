// The 2-D page against the real backend on a calibrated simulated head that
// sees a plate, in a private network namespace on a private X server: the
// live profiles reach the page through the signal hub and are drawn at the
// scene's height.

#include "Visual/RectEntityCompoent.h"

#include "Visual/PageVekTesting.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "command/FrameProfileDataInfo.h"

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

class PageWithVek : public visual::testing::PageVekFixture {
protected:
    void TearDown() override {
        visual::ProfilerProcess::SetProfileRectsStep(nullptr);
        PageVekFixture::TearDown();
    }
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
