// Frames from the simulated head through the reconstruction and the core
// module's capture loop to a client of the SDK data port: the profiles the
// client receives carry the heights of the scene under the laser. Runs in a
// private network namespace, in a process of its own (the camera library
// stays loaded for the life of a process).

#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "common/testing/OwnProcessTest.h"
#include "stripcam/Simulation/SimScene.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;
using QuorvaneSDK::Simulation::SimScene;

// The built-in scene's parts on a faster belt, so a few seconds see them all.
constexpr const char* kFlowSceneJson = R"({"speed_mm_per_s": 400, "noise_px": 0, "parts": [
    {"type": "plate", "x": -35, "width": 30, "y": 40, "length": 80, "height": 10},
    {"type": "step", "x": -30, "width": 60, "y": 160, "length": 60, "height": 5, "step_height": 20, "step_at": 30},
    {"type": "groove", "x": -30, "width": 60, "y": 260, "length": 60, "height": 15, "groove_width": 10,
     "depth": 8},
    {"type": "hole", "x": -25, "width": 50, "y": 360, "length": 50, "height": 12, "diameter": 20}]})";

constexpr double kFlowTolerance = 0.2;   // mm: the image road's offset and the line's quantisation
constexpr double kFlowEdgeMargin = 1.5;  // mm around any change of height

// The scene's height at (x, y) when it is the same all around; NaN near an edge.
double FlatSceneHeight(const SimScene& scene, double x, double y) {
    const double h = scene.HeightAt(x, y);
    for (double dx : {-kFlowEdgeMargin, 0.0, kFlowEdgeMargin}) {
        for (double dy : {-kFlowEdgeMargin, 0.0, kFlowEdgeMargin}) {
            if (scene.HeightAt(x + dx, y + dy) != h) {
                return std::nan("");
            }
        }
    }
    return h;
}

TEST(CoreDataFlow, SimulatedHeadProfilesReachAnSdkClientAtTheSceneHeights) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    const SdkServerPorts ports = Quorvane::testing::FreePorts();
    Quorvane::testing::CoreHeadRig::Options options;
    options.scene_json = kFlowSceneJson;
    options.sdk_server = false;
    Quorvane::testing::CoreHeadRig rig(options);
    {
        auto& settings = APPSettingManager::Instance();
        settings.sdk_control_server_port_ = ports.control;
        settings.sdk_data_server_port_ = ports.data;
        settings.sdk_notify_server_port_ = ports.notify;
    }
    CoreModule& core = rig.Core();
    ReConstructionLightLineModule& recon = rig.Recon();
    core.SetSDKServerState(true, true, false);
    ASSERT_NE(SDKServerManager::Instance().GetDataServer(), nullptr);
    const SimScene scene = SimScene::FromJson(kFlowSceneJson);
    rig.Start();

    // A client: the heartbeat link first, then the subscription.
    const std::string host = SDKServerManager::Instance().GetDataServer()->GetHostAddress();
    Quorvane::testing::HeartbeatClient client(host, ports.data);
    ASSERT_TRUE(client.Connected());
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.set(zmq::sockopt::rcvtimeo, 0);
    subscriber.connect("tcp://" + host + ":" + std::to_string(ports.data - 3));

    std::size_t received = 0, checked = 0, matching = 0, onParts = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (received < 200 && std::chrono::steady_clock::now() < deadline) {
        recon.FixedUpdate();
        core.FixedUpdate();
        zmq::message_t message;
        while (subscriber.recv(message)) {
            for (const Quorvane::testing::ClientProfile& profile :
                 Quorvane::testing::ReadClientProfiles(message.to_string())) {
                ++received;
                const double y = scene.BeltPosition(profile.encoder);
                for (const auto& [x, z] : profile.points) {
                    const double expected = FlatSceneHeight(scene, x, y);
                    if (std::isnan(expected))
                        continue;
                    ++checked;
                    if (std::abs(z - expected) <= kFlowTolerance) {
                        ++matching;
                        onParts += expected > 0.0 ? 1 : 0;
                    }
                }
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    const std::uint64_t measured = core.GetFramesMeasured();
    ASSERT_GE(received, 200u) << "profiles received of " << measured << " measured";
    EXPECT_GT(onParts, 1000u) << "the parts were under the laser";
    EXPECT_GE(static_cast<double>(matching), 0.97 * static_cast<double>(checked))
        << matching << " of " << checked << " points at the scene's height";
}

}  // namespace
