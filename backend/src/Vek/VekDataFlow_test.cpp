// The whole backend on the simulated head with the shipped data folder: it
// starts measuring by itself, and a client on the SDK data port receives
// profiles whose heights are those of the scene under the laser; switched to
// point-cloud scan by an SDK client, the same client receives and decodes
// clouds at those heights. Runs in a private network namespace.

#include "Quorvane/core/TestFolder.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "SdkSoftControlAndDataReciveClient.h"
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

// Points read against the flow scene: those away from its edges, how many
// stand at the scene's height, and how many of those on a plate.
struct FlowSceneTally {
    void Add(double x, double z) {
        const double expected = FlowSceneHeight(x);
        if (std::isnan(expected))
            return;
        ++checked;
        if (std::abs(z - expected) < 0.3) {
            ++matching;
            onPlates += expected > 0.0 ? 1 : 0;
        }
    }
    std::size_t checked = 0;
    std::size_t matching = 0;
    std::size_t onPlates = 0;
};

// The shipped data folder with the flow scene and the head's calibration.
void PrepareFlowFolder(const TestFolder& root) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(root / "scene.json") << kFlowScene;
    const std::string exparam = root / "Data/Vek/exparam.txt";
    ASSERT_EQ(std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()), 0);
}

TEST(VekDataFlow, ProfilesOfTheSceneReachAnSdkClient) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string out = root / "stdout.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});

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
    FlowSceneTally tally;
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
                tally.Add(x, z);
            }
        }
    }
    ASSERT_GE(profiles, 20u) << "profiles received\n" << ReadAll(out);
    EXPECT_GT(tally.onPlates, profiles * 100) << "both plates are seen";
    EXPECT_GE(static_cast<double>(tally.matching), 0.98 * static_cast<double>(tally.checked))
        << tally.matching << " of " << tally.checked << " points at the scene's height";

    // The log tells how far the frames got.
    const std::string log = root / "data/logs/rotating.txt";
    EXPECT_TRUE(WaitFor(
        vek, [&] { return ReadAll(log).find("status: frames in") != std::string::npos; },
        std::chrono::seconds(60)))
        << ReadAll(log);
}

// The SDK's own client switches the running backend to point-cloud scan and
// decodes the clouds it then receives: grids whose cells stand at the
// scene's heights across both plates, row after row.
TEST(VekDataFlow, PointCloudsOfTheSceneReachAnSdkClient) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});
    ASSERT_TRUE(WaitFor(
        vek, [&] { return ReadAll(log).find("entering the run time phase") != std::string::npos; },
        std::chrono::seconds(90)))
        << ReadAll(out) << ReadAll(log);

    velnor::SdkSoftControlAndDataReciveClient client(
        "127.0.0.1",
        static_cast<velnor::EPointCloudConfigOpt>(velnor::ConvertToPhysical | velnor::BuildGridPoints), 10061,
        10062, 10063);
    ASSERT_TRUE(client.init_client());
    ASSERT_TRUE(client.wait_cients_connect_to_server(60).first) << ReadAll(log);
    using Result = velnor::SdkSoftControlAndDataReciveClient::ECmdResult;
    constexpr std::int64_t kCommandWaitUs = 30'000'000;
    ASSERT_TRUE(client.SetScanMode(2));
    ASSERT_EQ(client.wait_cmd_vek_result(velnor::SdkSoftControlAndDataReciveClient::ScanMode, kCommandWaitUs),
              Result::Succeeded)
        << ReadAll(log);

    std::size_t clouds = 0;
    std::size_t rows = 0;
    FlowSceneTally tally;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (clouds < 3 && std::chrono::steady_clock::now() < deadline && vek.Running()) {
        const auto [got, frames] = client.try_get_point_cloud(500'000);
        if (!got)
            continue;
        for (const auto& cloud : frames) {
            if (!cloud || !cloud->is_grid || cloud->rows == 0 || cloud->grid_points.empty())
                continue;
            ++clouds;
            rows += cloud->rows;
            for (const velnor::GridPoint& point : cloud->grid_points) {
                tally.Add(point.x, point.z);
            }
        }
    }
    client.unit_client();
    ASSERT_GE(clouds, 3u) << "point clouds received\n" << ReadAll(log);
    EXPECT_GT(tally.onPlates, rows * 100) << "both plates are seen in every row";
    EXPECT_GE(static_cast<double>(tally.matching), 0.98 * static_cast<double>(tally.checked))
        << tally.matching << " of " << tally.checked << " cells at the scene's height";
    EXPECT_TRUE(vek.Running());
}

}  // namespace
