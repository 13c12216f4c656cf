#pragma once

// The two-plate scene the programs' road tests measure, and the check that a
// screenshot of the 2-D view draws its profile at the scene's heights.

#include "common/desktop/testing/ProgramDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane::testing {

// Two plates along the whole belt: 10 mm over x -30 .. -10 and 20 mm over
// x 5 .. 25, the belt (0 mm) elsewhere.
constexpr const char* kTwoPlateScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10},
    {"type": "plate", "x": 5, "width": 20, "y": 0, "length": 600, "height": 20}]})";

struct SceneSpot {
    double x;
    double height;
};
// Across the belt, away from the plates' edges.
inline const std::vector<SceneSpot> kTwoPlateSpots{
    {-35.0, 0.0}, {-20.0, 10.0}, {-2.5, 0.0}, {15.0, 20.0}, {32.0, 0.0}};

// The drawn line sits at the scene's heights along the plot.
inline void ExpectProfileAtSceneHeights(const Shot& shot, const PlotOnScreen& plot) {
    int checked = 0;
    for (const SceneSpot& spot : kTwoPlateSpots) {
        if (spot.x < plot.x_min + 1 || spot.x > plot.x_max - 1) {
            continue;
        }
        ++checked;
        const auto row = ProfileRowAt(shot, plot, spot.x);
        ASSERT_TRUE(row) << "no profile drawn at x " << spot.x << " mm in " << shot.path.toStdString();
        // Half a millimetre, and the markers' few pixels.
        EXPECT_NEAR(plot.PlotZ(*row), spot.height, 0.5 + 4.0 / plot.PixelsPerUnitZ())
            << "at x " << spot.x << " mm";
    }
    EXPECT_GE(checked, 3) << "the plot shows too little of the belt: x " << plot.x_min << " .. "
                          << plot.x_max;
}

// A screenshot the program took through its automation socket, with where it lies.
inline Shot TakeShot(ProgramDriver& driver, const QString& path, const QString& inWindowOf) {
    Shot shot;
    shot.path = path;
    const QJsonObject answer = driver.Ask({{"do", "screenshot"}, {"path", path}, {"name", inWindowOf}});
    EXPECT_TRUE(answer["ok"].toBool())
        << path.toStdString() << ": " << answer["error"].toString().toStdString();
    shot.area = RectOf(answer);
    shot.image = QImage(path).convertToFormat(QImage::Format_RGB32);
    return shot;
}

// The 2-D view's screenshot checked at the scene's heights.
inline void ExpectViewAtSceneHeights(ProgramDriver& driver, const QString& path) {
    const auto view = driver.First("ProfilerVisualView");
    ASSERT_TRUE(view);
    const QJsonObject frame = driver.Invoke("ProfilerVisualView", "PlotFrame");
    const Shot shot = TakeShot(driver, path, "ProfilerVisualView");
    ASSERT_TRUE(frame["drawn"].toBool()) << QJsonDocument(frame).toJson().toStdString();
    ExpectProfileAtSceneHeights(shot, PlotFrom(frame, RectOf(*view)));
}

}  // namespace Quorvane::testing
