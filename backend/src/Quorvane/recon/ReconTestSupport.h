#pragma once

// Test helpers of the reconstruction: the simulated head's geometry, the
// parameter file written from it into a private folder, and line points of
// known plane heights as the camera would see them.

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/records/LightPoint.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"
#include "stripcam/Simulation/SensorGeometry.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane::testing {

inline constexpr double kRadian = 0.017453292519943295;

// One main sensor and nothing else.
inline SensorLayoutInfoType SingleSensor() { return {true, "S1", {"S1", 0, 0, 0}, {}, {false, false}}; }

// The default layout of a 2048 x 1536 head whose rows stay below 999.
inline geometry::SensorGeometry DefaultHeadGeometry() {
    geometry::SensorGeometry::Layout layout;
    layout.image_width = 2048;
    layout.image_height = 1536;
    layout.usable_height = 998;
    return *geometry::SensorGeometry::FromLayout(layout);
}

// A private working folder holding "Data/Vek/exparam.txt" with the text.
class ExparamFolder {
public:
    explicit ExparamFolder(const std::string& text, bool write = true) {
        std::filesystem::create_directories(folder_ / "Data/Vek");
        if (write) {
            std::ofstream(folder_ / "Data/Vek/exparam.txt") << text;
        }
        utility::filesystem::SetWorkingDirectory(folder_.Path());
    }
    ~ExparamFolder() { utility::filesystem::SetWorkingDirectory(""); }

private:
    TestFolder folder_;
};

// Per image column, the sub-pixel row at which the camera sees the laser
// line on a surface of the given height profile; columns that see no line
// are left out.
inline std::vector<scan::ImgLightPoint> LinePoints(const geometry::SensorGeometry& geometry,
                                                   const std::function<double(double)>& height,
                                                   int columns, double rowQuantum = 0.0) {
    std::vector<scan::ImgLightPoint> points(static_cast<std::size_t>(columns));
    std::vector<bool> seen(points.size(), false);
    const auto& area = geometry.GetMeasuringArea();
    std::optional<geometry::Pixel> previous;
    for (double x = area.x_min - 5.0; x <= area.x_max + 5.0; x += 0.002) {
        const std::optional<geometry::Pixel> pixel = geometry.ToPixel({x, height(x)});
        if (pixel && previous && std::fabs(pixel->u - previous->u) < 2.0) {
            const double lo = std::fmin(previous->u, pixel->u), hi = std::fmax(previous->u, pixel->u);
            for (int c = static_cast<int>(std::ceil(lo)); c < hi && c < columns; ++c) {
                if (c < 0 || seen[static_cast<std::size_t>(c)]) {
                    continue;
                }
                const double t = (c - previous->u) / (pixel->u - previous->u);
                double row = previous->v + (pixel->v - previous->v) * t;
                if (rowQuantum > 0.0) {
                    row = std::round(row / rowQuantum) * rowQuantum;
                }
                points[static_cast<std::size_t>(c)] = {static_cast<float>(c), static_cast<float>(row), 200, 5};
                seen[static_cast<std::size_t>(c)] = true;
            }
        }
        previous = pixel;
    }
    std::vector<scan::ImgLightPoint> visible;
    for (std::size_t c = 0; c < points.size(); ++c) {
        if (seen[c]) {
            visible.push_back(points[c]);
        }
    }
    return visible;
}

}  // namespace Quorvane::testing
