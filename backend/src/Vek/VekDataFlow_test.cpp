// The whole backend on the simulated head with the shipped data folder: it
// starts measuring by itself, and a client on the SDK data port receives
// profiles whose heights are those of the scene under the laser. Runs in a
// private network namespace.

#include "Quorvane/core/TestFolder.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "Vek/VekTestProcess.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Quorvane::testing;
using namespace std::chrono_literals;

// Two plates along the whole belt, so every profile shows the same heights:
// 10 mm over X -30..-10 and 20 mm over X 5..25, the belt (0 mm) elsewhere.
constexpr const char* kFlowScene = R"({"noise_px": 0.02, "parts": [
    {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10},
    {"type": "plate", "x": 5, "width": 20, "y": 0, "length": 600, "height": 20}]})";

// The scene's height at x; NaN near an edge, where shadows and the line's
// width make the point belong to neither side.
double FlowSceneHeight(double x) {
    constexpr double kEdgeMargin = 1.5;
    for (double edge : {-30.0, -10.0, 5.0, 25.0}) {
        if (std::abs(x - edge) < kEdgeMargin) {
            return std::nan("");
        }
    }
    if (x > -30.0 && x < -10.0)
        return 10.0;
    if (x > 5.0 && x < 25.0)
        return 20.0;
    return 0.0;
}

TEST(VekDataFlow, ProfilesOfTheSceneReachAnSdkClient) {
    TestFolder root;
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root.Path(), std::filesystem::copy_options::recursive);
    const std::string scene = root / "scene.json";
    std::ofstream(scene) << kFlowScene;
    ASSERT_EQ(::setenv("STRIPCAM_SCENE", scene.c_str(), 1), 0);
    const std::string exparam = root / "Data/Vek/exparam.txt";
    ASSERT_EQ(std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()), 0);
    const std::string out = root / "stdout.txt";
    VekProcess vek({"--root_dir", root.Path()}, out);
    ::unsetenv("STRIPCAM_SCENE");

    // The data server sends only while a client keeps its heartbeat link.
    std::unique_ptr<HeartbeatClient> client;
    ASSERT_TRUE(WaitFor(
        vek,
        [&] {
            client = std::make_unique<HeartbeatClient>("127.0.0.1", 10062);
            return client->Connected();
        },
        std::chrono::seconds(60)))
        << ReadAll(out);
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.set(zmq::sockopt::rcvtimeo, 200);
    subscriber.connect("tcp://127.0.0.1:10059");

    std::size_t profiles = 0;
    std::size_t checked = 0;
    std::size_t matching = 0;
    std::size_t onPlates = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (profiles < 20 && std::chrono::steady_clock::now() < deadline && vek.Running()) {
        zmq::message_t message;
        if (!subscriber.recv(message))
            continue;
        for (const ClientProfile& profile : ReadClientProfiles(message.to_string())) {
            if (profile.points.size() < 100)
                continue;
            ++profiles;
            for (const auto& [x, z] : profile.points) {
                const double expected = FlowSceneHeight(x);
                if (std::isnan(expected))
                    continue;
                ++checked;
                if (std::abs(z - expected) < 0.3) {
                    ++matching;
                    onPlates += expected > 0.0 ? 1 : 0;
                }
            }
        }
    }
    ASSERT_GE(profiles, 20u) << "profiles received\n" << ReadAll(out);
    EXPECT_GT(onPlates, profiles * 100) << "both plates are seen";
    EXPECT_GE(static_cast<double>(matching), 0.98 * static_cast<double>(checked))
        << matching << " of " << checked << " points at the scene's height";

    // The log tells how far the frames got.
    const std::string log = root / "data/logs/rotating.txt";
    EXPECT_TRUE(WaitFor(
        vek, [&] { return ReadAll(log).find("status: frames in") != std::string::npos; },
        std::chrono::seconds(60)))
        << ReadAll(log);
}

}  // namespace
