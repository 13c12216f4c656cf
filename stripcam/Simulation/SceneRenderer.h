#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "stripcam/Simulation/SensorGeometry.h"
#include "stripcam/Simulation/SimScene.h"

namespace QuorvaneSDK::Simulation {

// The part of the geometry's image that the head delivers: its size, and
// where its first pixel lies in the geometry's pixel coordinates.
struct RenderWindow {
    uint32_t width = 0;
    uint32_t height = 0;
    double left = 0;
    double top = 0;
};

// The laser line as one camera frame sees it: per column of the window the
// line-centre row (NaN where the column shows no line) and its brightness.
struct LineImage {
    std::vector<float> rows;
    std::vector<uint8_t> intensity;
};

// Renders the laser line of a scene through a head's geometry. Buffers are
// kept between frames; one renderer serves one thread.
class SceneRenderer {
public:
    SceneRenderer(const SimScene& scene, const Quorvane::geometry::SensorGeometry& geometry);

    // The line at conveyor position `belt` (mm). `brightness` (0..1) scales
    // the reflected light (laser power, exposure); `seed` makes the line
    // noise of one frame repeatable.
    const LineImage& Render(double belt, const RenderWindow& window, double brightness, uint64_t seed);

    // Draws `line` into an 8-bit image of the window's size as a Gaussian
    // profile across each column; pixel r covers rows r to r + 1.
    static void DrawLine(const LineImage& line, const RenderWindow& window, uint8_t* pixels);

    const SimScene& GetScene() const { return scene_; }
    const Quorvane::geometry::SensorGeometry& GetGeometry() const { return geometry_; }

private:
    struct Sample {
        double z;
        double u;
        double v;
        double reflectance;
        bool visible;
        // The last projection of this sample's column of the plane: most
        // samples keep their height from frame to frame.
        double projected_z = std::numeric_limits<double>::quiet_NaN();
        std::optional<Quorvane::geometry::Pixel> pixel;
    };
    bool Occluded(double x, double z, double belt) const;
    void RenderClean(double belt, const RenderWindow& window, double brightness);
    void CollectParts(double belt);

    const SimScene scene_;
    const Quorvane::geometry::SensorGeometry geometry_;
    double x_begin_ = 0;
    double x_step_ = 0;
    size_t sample_count_ = 0;
    double reach_ = 0;                      // belt distance a view ray needs to clear the scene
    std::vector<ScenePart> under_laser_;    // parts that cross the laser plane now
    std::vector<ScenePart> toward_camera_;  // parts a view ray may pass over
    double toward_top_ = 0;                 // the tallest of them
    std::vector<Sample> samples_;
    std::vector<float> best_height_;
    std::vector<double> noise_table_;
    LineImage clean_;  // the last line without noise, and what it was rendered for
    double last_belt_ = -1;
    double last_brightness_ = -1;
    RenderWindow last_window_;
    LineImage line_;
};

}  // namespace QuorvaneSDK::Simulation
