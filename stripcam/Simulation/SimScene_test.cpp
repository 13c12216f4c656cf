#include "stripcam/Simulation/SimScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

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
    for (const Probe& p : std::vector<Probe>{{10, 5, 5},
                                             {0, 5, 5 - 10 * slope},
                                             {19, 9, 5 + 9 * slope},
                                             {3, 25, 2 + 7 * steep},
                                             {19, 25, 0},
                                             {21, 5, 0}}) {
        EXPECT_NEAR(scene.HeightAt(p.x, p.y), p.height, 1e-9) << p.x << ", " << p.y;
    }
    EXPECT_NEAR(scene.MaxHeight(), 2 + 10 * steep, 1e-9);
}

TEST(SimScene, TheBeltWrapsAround) {
    SimScene scene;
    scene.encoder_counts_per_mm = 10;
    scene.conveyor_length = 100;
    EXPECT_DOUBLE_EQ(scene.BeltPosition(250), 25);
    EXPECT_DOUBLE_EQ(scene.BeltPosition(1250), 25);
    EXPECT_DOUBLE_EQ(scene.BeltPosition(-50), 95);
}

TEST(SimScene, MalformedScenesAreRefused) {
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
        if (std::fabs(scene.HeightAt(point->x - 0.2, belt) - scene.HeightAt(point->x + 0.2, belt)) < 1e-9) {
            EXPECT_NEAR(point->z, scene.HeightAt(point->x, belt), 1e-3) << c;
            ++seen;
        }
    }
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
        scene.occlusion = occlusion;
        SceneRenderer renderer(scene, geometry);
        const LineImage& line = renderer.Render(belt, window, 1.0, 1);
        return std::count_if(line.rows.begin(), line.rows.end(), [](float r) { return !std::isnan(r); });
    };
    // Just past the plate the belt lies in its shadow (but at its far ends);
    // far past it, it does not.
    EXPECT_GT(visible_columns(false, 155), 1000);
    EXPECT_LT(visible_columns(true, 155), visible_columns(false, 155) / 4);
    EXPECT_GT(visible_columns(true, 300), 1000);
}

TEST(SceneRenderer, DrawsAGaussianAcrossEachColumn) {
    // Pixel r covers rows r to r + 1: a line at 2.5 lies in the middle of
    // pixel 2, a line at 2.0 on the border of pixels 1 and 2.
    LineImage line;
    line.rows = {2.5f, 2.0f, std::nanf("")};
    line.intensity = {200, 200, 200};
    const RenderWindow window{3, 6, 0, 0};
    std::vector<uint8_t> pixels(18, 9);
    SceneRenderer::DrawLine(line, window, pixels.data());
    auto at = [&](int row, int column) { return pixels[row * 3 + column]; };
    EXPECT_EQ(at(2, 0), 200);
    EXPECT_EQ(at(1, 0), at(3, 0));
    EXPECT_LT(at(1, 0), 200);
    EXPECT_EQ(at(1, 1), at(2, 1));
    EXPECT_LT(at(1, 1), 200);
    EXPECT_GT(at(1, 1), at(3, 1));
    EXPECT_EQ(at(0, 1), at(3, 1));
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(at(row, 2), 0) << row;  // no line in the third column
    }
}

}  // namespace
}  // namespace QuorvaneSDK::Simulation
