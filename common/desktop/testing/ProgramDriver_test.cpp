// Reading the profile's row out of a screenshot of the 2-D plot.

#include "common/desktop/testing/ProgramDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace Quorvane::testing {
namespace {

// A 41 x 200 plot, one pixel a unit, z 0 at the bottom, with the profile's
// red line one pixel thick at `lineRow`, the measuring area's red frame along
// the plot's bottom edge and, optionally, a red cross (a tool result's label)
// in the columns around x = 20 below the line.
Shot PlotShot(int lineRow, bool cross) {
    Shot shot;
    shot.area = QRect(100, 50, 41, 200);
    shot.image = QImage(shot.area.size(), QImage::Format_RGB32);
    shot.image.fill(Qt::black);
    const QRgb red = qRgb(230, 20, 20);
    for (int x = 0; x < shot.image.width(); ++x) {
        shot.image.setPixel(x, lineRow, red);
        shot.image.setPixel(x, shot.image.height() - 2, red);
    }
    if (cross) {
        for (int i = 0; i < 24; ++i) {
            for (int thick = 0; thick < 3; ++thick) {
                shot.image.setPixel(8 + i + thick, lineRow + 6 + i, red);
                shot.image.setPixel(31 - i + thick, lineRow + 6 + i, red);
            }
        }
    }
    return shot;
}

PlotOnScreen PlotOf(const Shot& shot) {
    PlotOnScreen plot;
    plot.area = QRectF(shot.area);
    plot.x_min = 0, plot.x_max = 41, plot.z_min = 0, plot.z_max = 200;
    return plot;
}

TEST(ProfileRowAt, IsTheLinesRowEvenWithAResultsCrossBelowItAndTheFrameAtTheEdge) {
    for (const bool cross : {false, true}) {
        SCOPED_TRACE(cross);
        const Shot shot = PlotShot(60, cross);
        const PlotOnScreen plot = PlotOf(shot);
        for (const double x : {5.0, 20.0, 35.0}) {
            const auto row = ProfileRowAt(shot, plot, x);
            ASSERT_TRUE(row) << x;
            EXPECT_NEAR(plot.PlotZ(*row), plot.PlotZ(shot.area.y() + 60), 1.0) << x;
        }
    }
}

TEST(ProfileRowAt, NoProfileColourGivesNoRow) {
    Shot shot = PlotShot(60, false);
    shot.image.fill(Qt::black);
    EXPECT_FALSE(ProfileRowAt(shot, PlotOf(shot), 20.0));
    // A column off the shot reads nothing either.
    EXPECT_FALSE(ProfileRowAt(PlotShot(60, false), PlotOf(shot), 500.0));
}

}  // namespace
}  // namespace Quorvane::testing
