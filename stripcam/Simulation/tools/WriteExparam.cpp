// Writes the "exparam.txt" that matches the simulated head, so the backend's
// reconstruction turns the simulated line back into the scene's heights.
//
//   stripcam_write_exparam [--model SERIAL] [--scene SCENE.json] [OUTPUT]
//
// SERIAL picks the head (default: the default simulated head), SCENE the
// sensor layout (default: $STRIPCAM_SCENE, else the built-in scene), OUTPUT
// the file (default: exparam.txt).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/series/SeriesModelTable.h"
#include "stripcam/Simulation/SensorGeometry.h"
#include "stripcam/Simulation/SimHeadProfile.h"
#include "stripcam/Simulation/SimScene.h"

namespace {

using QuorvaneSDK::Simulation::SimHeadProfile;
using QuorvaneSDK::Simulation::SimScene;

// Temporary file beside the target, flushed to disk, then renamed over it.
bool WriteAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fprintf(stderr, "cannot create %s: %s\n", temporary.c_str(), strerror(errno));
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size() && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "cannot write %s: %s\n", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<SimScene> ReadScene(const std::string& path) {
    if (path.empty()) {
        return SimScene::FromEnvironment();
    }
    std::ifstream file(path);
    if (!file.is_open()) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    try {
        return SimScene::FromJson(text.str());
    } catch (const std::exception& error) {
        fprintf(stderr, "%s: %s\n", path.c_str(), error.what());
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string model(Quorvane::series::kDefaultSimulatedModel);
    std::string scene_path;
    std::string output = "exparam.txt";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--model" || argument == "--scene") && i + 1 < argc) {
            (argument == "--model" ? model : scene_path) = argv[++i];
        } else if (!argument.empty() && argument[0] != '-') {
            output = argument;
        } else {
            fprintf(stderr, "usage: %s [--model SERIAL] [--scene SCENE.json] [OUTPUT]\n", argv[0]);
            return 2;
        }
    }
    std::optional<SimScene> scene = ReadScene(scene_path);
    if (!scene) {
        return 1;
    }
    const SimHeadProfile profile = SimHeadProfile::ForModel(model);
    const auto geometry =
        Quorvane::geometry::SensorGeometry::FromLayout(profile.GeometryLayout(scene->layout));
    if (!geometry) {
        fprintf(stderr, "the scene's sensor layout gives no usable geometry\n");
        return 1;
    }
    return WriteAtomically(output, geometry->ExparamText()) ? 0 : 1;
}
