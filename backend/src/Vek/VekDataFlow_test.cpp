// The whole backend on the simulated head with the shipped data folder: it
// starts measuring by itself, and a client on the SDK data port receives
// profiles whose heights are those of the scene under the laser; switched to
// point-cloud scan by an SDK client, the same client receives and decodes
// clouds at those heights, and a desktop program receives them in its
// MessagePack batches with their progress. Runs in a private network
// namespace.

#include "ByteReader.h"
#include "FrameDecoding.h"
#include "Quorvane/core/TestFolder.h"
#include "Quorvane/modules/BatchTestSupport.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "SdkSoftControlAndDataReciveClient.h"
#include "Vek/DesktopTestSupport.h"
#include "Vek/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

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

// The SDK client connects and switches the backend to point-cloud scan.
void SwitchToCloudScan(velnor::SdkSoftControlAndDataReciveClient& client, const std::string& log) {
    ASSERT_TRUE(client.init_client());
    ASSERT_TRUE(client.wait_cients_connect_to_server(60).first) << ReadAll(log);
    ASSERT_TRUE(client.SetScanMode(2));
    ASSERT_EQ(client.wait_cmd_vek_result(velnor::SdkSoftControlAndDataReciveClient::ScanMode, 30'000'000),
              velnor::SdkSoftControlAndDataReciveClient::ECmdResult::Succeeded)
        << ReadAll(log);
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
    ASSERT_NO_FATAL_FAILURE(SwitchToCloudScan(client, log));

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

// The point-cloud progress report among a batch's commands.
constexpr const char* kProgressGuid = "79E0F769-5B28-402C-9331-2ACBBC2274C6";

// What a desktop program's MessagePack batches carried.
struct PackBatchTally {
    std::size_t batches = 0;
    std::size_t malformed = 0;
    std::size_t rows = 0;
    std::size_t cloudBatches = 0;
    std::size_t cloudRows = 0;     // rows of the largest cloud
    std::size_t progressRows = 0;  // largest row count a progress report named
    std::size_t progressBesideCloud = 0;
    std::size_t buffers = 0;
    FlowSceneTally scene;

    // For failure messages.
    std::string Describe() const {
        return std::to_string(batches) + " batches, " + std::to_string(malformed) + " malformed, " +
               std::to_string(buffers) + " buffers, " + std::to_string(cloudBatches) + " with a cloud, " +
               std::to_string(progressBesideCloud) + " of them with the progress";
    }

    void Add(const std::string& bytes) {
        const DecodedPackBatch batch = DecodePackBatch(bytes);
        ++batches;
        if (!batch.whole || batch.guid != "3FA1A283-430F-49F3-BB97-49D50010C451") {
            ++malformed;
            return;
        }
        std::size_t cloudsHere = 0;
        for (const std::string& buffer : batch.buffers) {
            ++buffers;
            // The data channel's body, framed as the SDK reads it: a 32-bit big-endian length first.
            std::string framed;
            for (int shift = 24; shift >= 0; shift -= 8) {
                framed.push_back(static_cast<char>((buffer.size() >> shift) & 0xFF));
            }
            framed += buffer;
            velnor::com::ByteReader reader(framed.data(), framed.size());
            const auto decoded = velnor::FrameDecoding::DecodePointCloud(reader);
            if (!decoded) {
                ++malformed;
                continue;
            }
            for (const auto& cloud : *decoded) {
                velnor::FrameDecoding::ApplyPointCloudOptions(
                    *cloud, velnor::ConvertToPhysical | velnor::BuildGridPoints);
                if (!cloud->is_grid || cloud->rows == 0 || cloud->grid_points.empty())
                    continue;
                ++cloudsHere;
                rows += cloud->rows;
                cloudRows = std::max<std::size_t>(cloudRows, cloud->rows);
                for (const velnor::GridPoint& point : cloud->grid_points) {
                    scene.Add(point.x, point.z);
                }
            }
        }
        cloudBatches += cloudsHere > 0 ? 1 : 0;
        for (const std::string& text : batch.json_texts) {
            Json::Value value;
            if (!Quorvane::utility::ParseJsonText(text, value) || !value.isObject()) {
                ++malformed;
                continue;
            }
            if (value["guid"].asString() == kProgressGuid) {
                progressRows = std::max<std::size_t>(progressRows, value["max_row"].asUInt());
                progressBesideCloud += cloudsHere > 0 ? 1 : 0;
            }
        }
    }
};

// A desktop program on the backend's network: it serves the response
// service the backend looks for, has fetched the project and keeps what
// the MessagePack batches carried.
class PackBatchDesktop {
public:
    ~PackBatchDesktop() { Leave(); }

    // False when the backend never reached run time or took no project request.
    bool Join() {
        std::shared_ptr<Json::Value> announcement;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (std::chrono::steady_clock::now() < deadline) {
            announcement = ReceiveAnnouncement(6005, std::chrono::seconds(10));
            if (announcement && (*announcement)["job_sync_finish"].asBool())
                break;
        }
        if (!announcement || !(*announcement)["job_sync_finish"].asBool())
            return false;
        Transport::v1::NodeOptions options;
        if (!options.SetPartition((*announcement)["group_id"].asString()))
            return false;
        node_ = std::make_unique<Transport::v1::Node>(options);
        const bool served = node_->Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                                             std::function<bool(const std::string&, std::string&)>(
                                                 [answers = answers_](const std::string& text, std::string& reply) {
                                                     answers->Add(text);
                                                     reply = "Success";
                                                     return true;
                                                 }));
        const bool subscribed = node_->SubscribeRaw(
            "/Quorvane/frontend/msg_pack", [this](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (counting_)
                    tally_.Add(std::string(data, size));
            });
        const std::string ack =
            Request(*node_, "/Quorvane/frontend/json_req_rep",
                    R"({"guid":"08AC8F2C-C128-4DB7-B152-A86993B4CCC5","group":2,"name":"GetProjectInfo",)"
                    R"("description":"GetProjectInfo","language_info":1,"run_time_guid":"desktop-project"})");
        // The batches start once the project has reached the desktop program.
        return served && subscribed && ack.find("SUCCESS") != std::string::npos &&
               answers_->Wait("desktop-project", std::chrono::seconds(60));
    }
    // Batches from now on count.
    void Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        counting_ = true;
    }
    PackBatchTally Tally() {
        std::lock_guard<std::mutex> lock(mutex_);
        return tally_;
    }
    void Leave() { node_.reset(); }

private:
    std::shared_ptr<DesktopAnswers> answers_ = std::make_shared<DesktopAnswers>();
    std::unique_ptr<Transport::v1::Node> node_;
    std::mutex mutex_;
    bool counting_ = false;
    PackBatchTally tally_;
};

// A desktop program, switched to point-cloud scan by an SDK client, sees
// each measured cloud with the scene's heights in its MessagePack batches,
// beside the progress report that names the cloud's rows.
TEST(VekDataFlow, DesktopPackBatchesCarryTheCloudsAndTheirProgress) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});
    PackBatchDesktop desktop;
    ASSERT_TRUE(desktop.Join()) << ReadAll(out) << ReadAll(log);

    velnor::SdkSoftControlAndDataReciveClient client("127.0.0.1", velnor::ConvertToPhysical, 10061, 10062, 10063);
    ASSERT_NO_FATAL_FAILURE(SwitchToCloudScan(client, log));
    desktop.Count();

    PackBatchTally tally;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < deadline && vek.Running()) {
        tally = desktop.Tally();
        if (tally.cloudBatches >= 3)
            break;
        std::this_thread::sleep_for(100ms);
    }
    desktop.Leave();
    client.unit_client();

    ASSERT_GE(tally.cloudBatches, 3u) << tally.Describe() << "\n" << ReadAll(log);
    EXPECT_EQ(tally.malformed, 0u) << tally.Describe();
    EXPECT_GT(tally.scene.onPlates, tally.rows * 100) << "both plates are seen in every row";
    EXPECT_GE(static_cast<double>(tally.scene.matching), 0.98 * static_cast<double>(tally.scene.checked))
        << tally.scene.matching << " of " << tally.scene.checked << " cells at the scene's height";
    EXPECT_EQ(tally.progressBesideCloud, tally.cloudBatches) << tally.Describe();
    EXPECT_EQ(tally.progressRows, tally.cloudRows) << "the progress names the rows a cloud is built of";
    EXPECT_TRUE(vek.Running());
}

}  // namespace
