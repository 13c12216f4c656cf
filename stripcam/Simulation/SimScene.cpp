#include "stripcam/Simulation/SimScene.h"

#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace QuorvaneSDK::Simulation {
namespace {

bool Covers(const ScenePart& part, double x, double y) {
    return x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.length;
}

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// A plate may lean no further than this: steeper, the line leaves the camera.
constexpr double kMaxTiltDegrees = 60.0;

// How far a tilted plate's top lies above its middle's at x.
double TiltRise(const ScenePart& part, double x) {
    return (x - (part.x + 0.5 * part.width)) * std::tan(part.tilt * kRadiansPerDegree);
}

double PartHeight(const ScenePart& part, double x, double y) {
    switch (part.kind) {
        case ScenePart::Kind::kPlate:
            return part.tilt == 0 ? part.height : std::fmax(0.0, part.height + TiltRise(part, x));
        case ScenePart::Kind::kStep:
            return x - part.x < part.feature ? part.height : part.second_height;
        case ScenePart::Kind::kGroove: {
            const double from_middle = std::fabs(x - (part.x + 0.5 * part.width));
            return from_middle < 0.5 * part.feature ? part.height - part.depth : part.height;
        }
        case ScenePart::Kind::kHole: {
            const double dx = x - (part.x + 0.5 * part.width);
            const double dy = y - (part.y + 0.5 * part.length);
            const double radius = 0.5 * part.feature;
            return dx * dx + dy * dy < radius * radius ? 0.0 : part.height;
        }
        case ScenePart::Kind::kCylinder: {
            // Lying on the belt, its axis along the belt.
            const double radius = 0.5 * part.width;
            const double dx = x - (part.x + radius);
            return radius + std::sqrt(std::fmax(0.0, radius * radius - dx * dx));
        }
    }
    return 0.0;
}

}  // namespace

double SimScene::PartTop(const ScenePart& part) {
    switch (part.kind) {
        case ScenePart::Kind::kStep:
            return std::fmax(part.height, part.second_height);
        case ScenePart::Kind::kCylinder:
            return part.width;
        case ScenePart::Kind::kPlate:
            return part.height + std::fabs(TiltRise(part, part.x));
        default:
            return part.height;
    }
}

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("scene: " + what);
}

double Number(const Json::Value& object, const char* key, double fallback) {
    if (!object.isMember(key)) {
        return fallback;
    }
    const Json::Value& value = object[key];
    if (!value.isNumeric() || !std::isfinite(value.asDouble())) {
        Fail(std::string("\"") + key + "\" is not a finite number");
    }
    return value.asDouble();
}

double Positive(const Json::Value& object, const char* key, double fallback) {
    const double value = Number(object, key, fallback);
    if (!(value > 0)) {
        Fail(std::string("\"") + key + "\" must be positive");
    }
    return value;
}

double NonNegative(const Json::Value& object, const char* key, double fallback) {
    const double value = Number(object, key, fallback);
    if (value < 0) {
        Fail(std::string("\"") + key + "\" must not be negative");
    }
    return value;
}

double Fraction(const Json::Value& object, const char* key, double fallback) {
    const double value = Number(object, key, fallback);
    if (value < 0 || value > 1) {
        Fail(std::string("\"") + key + "\" must lie between 0 and 1");
    }
    return value;
}

ScenePart ReadPart(const Json::Value& json) {
    if (!json.isObject()) {
        Fail("a part is not an object");
    }
    const std::string type = json.get("type", "").asString();
    ScenePart part;
    part.x = Number(json, "x", 0);
    part.width = Positive(json, "width", 0);
    part.y = Number(json, "y", 0);
    part.length = Positive(json, "length", 0);
    if (json.isMember("reflectance")) {
        part.reflectance = Fraction(json, "reflectance", 0);
    }
    if (type == "plate") {
        part.kind = ScenePart::Kind::kPlate;
        part.height = NonNegative(json, "height", 0);
        part.tilt = Number(json, "tilt_deg", 0);
        if (std::fabs(part.tilt) > kMaxTiltDegrees) {
            Fail("a plate is tilted too far for the camera");
        }
    } else if (type == "step") {
        part.kind = ScenePart::Kind::kStep;
        part.height = NonNegative(json, "height", 0);
        part.second_height = NonNegative(json, "step_height", 0);
        part.feature = NonNegative(json, "step_at", 0.5 * part.width);
    } else if (type == "groove") {
        part.kind = ScenePart::Kind::kGroove;
        part.height = NonNegative(json, "height", 0);
        part.feature = Positive(json, "groove_width", 0);
        part.depth = NonNegative(json, "depth", 0);
        if (part.depth > part.height) {
            Fail("a groove is deeper than its plate");
        }
    } else if (type == "hole") {
        part.kind = ScenePart::Kind::kHole;
        part.height = NonNegative(json, "height", 0);
        part.feature = Positive(json, "diameter", 0);
    } else if (type == "cylinder") {
        part.kind = ScenePart::Kind::kCylinder;
    } else {
        Fail("unknown part type \"" + type + "\"");
    }
    return part;
}

}  // namespace

double SimScene::HeightAmong(const std::vector<ScenePart>& parts, double x, double y) {
    double height = 0.0;
    for (const ScenePart& part : parts) {
        if (Covers(part, x, y)) {
            height = std::fmax(height, PartHeight(part, x, y));
        }
    }
    return height;
}

double SimScene::ReflectanceAmong(const std::vector<ScenePart>& parts, double belt_reflectance, double x,
                                  double y) {
    double height = 0.0;
    double result = belt_reflectance;
    for (const ScenePart& part : parts) {
        if (Covers(part, x, y)) {
            const double h = PartHeight(part, x, y);
            if (h >= height) {
                height = h;
                result = part.reflectance < 0 ? belt_reflectance : part.reflectance;
            }
        }
    }
    return result;
}

SimScene::Surface SimScene::SurfaceAmong(const std::vector<ScenePart>& parts, double belt_reflectance, double x,
                                         double y) {
    Surface surface{0.0, belt_reflectance};
    double reflecting = 0.0;  // the height the reflectance was taken at
    for (const ScenePart& part : parts) {
        if (Covers(part, x, y)) {
            const double h = PartHeight(part, x, y);
            surface.height = std::fmax(surface.height, h);
            if (h >= reflecting) {
                reflecting = h;
                surface.reflectance = part.reflectance < 0 ? belt_reflectance : part.reflectance;
            }
        }
    }
    return surface;
}

double SimScene::MaxHeight() const {
    double top = 0.0;
    for (const ScenePart& part : parts) {
        top = std::fmax(top, PartTop(part));
    }
    return top;
}

double SimScene::BeltPosition(int64_t encoder_count) const {
    const double position =
        std::fmod(static_cast<double>(encoder_count) / encoder_counts_per_mm, conveyor_length);
    return position < 0 ? position + conveyor_length : position;
}

SimScene SimScene::Default() {
    SimScene scene;
    using Kind = ScenePart::Kind;
    scene.parts = {
        {Kind::kPlate, -35, 30, 40, 80, 10, 0, 0, 0, -1},
        {Kind::kStep, -30, 60, 160, 60, 5, 20, 30, 0, -1},
        {Kind::kGroove, -30, 60, 260, 60, 15, 0, 10, 8, -1},
        {Kind::kHole, -25, 50, 360, 50, 12, 0, 20, 0, -1},
        {Kind::kCylinder, -15, 30, 450, 80, 0, 0, 0, 0, 0.6},
    };
    return scene;
}

SimScene SimScene::FromJson(const std::string& text) {
    Json::Value root;
    std::string errors;
    if (!Quorvane::utility::ParseJsonText(text, root, &errors)) {
        Fail("not JSON: " + errors);
    }
    if (!root.isObject()) {
        Fail("the top level is not an object");
    }
    SimScene scene;
    scene.speed = Number(root, "speed_mm_per_s", scene.speed);
    scene.encoder_counts_per_mm = Positive(root, "encoder_counts_per_mm", scene.encoder_counts_per_mm);
    scene.reflectance = Fraction(root, "reflectance", scene.reflectance);
    scene.noise = NonNegative(root, "noise_px", scene.noise);
    scene.occlusion = root.get("occlusion", scene.occlusion).asBool();
    scene.conveyor_length = Positive(root, "conveyor_length_mm", scene.conveyor_length);
    const Json::Value& sensor = root["sensor"];
    if (sensor.isObject()) {
        auto& area = scene.layout.area;
        area.x_min = Number(sensor, "x_min", area.x_min);
        area.x_max = Number(sensor, "x_max", area.x_max);
        area.z_min = Number(sensor, "z_min", area.z_min);
        area.z_max = Number(sensor, "z_max", area.z_max);
        scene.layout.standoff = Positive(sensor, "standoff_mm", scene.layout.standoff);
        scene.layout.triangulation = Positive(sensor, "triangulation_deg", scene.layout.triangulation);
        if (!(area.x_max > area.x_min) || !(area.z_max > area.z_min) || scene.layout.triangulation >= 90) {
            Fail("the sensor's measuring area or angle is not usable");
        }
    }
    const Json::Value& parts = root["parts"];
    if (!parts.isNull() && !parts.isArray()) {
        Fail("\"parts\" is not an array");
    }
    for (const Json::Value& part : parts) {
        scene.parts.push_back(ReadPart(part));
    }
    return scene;
}

SimScene SimScene::FromEnvironment() {
    const char* path = std::getenv("STRIPCAM_SCENE");
    if (path == nullptr || *path == '\0') {
        return Default();
    }
    std::ifstream file(path);
    if (!file.is_open()) {
        printf("STRIPCAM_SCENE %s cannot be read, using the built-in scene\n", path);
        return Default();
    }
    std::stringstream text;
    text << file.rdbuf();
    try {
        return FromJson(text.str());
    } catch (const std::exception& error) {
        printf("STRIPCAM_SCENE %s: %s, using the built-in scene\n", path, error.what());
        return Default();
    }
}

}  // namespace QuorvaneSDK::Simulation
