#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stripcam/Simulation/SensorGeometry.h"

namespace QuorvaneSDK::Simulation {

// What the simulated head looks at: analytic parts lying on a conveyor that
// carries them through the laser plane. Conveyor positions y run along the
// belt in millimetres; a part occupies [y, y + length) and, across the belt,
// [x, x + width). Heights are millimetres above the belt (z = 0). The belt
// repeats after `conveyor_length` millimetres.
//
// The scene file (STRIPCAM_SCENE) is a JSON object; every key is optional:
//   "speed_mm_per_s", "encoder_counts_per_mm", "reflectance" (0..1),
//   "noise_px" (line-centre noise), "occlusion" (bool), "conveyor_length_mm",
//   "sensor": {"x_min", "x_max", "z_min", "z_max", "standoff_mm", "triangulation_deg"},
//   "parts": [{"type": "plate" | "step" | "groove" | "hole" | "cylinder",
//              "x", "width", "y", "length", "height", "reflectance",
//              plate: "tilt_deg" (turned about the belt's direction, its top
//              rising with x; "height" is the top at the plate's middle);
//              step: "step_at", "step_height"; groove: "groove_width", "depth";
//              hole: "diameter"; a cylinder's diameter is its width}].
struct ScenePart {
    enum class Kind { kPlate, kStep, kGroove, kHole, kCylinder };
    Kind kind = Kind::kPlate;
    double x = 0;
    double width = 0;
    double y = 0;
    double length = 0;
    double height = 0;         // plate top; step's lower level; groove and hole plate top
    double second_height = 0;  // step's upper level
    double feature = 0;        // step: where the upper level begins, from x; groove: width; hole: diameter
    double depth = 0;          // groove depth below the plate top
    double reflectance = -1;   // below 0: the scene's
    double tilt = 0;           // plate: degrees about the belt's direction, its top rising with x
};

struct SimScene {
    double speed = 100.0;                 // mm/s
    double encoder_counts_per_mm = 20.0;  // encoder counts per millimetre of belt
    double reflectance = 0.8;             // 0..1, of the belt and of parts without their own
    double noise = 0.05;                  // line-centre noise, pixels (standard deviation)
    bool occlusion = true;                // parts hide the line from the camera
    double conveyor_length = 600.0;
    std::vector<ScenePart> parts;
    // The head's layout; the image size is the head's own.
    Quorvane::geometry::SensorGeometry::Layout layout;

    // Height under the laser at (x, conveyor position y): the highest part, or 0.
    double HeightAt(double x, double y) const { return HeightAmong(parts, x, y); }
    // Reflectance of what lies at (x, y).
    double ReflectanceAt(double x, double y) const { return ReflectanceAmong(parts, reflectance, x, y); }
    // The same over a subset of the parts.
    static double HeightAmong(const std::vector<ScenePart>& parts, double x, double y);
    static double ReflectanceAmong(const std::vector<ScenePart>& parts, double belt_reflectance, double x,
                                   double y);
    // Both at once, as HeightAmong and ReflectanceAmong give them.
    struct Surface {
        double height;
        double reflectance;
    };
    static Surface SurfaceAmong(const std::vector<ScenePart>& parts, double belt_reflectance, double x, double y);
    // The tallest point of the scene.
    double MaxHeight() const;
    // The tallest point of one part.
    static double PartTop(const ScenePart& part);
    // Belt position of the laser plane for an encoder count, wrapped to the conveyor.
    double BeltPosition(int64_t encoder_count) const;

    // The built-in scene: one part of each kind on a 600 mm belt.
    static SimScene Default();
    // Reads a scene from JSON text; throws std::runtime_error on malformed input.
    static SimScene FromJson(const std::string& text);
    // The scene named by STRIPCAM_SCENE, or the built-in one (with a message
    // when the file cannot be used).
    static SimScene FromEnvironment();
};

}  // namespace QuorvaneSDK::Simulation
