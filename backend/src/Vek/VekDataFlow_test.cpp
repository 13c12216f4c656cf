// The whole backend on the simulated head with the shipped data folder: it
// starts measuring by itself, and a client on the SDK data port receives
// profiles whose heights are those of the scene under the laser; switched to
// point-cloud scan by an SDK client, the same client receives and decodes
// clouds at those heights, and a desktop program receives them in its
// MessagePack batches with their progress and, with a tool in the job, the
// tool's outputs after the measured clouds; with part matching on, the box
// fitted to each measured part. A backend in the emulator role plays the
// profiles a sensor recorded and uploaded for its scene. Runs in a private
// network namespace.

#include "ByteReader.h"
#include "FrameDecoding.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/modules/BatchTestSupport.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/route/testing/ControlRequestTestSupport.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "SdkSoftControlAndDataReciveClient.h"
#include "Vek/DesktopTestSupport.h"
#include "common/testing/AnnouncementTestSupport.h"
#include "common/testing/MachineLoadTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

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

// Profiles on the SDK data channel read against the flow scene until `wanted`
// came or the time is up; `start` runs once the channel is subscribed.
std::size_t TallySdkProfiles(const VekProcess& vek, std::size_t wanted, FlowSceneTally& tally,
                             const std::function<void()>& start = nullptr) {
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.set(zmq::sockopt::rcvtimeo, 200);
    subscriber.connect("tcp://127.0.0.1:10059");
    std::size_t profiles = 0;
    if (start)
        start();
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (profiles < wanted && std::chrono::steady_clock::now() < deadline && vek.Running()) {
        zmq::message_t message;
        if (!subscriber.recv(message))
            continue;
        for (const ClientProfile& profile : ReadClientProfiles(message.to_string())) {
            if (profile.points.size() < 100)
                continue;
            ++profiles;
            for (const auto& [x, z] : profile.points)
                tally.Add(x, z);
        }
    }
    return profiles;
}

// The SDK data server sends only while a client keeps its heartbeat link.
std::unique_ptr<HeartbeatClient> HoldSdkLink(const VekProcess& vek) {
    std::unique_ptr<HeartbeatClient> client;
    WaitFor(
        vek,
        [&] {
            client = std::make_unique<HeartbeatClient>("127.0.0.1", 10062);
            return client->Connected();
        },
        std::chrono::seconds(60));
    return client && client->Connected() ? std::move(client) : nullptr;
}

TEST(VekDataFlow, ProfilesOfTheSceneReachAnSdkClient) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string out = root / "stdout.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});

    auto client = HoldSdkLink(vek);
    ASSERT_TRUE(client) << ReadAll(out);
    FlowSceneTally tally;
    const std::size_t profiles = TallySdkProfiles(vek, 20, tally);
    ASSERT_GE(profiles, 20u) << "profiles received\n" << ReadAll(out);
    EXPECT_GT(tally.onPlates, profiles * 100) << "both plates are seen";
    EXPECT_GE(static_cast<double>(tally.matching), 0.98 * static_cast<double>(tally.checked))
        << tally.matching << " of " << tally.checked << " points at the scene's height";
}

// Clouds on the SDK data channel until `take` has counted three or the time
// is up; `take` tells whether a cloud counts.
std::size_t TakeSdkClouds(const VekProcess& vek, velnor::SdkSoftControlAndDataReciveClient& client,
                          const std::function<bool(const velnor::FramePointCloud&)>& take) {
    std::size_t clouds = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (clouds < 3 && std::chrono::steady_clock::now() < deadline && vek.Running()) {
        const auto [got, frames] = client.try_get_point_cloud(500'000);
        if (!got)
            continue;
        for (const auto& cloud : frames) {
            if (cloud && take(*cloud))
                ++clouds;
        }
    }
    return clouds;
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
    ASSERT_TRUE(WaitForSynchronisedAnnouncement([&] { return vek.Running(); }, std::chrono::seconds(90)))
        << ReadAll(out) << ReadAll(log);

    velnor::SdkSoftControlAndDataReciveClient client(
        "127.0.0.1",
        static_cast<velnor::EPointCloudConfigOpt>(velnor::ConvertToPhysical | velnor::BuildGridPoints), 10061,
        10062, 10063);
    ASSERT_NO_FATAL_FAILURE(SwitchToCloudScan(client, log));

    std::size_t rows = 0;
    FlowSceneTally tally;
    const std::size_t clouds = TakeSdkClouds(vek, client, [&](const velnor::FramePointCloud& cloud) {
        if (!cloud.is_grid || cloud.rows == 0 || cloud.grid_points.empty())
            return false;
        rows += cloud.rows;
        for (const velnor::GridPoint& point : cloud.grid_points) {
            tally.Add(point.x, point.z);
        }
        return true;
    });
    client.unit_client();
    ASSERT_GE(clouds, 3u) << "point clouds received\n" << ReadAll(log);
    EXPECT_GT(tally.onPlates, rows * 100) << "both plates are seen in every row";
    EXPECT_GE(static_cast<double>(tally.matching), 0.98 * static_cast<double>(tally.checked))
        << tally.matching << " of " << tally.checked << " cells at the scene's height";
    EXPECT_TRUE(vek.Running());
}

// The point-cloud progress report, the active tool's outputs and the two
// model-matching answers among a batch's commands.
constexpr const char* kProgressGuid = "79E0F769-5B28-402C-9331-2ACBBC2274C6";
constexpr const char* kToolOutputsGuid = "9DD69F4A-A81D-4010-904A-359CCB0F25F9";
constexpr const char* kModelMatchingGuid = "DDC185D0-B107-41A6-956D-D9C7B4BB6947";
constexpr const char* kModelMatchingResultGuid = "2498B304-50DC-4E34-AE6F-3B5983A1659E";
constexpr const char* kSystemStatusGuid = "25CDE56B-D6E6-4E76-AB53-60A6C66D389B";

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
    // The active tool's outputs, and the values of the last batch that carried them.
    std::size_t outputBatches = 0;
    std::size_t outputsBesideCloud = 0;
    Json::Value lastOutputs;
    // Of those, the batches whose first output is valid, and the last of them:
    // a cloud that lost rows to lost frames shows its outputs invalid.
    std::size_t validOutputBatches = 0;
    Json::Value lastValidOutputs;
    // Valid first outputs, as they came, for failure messages.
    std::vector<double> validFirstValues;
    // The model-matching drawings and results, and the last of each.
    std::size_t drawingBatches = 0;
    std::size_t matchingResultBatches = 0;
    Json::Value lastDrawing;
    Json::Value lastMatchingResult;
    // The system status reports, and the largest processor load one carried.
    std::size_t statusReports = 0;
    Json::Value lastStatus;
    double maxCpuUsage = 0.0;

    // For failure messages.
    std::string Describe() const {
        return std::to_string(batches) + " batches, " + std::to_string(malformed) + " malformed, " +
               std::to_string(buffers) + " buffers, " + std::to_string(cloudBatches) + " with a cloud, " +
               std::to_string(progressBesideCloud) + " of them with the progress, " +
               std::to_string(outputBatches) + " with the tool's outputs, " +
               std::to_string(outputsBesideCloud) + " of them beside a cloud, " +
               std::to_string(validOutputBatches) + " of them valid, " + std::to_string(drawingBatches) +
               " with a model drawing, " + std::to_string(matchingResultBatches) + " with a matching result";
    }

    void NoteStatus(const Json::Value& command) {
        if (command["guid"].asString() == kSystemStatusGuid) {
            ++statusReports;
            lastStatus = command;
            maxCpuUsage = std::max(maxCpuUsage, command["cpu_usage"].asDouble());
        }
    }
    // A JSON batch, sent in image and profile scan.
    void AddJson(const std::string& text) {
        Json::Value batch;
        if (!Quorvane::utility::ParseJsonText(text, batch) || !batch.isObject() || !batch["cmds"].isArray())
            return;
        for (const Json::Value& command : batch["cmds"]) {
            NoteStatus(command);
        }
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
            NoteStatus(value);
            if (value["guid"].asString() == kProgressGuid) {
                progressRows = std::max<std::size_t>(progressRows, value["max_row"].asUInt());
                progressBesideCloud += cloudsHere > 0 ? 1 : 0;
            }
            if (value["guid"].asString() == kToolOutputsGuid) {
                Json::Value outputs;
                if (!Quorvane::utility::ParseJsonText(value["output_parameter_batch"].asString(), outputs) ||
                    !outputs.isArray()) {
                    ++malformed;
                    continue;
                }
                ++outputBatches;
                outputsBesideCloud += cloudsHere > 0 ? 1 : 0;
                lastOutputs = outputs;
                if (outputs.size() > 0 && outputs[0]["valid"].asInt() == 0) {
                    ++validOutputBatches;
                    lastValidOutputs = outputs;
                    validFirstValues.push_back(outputs[0]["value"].asDouble());
                }
            }
            // Each answer carries its own JSON text under its key.
            const auto answer = [&](const char* key, std::size_t& count, Json::Value& last) {
                Json::Value inner;
                if (!Quorvane::utility::ParseJsonText(value[key].asString(), inner)) {
                    ++malformed;
                    return;
                }
                ++count;
                last = inner;
            };
            if (value["guid"].asString() == kModelMatchingGuid) {
                answer("primitive_batch", drawingBatches, lastDrawing);
            }
            if (value["guid"].asString() == kModelMatchingResultGuid) {
                answer("output_result_batch", matchingResultBatches, lastMatchingResult);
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
        const bool served =
            node_->Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                             std::function<bool(const std::string&, std::string&)>(
                                 [answers = answers_](const std::string& text, std::string& reply) {
                                     answers->Add(text);
                                     reply = "Success";
                                     return true;
                                 }));
        const bool subscribed = node_->SubscribeRaw(
            "/Quorvane/frontend/msg_pack",
            [batches = batches_](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                std::lock_guard<std::mutex> lock(batches->mutex);
                if (batches->counting)
                    batches->tally.Add(std::string(data, size));
            });
        const bool subscribedJson = node_->SubscribeRaw(
            "/Quorvane/frontend/json",
            [batches = batches_](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                std::lock_guard<std::mutex> lock(batches->mutex);
                if (batches->counting)
                    batches->tally.AddJson(std::string(data, size));
            });
        const std::string ack =
            Request(*node_, "/Quorvane/frontend/json_req_rep",
                    R"({"guid":"08AC8F2C-C128-4DB7-B152-A86993B4CCC5","group":2,"name":"GetProjectInfo",)"
                    R"("description":"GetProjectInfo","language_info":1,"run_time_guid":"desktop-project"})");
        // The batches start once the project has reached the desktop program.
        return served && subscribed && subscribedJson && ack.find("SUCCESS") != std::string::npos &&
               answers_->Wait("desktop-project", std::chrono::seconds(60));
    }
    // A request of the desktop program, answered without an error.
    bool Ask(const std::string& text, const std::string& runTimeGuid) {
        return AskFor(text, runTimeGuid).has_value();
    }
    // The answer to a request, when it came without an error.
    std::optional<Json::Value> AskFor(const std::string& text, const std::string& runTimeGuid) {
        if (!node_ ||
            Request(*node_, "/Quorvane/frontend/json_req_rep", text).find("SUCCESS") == std::string::npos)
            return std::nullopt;
        auto answer = answers_->Wait(runTimeGuid, std::chrono::seconds(60));
        if (!answer || (*answer)["error"]["error_code"].asInt() != 0)
            return std::nullopt;
        return answer;
    }
    // Batches from now on count.
    void Count() {
        std::lock_guard<std::mutex> lock(batches_->mutex);
        batches_->counting = true;
    }
    PackBatchTally Tally() {
        std::lock_guard<std::mutex> lock(batches_->mutex);
        return batches_->tally;
    }
    void Leave() { node_.reset(); }

private:
    std::shared_ptr<DesktopAnswers> answers_ = std::make_shared<DesktopAnswers>();
    std::unique_ptr<Transport::v1::Node> node_;
    // Held by the subscriptions too: a batch already on its way when the node
    // goes may still arrive after this program has left.
    struct Batches {
        std::mutex mutex;
        bool counting = false;
        PackBatchTally tally;
    };
    std::shared_ptr<Batches> batches_ = std::make_shared<Batches>();
};

// The backend on the folder with a desktop program, which `prepare` may ask
// first; an SDK client switches to point-cloud scan, and the batches are
// tallied until three carried a cloud and `enough` holds.
void TallyCloudScanBatches(const TestFolder& root, const std::function<void(PackBatchDesktop&)>& prepare,
                           PackBatchTally& tally,
                           const std::function<bool(const PackBatchTally&)>& enough = nullptr) {
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});
    PackBatchDesktop desktop;
    ASSERT_TRUE(desktop.Join()) << ReadAll(out) << ReadAll(log);
    ASSERT_NO_FATAL_FAILURE(prepare(desktop)) << ReadAll(log);

    velnor::SdkSoftControlAndDataReciveClient client("127.0.0.1", velnor::ConvertToPhysical, 10061, 10062,
                                                     10063);
    ASSERT_NO_FATAL_FAILURE(SwitchToCloudScan(client, log));
    desktop.Count();

    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < deadline && vek.Running()) {
        tally = desktop.Tally();
        if (tally.cloudBatches >= 3 && (!enough || enough(tally)))
            break;
        std::this_thread::sleep_for(100ms);
    }
    desktop.Leave();
    client.unit_client();
    ASSERT_GE(tally.cloudBatches, 3u) << tally.Describe() << "\n" << ReadAll(log);
    EXPECT_EQ(tally.malformed, 0u) << tally.Describe();
    EXPECT_TRUE(vek.Running());
}

// A desktop program, switched to point-cloud scan by an SDK client, sees
// each measured cloud with the scene's heights in its MessagePack batches,
// beside the progress report that names the cloud's rows.
TEST(VekDataFlow, DesktopPackBatchesCarryTheCloudsAndTheirProgress) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    PackBatchTally tally;
    ASSERT_NO_FATAL_FAILURE(TallyCloudScanBatches(
        root, [](PackBatchDesktop&) {}, tally));
    EXPECT_GT(tally.scene.onPlates, tally.rows * 100) << "both plates are seen in every row";
    EXPECT_GE(static_cast<double>(tally.scene.matching), 0.98 * static_cast<double>(tally.scene.checked))
        << tally.scene.matching << " of " << tally.scene.checked << " cells at the scene's height";
    EXPECT_EQ(tally.progressBesideCloud, tally.cloudBatches) << tally.Describe();
    EXPECT_EQ(tally.progressRows, tally.cloudRows) << "the progress names the rows a cloud is built of";
    EXPECT_EQ(tally.outputBatches, 0u) << "the shipped job has no tool";
}

// With uniform spacing switched off by the desktop program, the clouds are
// scattered points: an SDK client switched to point-cloud scan decodes them
// at the scene's heights across both plates.
TEST(VekDataFlow, ScatteredPointCloudsOfTheSceneReachAnSdkClient) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string out = root / "stdout.txt";
    const std::string log = root / "data/logs/rotating.txt";
    VekProcess vek({"--root_dir", root.Path()}, out, {"STRIPCAM_SCENE=" + (root / "scene.json")});
    PackBatchDesktop desktop;
    ASSERT_TRUE(desktop.Join()) << ReadAll(out) << ReadAll(log);
    ASSERT_TRUE(
        desktop.Ask(R"({"guid":"80A48924-29CD-41D9-AD22-479E78280B33","group":16,"name":"ScanUniformCmd",)"
                    R"("description":"ScanUniformCmd","run_time_guid":"r-uniform","uniform":false})",
                    "r-uniform"))
        << ReadAll(log);

    velnor::SdkSoftControlAndDataReciveClient client("127.0.0.1", velnor::ConvertToPhysical, 10061, 10062,
                                                     10063);
    ASSERT_NO_FATAL_FAILURE(SwitchToCloudScan(client, log));
    std::size_t points = 0;
    std::size_t gridded = 0;
    FlowSceneTally tally;
    const std::size_t clouds = TakeSdkClouds(vek, client, [&](const velnor::FramePointCloud& cloud) {
        if (cloud.is_grid) {
            ++gridded;
            return false;
        }
        std::size_t valid = 0;
        for (const velnor::CloudPoint& point : cloud.points) {
            if (point.z < 1e8) {
                ++valid;
                tally.Add(point.x, point.z);
            }
        }
        points += valid;
        return valid >= 1000;
    });
    client.unit_client();
    desktop.Leave();
    ASSERT_GE(clouds, 3u) << "scattered clouds with points received (" << gridded << " gridded)\n"
                          << ReadAll(log);
    EXPECT_GT(tally.onPlates, points / 4) << "both plates are seen";
    EXPECT_GE(static_cast<double>(tally.matching), 0.98 * static_cast<double>(tally.checked))
        << tally.matching << " of " << tally.checked << " points at the scene's height";
    EXPECT_TRUE(vek.Running());
}

// The shipped job of the folder with one surface blob tool (two blob
// outputs, no upper limit of area), whose run-time GUID is given.
void AddBlobToolToTheJob(const TestFolder& root, const std::string& runTimeGuid) {
    const std::string path = root / "Data/Vek/Project.json";
    Json::Value project;
    ASSERT_TRUE(Quorvane::utility::ParseJsonText(ReadAll(path), project));
    Json::Value stored;
    {
        Quorvane::tools::testing::ToolModulesScope scope;
        Quorvane::tools::SurfaceBlob blob("E931E626-83BB-4AC9-952F-E17875A382B5", runTimeGuid);
        blob.InitTool();
        const auto settle = [&blob] {
            for (int round = 0; round < 2; ++round) {
                blob.CacheParamers();
                blob.UpdateParams();
            }
        };
        settle();
        auto count = std::dynamic_pointer_cast<Quorvane::parameter::Int32ValueParameter>(
            blob.GetInputParameters().at(Quorvane::tools::SurfaceBlob::BlobCountInput));
        ASSERT_TRUE(count);
        std::get<0>(count->Value()) = 2;
        auto area = std::dynamic_pointer_cast<Quorvane::parameter::GroupParameter>(
            blob.GetInputParameters().at(Quorvane::tools::SurfaceBlob::AreaFilterInput));
        ASSERT_TRUE(area && area->GetParameter(0) && area->GetParameter(1));
        Quorvane::tools::testing::RawValueOf(*area->GetParameter(0)) = 1e6;  // "Max Area"
        // The plates are 2000 mm² a cloud; a slow build (the thread sanitizer's) drops
        // profiles and leaves specks at their edges, which are no parts.
        Quorvane::tools::testing::RawValueOf(*area->GetParameter(1)) = 20.0;  // "Min Area"
        settle();
        ASSERT_TRUE(blob.ConvertToJsonValue(stored));
    }
    Json::Value entry(Json::objectValue);
    entry["index"] = 0;
    entry["value"] = stored;
    project["job"]["jobs"][0]["tools"].append(entry);
    std::ofstream(path) << Quorvane::utility::JsonToStdString(project);
}

// With a tool in the measuring job, the desktop program gets the tool's
// outputs after the measured clouds: two blobs, the plates at 10 and 20 mm.
// A cloud that lost rows to frames lost on a loaded machine shows its
// outputs invalid; every valid count is the plates'.
TEST(VekDataFlow, DesktopPackBatchesCarryTheJobsResultsAfterTheMeasuredClouds) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    const std::string blob = "c5d1e1a4-6f0b-4b47-9d3e-0b1f3e5a7c21";
    ASSERT_NO_FATAL_FAILURE(AddBlobToolToTheJob(root, blob));
    PackBatchTally tally;
    ASSERT_NO_FATAL_FAILURE(TallyCloudScanBatches(
        root,
        [&blob](PackBatchDesktop& desktop) {
            // The desktop program shows the blob tool: its outputs are the batches'.
            ASSERT_TRUE(
                desktop.Ask(R"({"guid":"7F52E98D-9CDF-4998-BF8A-2205D744BFC9","group":13,)"
                            R"("name":"NotifyJobActiveToolRunTimeGuidCmd",)"
                            R"("description":"NotifyJobActiveToolRunTimeGuidCmd","run_time_guid":"ACTIVE",)"
                            R"("active_tool_run_time_guid":")" +
                                blob + R"("})",
                            "ACTIVE"));
        },
        tally, [](const PackBatchTally& t) { return t.validOutputBatches >= 1; }));
    // Sent only once a cloud was measured: never more often than clouds came.
    EXPECT_GE(tally.outputBatches, 2u) << tally.Describe();
    EXPECT_LE(tally.outputBatches, tally.cloudBatches + 1) << tally.Describe();
    ASSERT_GE(tally.validOutputBatches, 1u) << tally.Describe();
    EXPECT_EQ(tally.validFirstValues, std::vector<double>(tally.validOutputBatches, 2.0))
        << "valid blob counts as they came";
    const Json::Value& outputs = tally.lastValidOutputs;
    const std::string shown = Quorvane::utility::JsonToStdString(outputs);
    ASSERT_EQ(outputs.size(), 1u + 2u * Quorvane::tools::SurfaceBlob::kOutputsPerBlob) << shown;
    EXPECT_EQ(outputs[0]["valid"].asInt(), 0) << shown;
    EXPECT_EQ(outputs[0]["value"].asDouble(), 2.0) << shown;
    std::vector<double> heights;
    for (Json::ArrayIndex blob = 0; blob < 2; ++blob) {
        const Json::Value& height = outputs[(blob + 1) * Quorvane::tools::SurfaceBlob::kOutputsPerBlob];
        EXPECT_EQ(height["valid"].asInt(), 0) << shown;
        heights.push_back(height["value"].asDouble());
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], 10.0, 0.3) << shown;
    EXPECT_NEAR(heights[1], 20.0, 0.3) << shown;
}

// One plate 40 mm across and 60 mm along the belt, coming by every 200 mm.
constexpr const char* kPartScene = R"({"noise_px": 0.02, "conveyor_length_mm": 200, "parts": [
    {"type": "plate", "x": -20, "width": 40, "y": 60, "length": 60, "height": 10}]})";

// A child of a stored parameter group, by its index.
Json::Value& StoredChild(Json::Value& group, Json::ArrayIndex index) {
    return group["group"][index]["value"];
}

// The shipped project stored with the scene's belt speed as the motion
// calibration (so that rows lie as far apart as the belt moves), and its job
// with part detection (2 mm above the belt), part matching by bounding box
// (short side accepted within 30-50 mm, long side within 50-70 mm) and the
// job state of the matching view, generating a cloud per part.
void StorePartMatchingJob(const TestFolder& root) {
    const std::string path = root / "Data/Vek/Project.json";
    Json::Value project;
    ASSERT_TRUE(Quorvane::utility::ParseJsonText(ReadAll(path), project));
    std::size_t found = 0;
    for (Json::Value& entry : project["global_setting"]["list"]) {
        if (entry["guid"].asString() == "D5F81306-2F3A-4E5B-805C-8E4000A8D99B") {  // motion calibration
            StoredChild(entry["value"], 3)["value"] = 100.0;                       // mm/s, the scene's
            ++found;
        }
    }
    for (Json::Value& entry : project["job"]["jobs"][0]["scan_setting"]["list"]) {
        Json::Value& model = entry["value"];
        const std::string guid = entry["guid"].asString();
        if (guid == "0CDB3BA5-7B60-45D4-9732-23FA56829B62") {  // part detection
            StoredChild(model, 0)["value"] = true;
            StoredChild(model, 1)["value"] = 1;      // parts in their own frame, as matching needs
            StoredChild(model, 2)["value"] = 2.0;    // height threshold
            StoredChild(model, 4)["value"] = 1.0;    // gap width
            StoredChild(model, 5)["value"] = 1.0;    // gap length
            StoredChild(model, 8)["value"] = 20.0;   // minimum area
            StoredChild(model, 9)["value"] = 100.0;  // maximum part length
            ++found;
        } else if (guid == "D1BCD5F4-5653-4C69-81A7-7871ACCB7E35") {  // generation
            model["group"][0]["value"]["value"] = 0;                  // continuous: a cloud per part
            ++found;
        } else if (guid == "94C63999-0CC2-448C-91E7-1C7096E232B4") {  // part matching
            StoredChild(model, 0)["value"] = true;
            StoredChild(model, 1)["value"] = 0;
            Json::Value& box = StoredChild(model, 2);
            for (const auto& [side, min, max] : {std::tuple{2u, 30.0, 50.0}, std::tuple{3u, 50.0, 70.0}}) {
                Json::Value& range = StoredChild(box, side)["range"];
                range["use"] = true;
                range["min"] = min;
                range["max"] = max;
            }
            ++found;
        } else if (guid == "AD2054D4-2B14-4EF2-8C46-11965964DAF7") {  // job state
            model["value"] = 4;
            ++found;
        }
    }
    ASSERT_EQ(found, 5u) << "the shipped project holds the five models";
    std::ofstream(path) << Quorvane::utility::JsonToStdString(project);
}

// The length of a 3-D segment's projection on the belt.
double PlanarDistance(const Json::Value& a, const Json::Value& b) {
    return std::hypot(a[0].asDouble() - b[0].asDouble(), a[1].asDouble() - b[1].asDouble());
}

// With part detection and bounding-box matching on and the job in its
// matching state, the desktop program gets, after the measured parts, the
// box drawn around the plate with its checked sides and the two side results.
TEST(VekDataFlow, DesktopPackBatchesCarryTheModelMatchingAnswersAfterTheMeasuredParts) {
    TestFolder root;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
    std::ofstream(root / "scene.json") << kPartScene;
    ASSERT_NO_FATAL_FAILURE(StorePartMatchingJob(root));
    PackBatchTally tally;
    ASSERT_NO_FATAL_FAILURE(TallyCloudScanBatches(
        root, [](PackBatchDesktop&) {}, tally,
        [](const PackBatchTally& t) { return t.drawingBatches >= 2 && t.matchingResultBatches >= 2; }));
    ASSERT_GE(tally.drawingBatches, 2u) << tally.Describe();
    ASSERT_GE(tally.matchingResultBatches, 2u) << tally.Describe();
    // Sent only once a part was measured: never more often than clouds came.
    EXPECT_LE(tally.drawingBatches, tally.cloudBatches + 1) << tally.Describe();
    EXPECT_LE(tally.matchingResultBatches, tally.cloudBatches + 1) << tally.Describe();

    // A row a millimetre of belt and the points' spacing bound how exactly the sides are found.
    constexpr double kSideTolerance = 1.5;
    const std::string drawing = Quorvane::utility::JsonToStdString(tally.lastDrawing);
    const Json::Value& primitives = tally.lastDrawing["primitives"];
    ASSERT_EQ(primitives.size(), 10u) << drawing;
    const int types[] = {31, 6, 13, 13, 2, 29, 13, 13, 2, 29};
    for (Json::ArrayIndex i = 0; i < primitives.size(); ++i) {
        EXPECT_EQ(primitives[i]["type"].asInt(), types[i]) << i << "\n" << drawing;
    }
    const Json::Value& corners = primitives[1]["points"];
    ASSERT_EQ(corners.size(), 4u) << drawing;
    double xMin = corners[0][0].asDouble(), xMax = xMin;
    for (const Json::Value& corner : corners) {
        xMin = std::min(xMin, corner[0].asDouble());
        xMax = std::max(xMax, corner[0].asDouble());
    }
    EXPECT_NEAR(xMin, -20.0, kSideTolerance) << drawing;
    EXPECT_NEAR(xMax, 20.0, kSideTolerance) << drawing;
    EXPECT_NEAR(PlanarDistance(corners[0], corners[1]) * PlanarDistance(corners[1], corners[2]), 60.0 * 40.0,
                60.0 * kSideTolerance + 40.0 * kSideTolerance)
        << "the outline encloses the plate\n"
        << drawing;
    const struct {
        Json::ArrayIndex text;
        const char* label;
        double side;
    } dimensions[] = {{5, "Length:", 60.0}, {9, "Width:", 40.0}};
    for (const auto& dimension : dimensions) {
        const Json::Value& text = primitives[dimension.text];
        EXPECT_EQ(text["value_tag"].asString(), dimension.label) << drawing;
        EXPECT_NEAR(text["float_value"].asDouble(), dimension.side, kSideTolerance) << drawing;
        EXPECT_EQ(text["qualitifiled"].asInt(), 1) << drawing;
        // The dimension's line spans the side it names.
        const Json::Value& line = primitives[dimension.text - 1];
        EXPECT_NEAR(PlanarDistance(line["start_point"], line["end_point"]), dimension.side, kSideTolerance)
            << drawing;
    }

    const std::string results = Quorvane::utility::JsonToStdString(tally.lastMatchingResult);
    ASSERT_TRUE(tally.lastMatchingResult.isArray()) << results;
    ASSERT_EQ(tally.lastMatchingResult.size(), 2u) << results;
    const double sides[] = {40.0, 60.0};  // short, then long
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        const Json::Value& side = tally.lastMatchingResult[i];
        EXPECT_EQ(side["valid"].asInt(), 1) << results;
        EXPECT_NEAR(side["value"].asDouble(), sides[i], kSideTolerance) << results;
    }
}

}  // namespace

namespace {

// The play-state request of a play-back button: the buttons' state as the
// desktop program shows it, and the button's event.
struct ShownPlayState {
    std::uint8_t play_state = 0;
    std::uint8_t back_state = 3;
    std::uint8_t playback_state = 0;
};
std::string PlayCommandText(std::uint8_t command, ShownPlayState shown, const std::string& runTimeGuid) {
    Quorvane::setting::PlayStateSetting play;
    play.play_command = command;
    play.play_state = shown.play_state;
    play.back_state = shown.back_state;
    play.playback_state = shown.playback_state;
    return Quorvane::testing::PlayStateRequestText(play, runTimeGuid);
}
constexpr std::uint8_t kRecordButton = 2;
constexpr std::uint8_t kPlayButton = 4;

// A sensor on the simulated head records the flow scene and uploads its data
// as the scene export asks for it; a backend in the emulator role on a data
// folder holding that upload's scan data has no camera, and plays the
// recorded profiles to an SDK client at the heights the sensor measured.
TEST(VekDataFlow, AnEmulatorPlaysTheProfilesItsSensorRecorded) {
    // The desktop program's requests are written from the settings' models.
    Quorvane::setting::CoreSettingManager::StartUp();
    Quorvane::project::GlobalParameterManager::StartUp();
    struct Models {
        ~Models() {
            Quorvane::project::GlobalParameterManager::ShutDown();
            Quorvane::setting::CoreSettingManager::ShutDown();
        }
    } models;

    TestFolder head;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(head));
    std::string scanData;
    {
        const std::string out = head / "stdout.txt";
        VekProcess vek({"--root_dir", head.Path()}, out, {"STRIPCAM_SCENE=" + (head / "scene.json")});
        PackBatchDesktop desktop;
        ASSERT_TRUE(desktop.Join()) << ReadAll(out);
        // It measures from its start; the record button records while it does.
        ASSERT_TRUE(desktop.Ask(PlayCommandText(kRecordButton, {1, 3, 0}, "record-on"), "record-on"))
            << ReadAll(out);
        auto link = HoldSdkLink(vek);
        ASSERT_TRUE(link) << ReadAll(out);
        FlowSceneTally measured;
        ASSERT_GE(TallySdkProfiles(vek, 40, measured), 40u) << ReadAll(out);
        ASSERT_TRUE(desktop.Ask(PlayCommandText(kRecordButton, {1, 2, 0}, "record-off"), "record-off"))
            << ReadAll(out);
        const auto upload = desktop.AskFor(
            Quorvane::utility::JsonToStdString(Quorvane::testing::DesktopRequest(
                "353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49", 51, "ProjectDataUploadCmd", "desktop-upload")),
            "desktop-upload");
        ASSERT_TRUE(upload) << ReadAll(out);
        scanData = (*upload)["scan_data_src_str"].asString();
        ASSERT_FALSE(scanData.empty());
        desktop.Leave();
        vek.Signal(SIGTERM);
        ASSERT_TRUE(vek.WaitForExit(std::chrono::seconds(60))) << ReadAll(out);
    }

    // The scene's folder: the backend in the emulator role, with the scan data.
    TestFolder scene;
    ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(scene));
    const std::string info = scene / "Data/Vek/DeviceInfo.json";
    Json::Value device;
    ASSERT_TRUE(Quorvane::utility::ParseJsonText(ReadAll(info), device));
    device["device_type"] = "emulator";
    std::ofstream(info) << Quorvane::utility::JsonToStdString(device);
    std::ofstream(scene / "Data/Vek/ScanData.txt") << scanData;

    const std::string out = scene / "stdout.txt";
    VekProcess emulator({"--root_dir", scene.Path()}, out);
    PackBatchDesktop desktop;
    ASSERT_TRUE(desktop.Join()) << ReadAll(out);
    EXPECT_NE(ReadAll(out).find("emulator scene: "), std::string::npos) << ReadAll(out);
    EXPECT_EQ(ReadAll(out).find("emulator scene: 0 "), std::string::npos) << ReadAll(out);
    auto link = HoldSdkLink(emulator);
    ASSERT_TRUE(link) << ReadAll(out);
    // The emulator starts in play-back (the desktop program cannot switch
    // it): the play button plays the record through once.
    FlowSceneTally played;
    bool playing = false;
    const std::size_t profiles = TallySdkProfiles(emulator, 20, played, [&] {
        playing = desktop.Ask(PlayCommandText(kPlayButton, {0, 0, 1}, "play"), "play");
    });
    EXPECT_TRUE(playing) << ReadAll(out);
    ASSERT_GE(profiles, 20u) << "profiles played\n" << ReadAll(out);
    EXPECT_GT(played.onPlates, profiles * 100) << "both plates are seen";
    EXPECT_GE(static_cast<double>(played.matching), 0.98 * static_cast<double>(played.checked))
        << played.matching << " of " << played.checked << " points at the recorded heights";
    desktop.Leave();
}

// A backend reports the machine it runs on, as a sensor and in the emulator
// role on a scene's folder (which has no camera): its uptime, its memory in
// use and, under work, its processor load.
TEST(VekDataFlow, TheSystemStatusReportsTheMachineInEveryDeviceRole) {
    for (const char* role : {"sensor", "emulator"}) {
        SCOPED_TRACE(role);
        TestFolder root;
        ASSERT_NO_FATAL_FAILURE(PrepareFlowFolder(root));
        std::vector<std::string> environment;
        if (std::string(role) == "emulator") {
            const std::string info = root / "Data/Vek/DeviceInfo.json";
            Json::Value device;
            ASSERT_TRUE(Quorvane::utility::ParseJsonText(ReadAll(info), device));
            device["device_type"] = "emulator";
            std::ofstream(info) << Quorvane::utility::JsonToStdString(device);
        } else {
            environment.push_back("STRIPCAM_SCENE=" + (root / "scene.json"));
        }
        const std::uint64_t bootedBefore = MachineUptime();
        ASSERT_GT(bootedBefore, 0u);
        const std::string out = root / "stdout.txt";
        VekProcess vek({"--root_dir", root.Path()}, out, environment);
        PackBatchDesktop desktop;
        ASSERT_TRUE(desktop.Join()) << ReadAll(out);
        desktop.Count();
        PackBatchTally tally;
        {
            BusyCore work;
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            while (std::chrono::steady_clock::now() < deadline && vek.Running()) {
                tally = desktop.Tally();
                if (tally.statusReports > 1 && tally.maxCpuUsage > 0.0 &&
                    tally.lastStatus["memory_usage"].asDouble() > 0.0)
                    break;
                std::this_thread::sleep_for(200ms);
            }
        }
        desktop.Leave();
        const Json::Value& status = tally.lastStatus;
        ASSERT_GT(tally.statusReports, 1u) << tally.Describe() << "\n" << ReadAll(out);
        EXPECT_GT(tally.maxCpuUsage, 0.0) << status.toStyledString();
        EXPECT_LE(tally.maxCpuUsage, 1.0);
        EXPECT_GT(status["memory_usage"].asDouble(), 0.0) << status.toStyledString();
        EXPECT_LE(status["memory_usage"].asDouble(), 1.0);
        EXPECT_GE(status["up_time"].asUInt64(), bootedBefore) << status.toStyledString();
        EXPECT_LE(status["up_time"].asUInt64(), MachineUptime() + 1);
        EXPECT_GT(status["storage_all"].asDouble(), 0.0) << status.toStyledString();
        EXPECT_TRUE(vek.Running());
    }
}

}  // namespace
