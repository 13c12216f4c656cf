/*
 * Checks the scene model against heights worked out by hand, and the line renderer against the
 * scene's geometry. Scene tests parse JSON text and probe points of the belt; renderer tests build
 * a geometry from the scene's layout, render a belt position and compare rows and intensities. A
 * slow reference renderer in the middle recomputes each sample from nothing, and the real one has
 * to match it exactly. Counters of lit or compared columns keep a test from passing on an empty
 * line.
 */
#include "stripcam/Simulation/SimScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "stripcam/Simulation/SceneRenderer.h"

namespace QuorvaneSDK::Simulation {
namespace {

TEST(SimScene, EveryPartKindHasItsProfile) {
    const SimScene scene = SimScene::FromJson(R"({
      "parts": [
        {"type": "plate", "x": 0, "width": 10, "y": 0, "length": 10, "height": 4},
        {"type": "step", "x": 0, "width": 20, "y": 20, "length": 10, "height": 3, "step_at": 5, "step_height": 9},
        {"type": "groove", "x": 0, "width": 20, "y": 40, "length": 10, "height": 8, "groove_width": 4, "depth": 5},
        {"type": "hole", "x": 0, "width": 20, "y": 60, "length": 20, "height": 6, "diameter": 8},
        {"type": "cylinder", "x": 0, "width": 10, "y": 90, "length": 10, "reflectance": 0.3}
      ]})");
    struct Probe {
        double x, y, height;
    };
    // The groove lies in the middle of its plate, so x = 10 reads 8 - 5 = 3 while x = 2 reads 8.
    // The hole goes down to the belt. The cylinder has radius 5, so 4.5 mm off its axis it is 5 +
    // sqrt(4.75), about 7.18 high. The last probe sits on the cylinder's end, 90 + 10, which is
    // exclusive and already belt.
    for (const Probe& p : std::vector<Probe>{{5, 5, 4},
                                             {12, 5, 0},
                                             {2, 25, 3},
                                             {6, 25, 9},
                                             {2, 45, 8},
                                             {10, 45, 3},
                                             {10, 70, 0},
                                             {1, 61, 6},
                                             {5, 95, 10},
                                             {0.5, 95, 5 + std::sqrt(25 - 4.5 * 4.5)},
                                             {5, 100, 0}}) {
        EXPECT_NEAR(scene.HeightAt(p.x, p.y), p.height, 1e-9) << p.x << ", " << p.y;
    }
    EXPECT_DOUBLE_EQ(scene.ReflectanceAt(5, 95), 0.3);
    EXPECT_DOUBLE_EQ(scene.ReflectanceAt(5, 5), scene.reflectance);
    EXPECT_DOUBLE_EQ(scene.MaxHeight(), 10);
}

TEST(SimScene, ATiltedPlateRisesAcrossTheBelt) {
    // 20 mm wide around x = 10, its middle 5 mm high, tilted 10 degrees; a
    // steep one would dip under the belt at its low edge and stops there.
    const SimScene scene = SimScene::FromJson(R"({"parts": [
        {"type": "plate", "x": 0, "width": 20, "y": 0, "length": 10, "height": 5, "tilt_deg": 10},
        {"type": "plate", "x": 0, "width": 20, "y": 20, "length": 10, "height": 2, "tilt_deg": -30}]})");
    const double slope = std::tan(10.0 * std::acos(-1.0) / 180.0);
    const double steep = std::tan(30.0 * std::acos(-1.0) / 180.0);
    struct Probe {
        double x, y, height;
    };
    // Heights turn about x = 10, so the first plate's low edge is 5 - 1.76 = 3.24. The second
    // plate falls with x, its tilt being negative: x = 3 reads 2 + 4.04, and x = 19 would be 2 -
    // 5.2, below the belt, so 0 is expected.
    for (const Probe& p : std::vector<Probe>{{10, 5, 5},
                                             {0, 5, 5 - 10 * slope},
                                             {19, 9, 5 + 9 * slope},
                                             {3, 25, 2 + 7 * steep},
                                             {19, 25, 0},
                                             {21, 5, 0}}) {
        EXPECT_NEAR(scene.HeightAt(p.x, p.y), p.height, 1e-9) << p.x << ", " << p.y;
    }
    // The steep plate's raised edge, about 7.77, beats the first plate's 6.76 although its middle
    // is lower.
    EXPECT_NEAR(scene.MaxHeight(), 2 + 10 * steep, 1e-9);
}

TEST(SimScene, TheBeltWrapsAround) {
    SimScene scene;
    scene.encoder_counts_per_mm = 10;
    scene.conveyor_length = 100;
    EXPECT_DOUBLE_EQ(scene.BeltPosition(250), 25);
    EXPECT_DOUBLE_EQ(scene.BeltPosition(1250), 25);
    // -50 counts are -5 mm, which has to come out as 100 - 5 = 95; a plain fmod would stay at -5.
    EXPECT_DOUBLE_EQ(scene.BeltPosition(-50), 95);
}

TEST(SimScene, MalformedScenesAreRefused) {
    // Each text breaks one rule. Among them, a groove may not be deeper than its plate is high (3
    // against 2), 75 degrees is too steep a tilt, and the sensor's x range may not be empty.
    for (const char* text :
         {"[1, 2]", "{\"speed_mm_per_s\": \"fast\"}", "{\"encoder_counts_per_mm\": 0}",
          "{\"parts\": [{\"type\": \"cone\", \"width\": 1, \"length\": 1}]}",
          "{\"parts\": [{\"type\": \"plate\", \"width\": -1, \"length\": 1}]}",
          "{\"parts\": [{\"type\": \"groove\", \"width\": 9, \"length\": 1, \"height\": 2, "
          "\"groove_width\": 1, \"depth\": 3}]}",
          "{\"parts\": [{\"type\": \"plate\", \"width\": 1, \"length\": 1, \"tilt_deg\": 75}]}",
          "{\"reflectance\": 1.5}", "{\"sensor\": {\"x_min\": 5, \"x_max\": 5}}", "{"}) {
        EXPECT_THROW(SimScene::FromJson(text), std::runtime_error) << text;
    }
    // The parser has to stop with an exception here, since a stack overflow from deep recursion
    // could not be caught.
    const std::string deep = "{\"parts\":" + std::string(2000, '[') + std::string(2000, ']') + "}";
    EXPECT_THROW(SimScene::FromJson(deep), std::runtime_error) << "nested too deep";
}

TEST(SceneRenderer, TheLineLiesWhereTheGeometryPutsTheScene) {
    SimScene scene = SimScene::Default();
    scene.noise = 0;
    const auto geometry = *Quorvane::geometry::SensorGeometry::FromLayout(scene.layout);
    SceneRenderer renderer(scene, geometry);
    const RenderWindow window{2048, 1536, 0, 0};
    const double belt = 80;  // across the plate
    const LineImage& line = renderer.Render(belt, window, 1.0, 1);
    size_t seen = 0;
    for (size_t c = 0; c < line.rows.size(); c += 16) {
        if (std::isnan(line.rows[c])) {
            continue;
        }
        const auto point = geometry.ToPlane({static_cast<double>(c), line.rows[c]});
        ASSERT_TRUE(point);
        // Only columns whose surroundings are level 0.2 mm to either side are compared: next to an
        // edge, a tiny error in x would become a large one in z.
        if (std::fabs(scene.HeightAt(point->x - 0.2, belt) - scene.HeightAt(point->x + 0.2, belt)) < 1e-9) {
            EXPECT_NEAR(point->z, scene.HeightAt(point->x, belt), 1e-3) << c;
            ++seen;
        }
    }
    // Every 16th of 2048 columns gives at most 128 candidates.
    EXPECT_GT(seen, 100u);
    // A dark laser still places the line; its brightness is zero.
    EXPECT_EQ(renderer.Render(belt, window, 0.0, 2).intensity[1024], 0);
}

TEST(SceneRenderer, ATallPartHidesTheLowLineBehindIt) {
    SimScene scene = SimScene::FromJson(R"({"noise_px": 0, "parts": [
        {"type": "plate", "x": -40, "width": 80, "y": 100, "length": 50, "height": 60}]})");
    const auto geometry = *Quorvane::geometry::SensorGeometry::FromLayout(scene.layout);
    const RenderWindow window{2048, 1536, 0, 0};
    auto visible_columns = [&](bool occlusion, double belt) {
        // Set on each call and before the renderer is built, so the calls below do not depend on
        // their order.
        scene.occlusion = occlusion;
        SceneRenderer renderer(scene, geometry);
        const LineImage& line = renderer.Render(belt, window, 1.0, 1);
        return std::count_if(line.rows.begin(), line.rows.end(), [](float r) { return !std::isnan(r); });
    };
    // Just past the plate the belt lies in its shadow (but at its far ends);
    // far past it, it does not.
    EXPECT_GT(visible_columns(false, 155), 1000);
    // The plate ends at y = 150, so belt 155 lies 5 mm behind a 60 mm wall.
    EXPECT_LT(visible_columns(true, 155), visible_columns(false, 155) / 4);
    EXPECT_GT(visible_columns(true, 300), 1000);
}

// The line as the renderer drew it when it projected and probed every
// sample of every frame anew: kept to check the renderer's shortcuts.
LineImage RenderEverySample(const SimScene& scene, const Quorvane::geometry::SensorGeometry& geometry,
                            double belt, const RenderWindow& window) {
    const auto& area = geometry.GetMeasuringArea();
    const double span = area.x_max - area.x_min;
    // Samples reach a quarter of the span past the measuring area on both sides, two per pixel of
    // image width: a width of 2048 gives 1.5 * 2048 * 2 + 1 = 6145 samples.
    const double x_begin = area.x_min - 0.25 * span;
    const size_t count = static_cast<size_t>(1.5 * scene.layout.image_width * 2.0) + 1;
    const double x_step = 1.5 * span / static_cast<double>(count - 1);
    const auto& camera = geometry.CameraPosition();
    const double top = scene.MaxHeight();
    // Upper bound, in millimetres along the belt, for how far a part can cut a sight ray. With the
    // camera 100 mm along the belt, 200 mm up, and a top of 50, it is 100 * 50 / 150 + 1 = 34.3,
    // while a ray from the belt clears 50 mm after 25. A camera no higher than the top gives 0,
    // and nothing is probed.
    const double reach = camera[2] > top ? std::fabs(camera[1]) * top / (camera[2] - top) + 1.0 : 0.0;
    const auto occluded = [&](double x, double z) {
        const double steps = std::ceil(reach);
        // s runs from 0 at the sample towards 1 at the camera; this step moves the probe 1 mm
        // along the belt when the camera is at least that far away.
        const double ds = 1.0 / std::max(1.0, std::fabs(camera[1]));
        for (double i = 1; i <= steps; ++i) {
            const double s = i * ds;
            const double ray_z = z + s * (camera[2] - z);
            double y = belt + s * camera[1];
            if (y < 0) y += scene.conveyor_length;
            if (scene.HeightAt(x + s * (camera[0] - x), y) > ray_z) return true;
        }
        return false;
    };
    struct Sample {
        double z, u, v, reflectance;
        bool visible;
    };
    std::vector<Sample> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double x = x_begin + x_step * static_cast<double>(i);
        Sample& sample = samples[i];
        sample.z = scene.HeightAt(x, belt);
        sample.reflectance = scene.ReflectanceAt(x, belt);
        const auto pixel = geometry.ToPixel({x, sample.z});
        // A sample that has no pixel is not probed for occlusion and gets no u and v; the drawing
        // loop skips it before reading them.
        sample.visible = pixel.has_value() && !(scene.occlusion && occluded(x, sample.z));
        if (pixel) sample.u = pixel->u - window.left, sample.v = pixel->v - window.top;
    }
    LineImage line;
    line.rows.assign(window.width, std::numeric_limits<float>::quiet_NaN());
    line.intensity.assign(window.width, 0);
    // Highest surface drawn so far in each column; minus infinity lets even the bare belt at 0
    // take an empty column.
    std::vector<float> best(window.width, -std::numeric_limits<float>::infinity());
    for (size_t i = 0; i + 1 < count; ++i) {
        const Sample* a = &samples[i];
        const Sample* b = &samples[i + 1];
        if (!a->visible || !b->visible) continue;
        if (a->u > b->u) std::swap(a, b);
        // The end is exclusive, so where u keeps rising a column on a shared sample is drawn once,
        // and equal u values give an empty loop instead of a division by zero. From u = 10.3 to
        // 12.0 only column 11 is drawn, at t = 0.41.
        for (double c = std::max(0.0, std::ceil(a->u)); c < std::min(static_cast<double>(window.width), b->u); ++c) {
            const double t = (c - a->u) / (b->u - a->u);
            const double v = a->v + t * (b->v - a->v);
            const float z = static_cast<float>(a->z + t * (b->z - a->z));
            const size_t column = static_cast<size_t>(c);
            if (v < 0 || v > window.height - 1.0 || z <= best[column]) continue;
            best[column] = z;
            line.rows[column] = static_cast<float>(v);
            // Brightness is taken from the nearer sample, not blended: 0.8 gives 204, and 0.5
            // gives 127.5, rounded to 128.
            line.intensity[column] = static_cast<uint8_t>(
                std::lround(255.0 * std::clamp(t < 0.5 ? a->reflectance : b->reflectance, 0.0, 1.0)));
        }
    }
    return line;
}

// Frames along the whole belt, one renderer for all of them, as a head
// renders them: every part kind, a tall part's shadow and the belt's wrap.
TEST(SceneRenderer, EachFrameIsTheLineOfEverySampleProjectedAndProbedAnew) {
    SimScene scene = SimScene::Default();
    // The values follow the field order of ScenePart, so a field inserted there would shift them.
    // The plate spans y = 520 to 560 and, at 12 degrees, rises from 45 mm at its middle to about
    // 47.7 at its edge.
    scene.parts.push_back({ScenePart::Kind::kPlate, 20, 25, 520, 40, 45, 0, 0, 0, 0.5, 12});
    scene.noise = 0;
    const auto geometry = *Quorvane::geometry::SensorGeometry::FromLayout(scene.layout);
    // The offsets 3 and 5 make the shift from sensor to window coordinates part of the comparison.
    const RenderWindow window{2048, 1536, 3, 5};
    SceneRenderer renderer(scene, geometry);
    size_t lit = 0;
    for (double belt = 0.25; belt < scene.conveyor_length; belt += 3.7) {
        const LineImage expected = RenderEverySample(scene, geometry, belt, window);
        const LineImage& line = renderer.Render(belt, window, 1.0, 1);
        ASSERT_EQ(line.rows.size(), expected.rows.size());
        for (size_t c = 0; c < line.rows.size(); ++c) {
            // NaN never equals NaN, so empty columns need their own test; the others must be equal
            // without any tolerance.
            const bool same = (std::isnan(line.rows[c]) && std::isnan(expected.rows[c])) ||
                              line.rows[c] == expected.rows[c];
            ASSERT_TRUE(same && line.intensity[c] == expected.intensity[c])
                << "belt " << belt << " column " << c << ": " << line.rows[c] << " / " << expected.rows[c];
            lit += std::isnan(line.rows[c]) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 100000u);
}

TEST(SceneRenderer, DrawsAGaussianAcrossEachColumn) {
    // Pixel r covers rows r to r + 1: a line at 2.5 lies in the middle of
    // pixel 2, a line at 2.0 on the border of pixels 1 and 2.
    LineImage line;
    line.rows = {2.5f, 2.0f, std::nanf("")};
    line.intensity = {200, 200, 200};
    const RenderWindow window{3, 6, 0, 0};
    // Filled with 9 so that the zeros expected in the third column show that DrawLine clears
    // pixels it draws no line on.
    std::vector<uint8_t> pixels(18, 9);
    SceneRenderer::DrawLine(line, window, pixels.data());
    auto at = [&](int row, int column) { return pixels[row * 3 + column]; };
    EXPECT_EQ(at(2, 0), 200);
    // Pixel centres lie at row + 0.5, so rows 1 and 3 are both 1.0 away from the line at 2.5.
    EXPECT_EQ(at(1, 0), at(3, 0));
    EXPECT_LT(at(1, 0), 200);
    EXPECT_EQ(at(1, 1), at(2, 1));
    EXPECT_LT(at(1, 1), 200);
    // From the line at 2.0, the centre of row 1 is 0.5 away and those of rows 0 and 3 are 1.5
    // away.
    EXPECT_GT(at(1, 1), at(3, 1));
    EXPECT_EQ(at(0, 1), at(3, 1));
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(at(row, 2), 0) << row;  // no line in the third column
    }
}

}  // namespace
}  // namespace QuorvaneSDK::Simulation
