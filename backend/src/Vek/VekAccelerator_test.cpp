// A sensor head joined to an accelerator, two backend programs in one private
// network namespace: the accelerator drives the head's simulated camera over
// the remote calls, receives its camera data over the data channel and
// serves the profiles to an SDK client; each side notices when the other
// goes.

#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "Vek/DesktopTestSupport.h"
#include "common/testing/AnnouncementTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <zmq.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

using namespace Quorvane::testing;
using namespace std::chrono_literals;

constexpr const char* kDataPorts[] = {"28991", "28992", "28993", "28994"};
// The accelerator's own SDK ports, apart from the head's.
constexpr std::uint32_t kAcceleratorSdkDataPort = 11062;

Json::Value ReadJson(const std::string& path) {
    Json::Value value;
    std::ifstream in(path);
    in >> value;
    return value;
}

void WriteJson(const std::string& path, const Json::Value& value) {
    std::ofstream(path) << Json::FastWriter().write(value);
}

// The shipped data folder, joined to an accelerator on this machine.
void PrepareFolder(const std::string& root, bool accelerator) {
    std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root, std::filesystem::copy_options::recursive);
    const std::string vek = root + "/Data/Vek/";
    ASSERT_EQ(
        std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + vek + "exparam.txt > /dev/null").c_str()),
        0);
    Json::Value settings = ReadJson(vek + "Settings.json");
    Json::Value& link = settings["global_setting"]["list"][0]["sensor_layout"]["accelerator"];
    link["is_accelerator_joined"] = true;
    link["accelerator_ip"] = "127.0.0.1";
    link["sensor_ip"] = "127.0.0.1";
    link["accelerator_data_port"] = Json::Value(Json::arrayValue);
    for (const char* port : kDataPorts) {
        link["accelerator_data_port"].append(port);
    }
    WriteJson(vek + "Settings.json", settings);
    if (!accelerator) {
        return;
    }
    Json::Value device = ReadJson(vek + "DeviceInfo.json");
    device["device_type"] = "accelerator";
    WriteJson(vek + "DeviceInfo.json", device);
    Json::Value additional = ReadJson(vek + "AdditionalInfo.json");
    additional["sdk_control_server_port"] = 11061;
    additional["sdk_data_server_port"] = kAcceleratorSdkDataPort;
    additional["sdk_notify_server_port"] = 11063;
    additional["protocol_modbus_server_port"] = 11051;
    additional["protocol_ascii_server_port"] = 3000;
    WriteJson(vek + "AdditionalInfo.json", additional);
    std::string project = ReadAll(vek + "Project.json");
    project = std::regex_replace(project, std::regex("\"sdk_server_ctrl_port\":10061"),
                                 "\"sdk_server_ctrl_port\":11061");
    project = std::regex_replace(project, std::regex("\"sdk_server_data_port\":10062"),
                                 "\"sdk_server_data_port\":11062");
    project = std::regex_replace(project, std::regex("\"sdk_server_notify_port\":10063"),
                                 "\"sdk_server_notify_port\":11063");
    std::ofstream(vek + "Project.json") << project;
}

class VekAccelerator : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFolder(head_root.Path(), false);
        PrepareFolder(accelerator_root.Path(), true);
    }
    std::unique_ptr<VekProcess> StartHead() {
        return std::make_unique<VekProcess>(std::vector<std::string>{"--root_dir", head_root.Path()},
                                            head_out);
    }
    std::unique_ptr<VekProcess> StartAccelerator() {
        return std::make_unique<VekProcess>(std::vector<std::string>{"--root_dir", accelerator_root.Path()},
                                            accelerator_out);
    }
    std::string Logs() {
        return "head:\n" + ReadAll(head_out) + "\naccelerator:\n" + ReadAll(accelerator_out);
    }
    // The accelerator at run time: it announces its job synchronisation as finished.
    static std::optional<Json::Value> Synchronised(const VekProcess& accelerator) {
        return WaitForSynchronisedAnnouncement([&] { return accelerator.Running(); }, 120s);
    }
    static bool Logged(const std::string& path, const std::string& line) {
        return ReadAll(path).find(line) != std::string::npos;
    }

    TestFolder head_root;
    TestFolder accelerator_root;
    TestFolder outputs;
    std::string head_out = outputs / "head.txt";
    std::string accelerator_out = outputs / "accelerator.txt";
};

TEST_F(VekAccelerator, TheAcceleratorServesTheHeadsProfilesAndEachSideSeesTheOtherGo) {
    auto head = StartHead();
    auto accelerator = StartAccelerator();
    ASSERT_TRUE(Synchronised(*accelerator)) << Logs();
    EXPECT_TRUE(Logged(accelerator_out, "RpcHandleManager::OnStartUp() rpc_client connect succeffully!"));
    EXPECT_TRUE(Logged(head_out, "rpc_server run succeffully!"));

    // The head's frames, reconstructed on the accelerator, reach an SDK
    // client of the accelerator.
    std::unique_ptr<HeartbeatClient> client;
    ASSERT_TRUE(WaitFor(
        *accelerator,
        [&] {
            client = std::make_unique<HeartbeatClient>("127.0.0.1", kAcceleratorSdkDataPort);
            return client->Connected();
        },
        60s))
        << Logs();
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.set(zmq::sockopt::rcvtimeo, 200);
    subscriber.connect("tcp://127.0.0.1:" + std::to_string(kAcceleratorSdkDataPort - 3));
    std::size_t profiles = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (profiles < 20 && std::chrono::steady_clock::now() < deadline && accelerator->Running()) {
        zmq::message_t message;
        if (subscriber.recv(message)) {
            for (const ClientProfile& profile : ReadClientProfiles(message.to_string())) {
                profiles += profile.points.size() >= 100 ? 1 : 0;
            }
        }
    }
    EXPECT_GE(profiles, 20u) << Logs();

    // "Reboot" from the accelerator's address is answered, then the head
    // restarts (on a PC the restart is only logged).
    Quorvane::rpc::RpcClient link;
    ASSERT_TRUE(link.Connect("127.0.0.1", 18990, 20s));
    EXPECT_EQ(link.Call<std::string>("Reboot", 20s), "");
    EXPECT_TRUE(WaitFor(
        *head, [&] { return Logged(head_out, "system command \"reboot\" not run on this platform"); }, 30s))
        << Logs();

    // Without the accelerator's heartbeat the joined head restarts itself.
    accelerator.reset();
    EXPECT_TRUE(WaitFor(
        *head,
        [&] {
            return Logged(head_out, "\"reboot\" not run on this platform: the accelerator link was lost");
        },
        60s))
        << Logs();
    EXPECT_TRUE(head->Running());
}

std::string SaveCurrentJobRequest(bool save, std::uint64_t timestamp, const std::string& runTimeGuid) {
    Json::Value request;
    request["guid"] = "F91F58DA-563B-4F90-B44D-D00A5D941EE6";
    request["group"] = 31;
    request["name"] = "SaveCurrentJobCmd";
    request["description"] = "SaveCurrentJobCmd";
    request["run_time_guid"] = runTimeGuid;
    request["is_save_job_"] = save;
    request["timestamp"] = Json::UInt64(timestamp);
    return Quorvane::utility::JsonToStdString(request);
}

Json::Value LayoutWithoutAssistsRequest(const std::string& runTimeGuid) {
    Json::Value request;
    request["guid"] = "178C68E0-00A2-4692-8EBA-C28870D821EC";
    request["group"] = 1;
    request["name"] = "SystemLayoutCmd";
    request["description"] = "SystemLayoutCmd";
    request["run_time_guid"] = runTimeGuid;
    request["group_device_ids"] = Json::Value(Json::arrayValue);
    request["master_info"]["existed"] = false;
    request["master_info"]["device_id"] = "";
    return request;
}

// A desktop program's link to the accelerator: its answers service and the
// accelerator's request service, once the head's job is in step.
class DesktopOnAccelerator {
public:
    explicit DesktopOnAccelerator(const std::string& partition) : node_(Options(partition)) {}

    bool Advertise() {
        return node_.Advertise("/Quorvane/frontend/accelerator/json_frontend_response_to_backend",
                               std::function<bool(const std::string&, std::string&)>(
                                   [this](const std::string& text, std::string& reply) {
                                       answers_.Add(text);
                                       reply = "Success";
                                       return true;
                                   }));
    }
    // The immediate reply accepted the request.
    bool Send(const std::string& text) {
        return Request(node_, "/Quorvane/frontend/accelerator/json_req_rep", text).find("SUCCESS") !=
               std::string::npos;
    }
    std::optional<Json::Value> Answer(const std::string& runTimeGuid) {
        return answers_.Wait(runTimeGuid, 60s);
    }

private:
    static Transport::v1::NodeOptions Options(const std::string& partition) {
        Transport::v1::NodeOptions options;
        EXPECT_TRUE(options.SetPartition(partition));
        return options;
    }
    DesktopAnswers answers_;  // outlives the node that writes it
    Transport::v1::Node node_;
};

// A request that restarts the system, asked of an accelerator, restarts its
// head: the head gets the reboot call, the accelerator runs no reboot of its
// own (off the sensor the head's reboot is only logged).
class VekAcceleratorRestart : public VekAccelerator {
protected:
    // Both programs run, the head's job is in step and a desktop program is
    // linked to the accelerator.
    void StartSystem() {
        head = StartHead();
        accelerator = StartAccelerator();
        const std::optional<Json::Value> announcement = Synchronised(*accelerator);
        ASSERT_TRUE(announcement) << Logs();
        desktop = std::make_unique<DesktopOnAccelerator>((*announcement)["group_id"].asString());
        ASSERT_TRUE(desktop->Advertise());
    }
    void ExpectTheHeadRebootsAndTheAcceleratorDoesNot() {
        EXPECT_TRUE(WaitFor(
            *head,
            [&] {
                return Logged(head_out,
                              "system command \"reboot\" not run on this platform: the accelerator asked for it");
            },
            60s))
            << Logs();
        EXPECT_FALSE(Logged(accelerator_out, "system command \"reboot\"")) << Logs();
        EXPECT_TRUE(accelerator->Running());
    }

    std::unique_ptr<VekProcess> head;
    std::unique_ptr<VekProcess> accelerator;
    std::unique_ptr<DesktopOnAccelerator> desktop;
};

TEST_F(VekAcceleratorRestart, AProjectRestoreRebootsTheHead) {
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    constexpr std::uint64_t kSavedAt = 1765000000000;
    EXPECT_TRUE(desktop->Send(SaveCurrentJobRequest(true, kSavedAt, "r-save")));
    const auto saved = desktop->Answer("r-save");
    ASSERT_TRUE(saved) << Logs();
    ASSERT_EQ((*saved)["error"]["error_code"].asInt(), 0) << (*saved)["error"]["error_msg"].asString();

    EXPECT_TRUE(desktop->Send(SaveCurrentJobRequest(false, kSavedAt, "r-restore")));
    const auto restored = desktop->Answer("r-restore");
    ASSERT_TRUE(restored) << Logs();
    EXPECT_EQ((*restored)["error"]["error_code"].asInt(), 0) << (*restored)["error"]["error_msg"].asString();
    ExpectTheHeadRebootsAndTheAcceleratorDoesNot();
}

// A new system layout takes effect through a restart, which on an
// accelerator is its head's.
TEST_F(VekAcceleratorRestart, ANewSystemLayoutRebootsTheHead) {
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    EXPECT_TRUE(
        desktop->Send(Quorvane::utility::JsonToStdString(LayoutWithoutAssistsRequest("r-layout"))));
    const auto answer = desktop->Answer("r-layout");
    ASSERT_TRUE(answer) << Logs();
    EXPECT_EQ((*answer)["error"]["error_code"].asInt(), 0) << (*answer)["error"]["error_msg"].asString();
    ExpectTheHeadRebootsAndTheAcceleratorDoesNot();
}

TEST_F(VekAccelerator, TheAcceleratorEndsWithAFailureWhenItsHeadIsGone) {
    auto head = StartHead();
    auto accelerator = StartAccelerator();
    ASSERT_TRUE(Synchronised(*accelerator)) << Logs();
    head.reset();
    const auto status = accelerator->WaitForExit(120s);
    ASSERT_TRUE(status.has_value()) << Logs();
    // The backend's own failure status, not a sanitizer's or the stop
    // deadline's, and only after the ordered stop ran to its end.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == EXIT_FAILURE) << Logs();
    EXPECT_TRUE(Logged(accelerator_out, "shut down (")) << Logs();
    EXPECT_TRUE(Logged(accelerator_out, "the sensor head is lost")) << Logs();
    EXPECT_TRUE(Logged(accelerator_out, "hub: logic worker stopped")) << "stopped in order\n" << Logs();
}

TEST_F(VekAccelerator, AnAcceleratorWaitingForItsHeadStopsOnSigterm) {
    auto accelerator = StartAccelerator();
    ASSERT_TRUE(WaitFor(
        *accelerator, [&] { return Logged(accelerator_out, "rpc_client connected failed:1"); }, 60s))
        << Logs();
    accelerator->Signal(SIGTERM);
    const auto status = accelerator->WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << Logs();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Logs();
    EXPECT_TRUE(Logged(accelerator_out, "shut down (SIGTERM)")) << Logs();
}

}  // namespace
