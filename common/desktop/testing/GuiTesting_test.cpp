/*
 * Checks the probes on an image painted in memory, then the waiting and screenshot path on a real
 * widget, and last the environment the test program's main prepares. The first test needs no
 * window, while the others depend on the application and the private folders set up before the
 * tests run.
 */
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace Quorvane::testing {
namespace {

using namespace std::chrono_literals;

// The rectangle covers rows 5 to 7 and columns 10 to 29. Its colour (250, 10, 10) is 5, 10 and 10
// away from pure red, so a tolerance of 10 just matches.
TEST(GuiTesting, ProbesFindRowsAndColumnsOfAColour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(10, 5, 20, 3, QColor(250, 10, 10));
    // The painter must let go of the image before its pixels are read.
    painter.end();
    EXPECT_TRUE(ColourNear(ColourAt(image, {15, 6}), QColor(255, 0, 0), 10));
    EXPECT_FALSE(ColourNear(ColourAt(image, {15, 9}), QColor(255, 0, 0), 10));
    EXPECT_FALSE(ColourAt(image, {99, 99}).isValid());
    EXPECT_EQ(RowsOfColour(image, Qt::red, 10, 20), (std::vector<int>{5, 6, 7}));
    // Each row holds 20 matching pixels, so asking for 21 finds none.
    EXPECT_EQ(RowsOfColour(image, Qt::red, 10, 21), std::vector<int>{});
    const std::vector<int> columns = ColumnsOfColour(image, Qt::red, 10);
    ASSERT_EQ(columns.size(), 20u);
    EXPECT_EQ(columns.front(), 10);
    EXPECT_EQ(columns.back(), 29);
}

TEST(GuiTesting, WaitForRunsTheEventLoopAndScreenshotsLandBelowTheBuild) {
    bool fired = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    EXPECT_TRUE(WaitFor([&] { return fired; }, 10s));
    EXPECT_FALSE(WaitFor([] { return false; }, 20ms));

    QWidget widget;
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    widget.setPalette(palette);
    widget.resize(64, 48);
    widget.show();
    const QString path = SaveScreenshot(&widget, "green");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(
        "/screenshots/GuiTesting.WaitForRunsTheEventLoopAndScreenshotsLandBelowTheBuild/green.png"));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_TRUE(ColourNear(ColourAt(saved, {32, 24}), QColor(0, 200, 0), 16));
    // The folder goes only if it is empty, so other screenshots in it would survive.
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).path());
}

TEST(GuiTesting, EachRunHasItsOwnHome) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home).find("quorvane-gui-test-"), std::string::npos);
    EXPECT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

}  // namespace
}  // namespace Quorvane::testing
