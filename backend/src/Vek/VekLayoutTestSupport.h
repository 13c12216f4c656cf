#pragma once

// A multi-sensor layout of real backends for tests: a main sensor and two
// assist sensors, each a `Vek` process on its own simulated head and data
// folder, all in the test's network namespace; a desktop program's side of
// the transport, the main sensor's UDP announcements and an SDK client of the
// main sensor's data server.

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/sdk_server/DataChannelMessage.h"
#include "Quorvane/sdk_server/SdkSocketTestSupport.h"
#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/TestPeers.h"
#include "common/runtime/IpAddress.h"
#include "common/runtime/UdpListen.h"
#include "common/testing/AnnouncementTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <signal.h>
#include <zmq.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

// Generous for a busy two-core machine running three backends.
inline constexpr std::chrono::seconds kLayoutEventLimit{120};

inline Json::Value ReadJsonFile(const std::string& path) {
    auto [ok, value] = utility::StdStringToJson(ReadAll(path));
    if (!ok || !value) {
        throw std::runtime_error("cannot read " + path);
    }
    return *value;
}

inline void WriteJsonFile(const std::string& path, const Json::Value& value) {
    std::ofstream(path) << utility::JsonToStdString(value);
}

// The entry of a parameter group (`"group": [{"index", "value"}]`) at `index`.
inline Json::Value& GroupEntry(Json::Value& parameter, Json::ArrayIndex index) {
    Json::Value& group = parameter["group"];
    if (!group.isArray() || index >= group.size()) {
        throw std::runtime_error("the stored parameter has no entry " + std::to_string(index));
    }
    return group[index]["value"];
}

// The model of a stored model list (`[{"guid", "value"}]`) with the GUID.
inline Json::Value& StoredModel(Json::Value& list, const std::string& guid) {
    for (Json::Value& model : list) {
        if (model["guid"].asString() == guid) {
            return model;
        }
    }
    throw std::runtime_error("the stored project has no model " + guid);
}

// Where a sensor of the test layout stands: its id, its place in the matrix
// and its sensor transform's X offset (mm).
struct LayoutPlace {
    std::string device_id;
    std::uint32_t column = 0;
    double x_offset = 0.0;
    // SDK server ports (control; data is one more, notify two more). Only the
    // main sensor opens them; the assists get their own all the same.
    std::uint32_t sdk_control_port = 10061;
};

// The shipped models of the data folder and the test layout's changes to them.
class LayoutFolders {
public:
    static constexpr const char* kLayoutModelGuid = "0B523227-910C-4B98-A736-BBC1E5E12EA4";
    static constexpr const char* kMatrixEditGuid = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";
    static constexpr const char* kTriggerSourceGuid = "483FCF6A-4072-4717-9276-84635F68A332";
    static constexpr const char* kSensorTransformGuid = "9F4D2E22-E39A-48C3-8DE6-94A507AC3AA3";

    // The shipped data folder as sensor `place` of a layout whose main sensor
    // is `main` and whose assists are `assists`.
    static void Prepare(const std::string& root, const LayoutPlace& place, const LayoutPlace& main,
                        const std::vector<LayoutPlace>& assists, double frameRate, bool assistsInMatrix) {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root, std::filesystem::copy_options::recursive);
        const std::string vek = root + "/Data/Vek/";
        Json::Value device = ReadJsonFile(vek + "DeviceInfo.json");
        device["device_id"] = place.device_id;
        WriteJsonFile(vek + "DeviceInfo.json", device);
        Json::Value additional = ReadJsonFile(vek + "AdditionalInfo.json");
        additional["sdk_control_server_port"] = place.sdk_control_port;
        additional["sdk_data_server_port"] = place.sdk_control_port + 1;
        additional["sdk_notify_server_port"] = place.sdk_control_port + 2;
        WriteJsonFile(vek + "AdditionalInfo.json", additional);
        WriteLayout(vek + "Settings.json", place, main, assists);
        WriteProject(vek + "Project.json", place, main, assists, frameRate, assistsInMatrix);
        const std::string exparam = vek + "exparam.txt";
        if (std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()) !=
            0) {
            throw std::runtime_error("cannot write " + exparam);
        }
    }

private:
    // The main sensor lists its assists; an assist names its main sensor.
    static void WriteLayout(const std::string& path, const LayoutPlace& place, const LayoutPlace& main,
                            const std::vector<LayoutPlace>& assists) {
        Json::Value settings = ReadJsonFile(path);
        Json::Value& layout =
            StoredModel(settings["global_setting"]["list"], kLayoutModelGuid)["sensor_layout"];
        const bool isMain = place.device_id == main.device_id;
        layout["main_sensor"] = isMain;
        layout["main_sensor_id"] = main.device_id;
        layout["row_index"] = 0;
        layout["column_index"] = place.column;
        layout.removeMember("assist_sensor");
        if (isMain) {
            for (const LayoutPlace& assist : assists) {
                Json::Value entry;
                entry["sensor_id"] = assist.device_id;
                entry["enable"] = true;
                entry["row_index"] = 0;
                entry["column_index"] = assist.column;
                entry["master_id"] = 0;
                layout["assist_sensor"].append(entry);
            }
        }
        WriteJsonFile(path, settings);
    }

    // The main sensor's job takes every sensor into its matrix (a sensor the
    // matrix leaves out is switched off), unless told otherwise, and places
    // each by its transform; every job runs at the test's frame rate.
    static void WriteProject(const std::string& path, const LayoutPlace& place, const LayoutPlace& main,
                             const std::vector<LayoutPlace>& assists, double frameRate,
                             bool assistsInMatrix) {
        Json::Value project = ReadJsonFile(path);
        project["sdk_server_setting"]["data_opt_setting"]["sdk_server_ctrl_port"] = place.sdk_control_port;
        project["sdk_server_setting"]["data_opt_setting"]["sdk_server_data_port"] =
            place.sdk_control_port + 1;
        project["sdk_server_setting"]["data_opt_setting"]["sdk_server_notify_port"] =
            place.sdk_control_port + 2;
        for (Json::Value& job : project["job"]["jobs"]) {
            Json::Value& models = job["scan_setting"]["list"];
            Json::Value& trigger = StoredModel(models, kTriggerSourceGuid)["value"];
            GroupEntry(GroupEntry(trigger, 2), 0)["value"] = frameRate;
            if (place.device_id != main.device_id) {
                continue;
            }
            Json::Value& matrix = StoredModel(models, kMatrixEditGuid)["value"];
            GroupEntry(matrix, 1)["value"] = static_cast<int>(assists.size() + 1);  // columns
            Json::Value& cells = GroupEntry(matrix, 2)["group"];
            const Json::Value mainCell = cells[0];
            Json::Value& sensors = job["scan_setting"]["sensor_group"]["sensors"];
            const Json::Value mainSensor = sensors[0];
            for (const LayoutPlace& assist : assists) {
                Json::Value cell = mainCell;
                cell["index"] = cells.size();
                GroupEntry(cell["value"], 0)["value"] = assist.device_id;
                GroupEntry(GroupEntry(cell["value"], 1), 2)["value"] = assist.column;
                if (assistsInMatrix) {
                    cells.append(cell);
                }
                Json::Value sensor = mainSensor;
                sensor["device_id"] = assist.device_id;
                sensor["show_name"] = assist.device_id;
                sensors.append(sensor);
            }
            std::map<std::string, double> offsets{{main.device_id, main.x_offset}};
            for (const LayoutPlace& assist : assists) {
                offsets[assist.device_id] = assist.x_offset;
            }
            for (Json::Value& sensor : sensors) {
                Json::Value& transform = StoredModel(sensor["models"], kSensorTransformGuid)["value"];
                GroupEntry(transform, 0)["value"] = offsets.at(sensor["device_id"].asString());
            }
        }
        WriteJsonFile(path, project);
    }
};

// One backend of the layout on its data folder; started and stopped by the test.
class LayoutSensor {
public:
    LayoutSensor(LayoutPlace place, std::string root, std::vector<std::string> environment)
        : place_(std::move(place)), root_(std::move(root)), environment_(std::move(environment)) {}

    const std::string& DeviceId() const { return place_.device_id; }
    const LayoutPlace& Place() const { return place_; }
    const std::string& Root() const { return root_; }
    std::string LogPath() const { return root_ + "/data/logs/rotating.txt"; }
    std::string Log() const { return ReadAll(LogPath()); }
    // What the process wrote to its standard output (the modules' console lines).
    std::string Output() const { return ReadAll(root_ + "/stdout.txt"); }
    // The process's sanitizer reports go to files beside its data (those of
    // VekProcess beside its output).
    std::string SanitizerLogPrefix() const { return root_ + "/stdout.sanitizer"; }

    void Start() {
        process_.reset();
        process_ = std::make_unique<VekProcess>(std::vector<std::string>{"--root_dir", root_},
                                                root_ + "/stdout.txt", environment_);
    }
    bool Running() const { return process_ && process_->Running(); }
    // Ends the process at once, as a power cut would, and reaps it.
    void Kill() {
        if (!process_) {
            return;
        }
        process_->Signal(SIGKILL);
        process_->WaitForExit(std::chrono::seconds(60));
    }

    // The log's first line holding `text`; empty while there is none.
    std::string LogLine(const std::string& text) const {
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);) {
            if (line.find(text) != std::string::npos) {
                return line;
            }
        }
        return {};
    }
    // Waits for a log line holding `text`; false when the process ended or
    // the limit passed first.
    bool WaitForLogLine(const std::string& text, std::chrono::seconds limit = kLayoutEventLimit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!LogLine(text).empty()) {
                return true;
            }
            if (!Running()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return !LogLine(text).empty();
    }

private:
    LayoutPlace place_;
    std::string root_;
    std::vector<std::string> environment_;
    std::unique_ptr<VekProcess> process_;
};

// The main sensor "00000000" with the assists "00000001" and "00000002" in
// one row, each assist 100 mm to one side of the main sensor (or the assists
// given), all on the same scene.
class VekLayout {
public:
    static constexpr const char* kMainId = "00000000";
    // Written when the layout is known and the network starts, at the end of
    // layout initialisation; the handshake follows at once.
    static constexpr const char* kNetworkStarted = "startup with ip address";
    // On the console when the job synchronisation starts the sensor's
    // workers (the batch worker runs on every sensor).
    static constexpr const char* kJobSyncWorkers = "[Quorvane INFO] BatchCmdModule::OnStartUp";
    // A lower frame rate than the shipped job's 100 Hz: three backends share two cores.
    static constexpr double kFrameRate = 25.0;

    // The assists of the usual test layout, 100 mm to either side.
    static std::vector<LayoutPlace> TwoAssists() {
        return {{"00000001", 1, -100.0, 10161}, {"00000002", 2, 100.0, 10261}};
    }

    // `sceneJson` is what every simulated head looks at.
    explicit VekLayout(const std::string& sceneJson, bool assistsInMatrix = true,
                       const std::vector<LayoutPlace>& assists = TwoAssists()) {
        const LayoutPlace main{kMainId, 0, 0.0, 10061};
        const std::string scene = folder_ / "scene.json";
        std::ofstream(scene) << sceneJson;
        std::vector<LayoutPlace> places{main};
        places.insert(places.end(), assists.begin(), assists.end());
        for (const LayoutPlace& place : places) {
            const std::string root = folder_ / place.device_id;
            LayoutFolders::Prepare(root, place, main, assists, kFrameRate, assistsInMatrix);
            sensors_.push_back(std::make_unique<LayoutSensor>(
                place, root, std::vector<std::string>{"STRIPCAM_SCENE=" + scene}));
        }
    }
    // A sanitizer's report in any of the processes fails the test: the
    // processes run on after one, and their output reaches no assertion.
    ~VekLayout() {
        for (auto& sensor : sensors_) {
            sensor->Kill();
        }
        for (auto& sensor : sensors_) {
            ChildSanitizer(sensor->SanitizerLogPrefix())
                .Check(sensor->DeviceId() + "'s process", std::nullopt);
        }
    }
    VekLayout(const VekLayout&) = delete;
    VekLayout& operator=(const VekLayout&) = delete;

    LayoutSensor& Main() { return *sensors_[0]; }
    LayoutSensor& Assist(std::size_t index) { return *sensors_.at(index + 1); }
    std::vector<LayoutSensor*> Sensors() {
        std::vector<LayoutSensor*> all;
        for (auto& sensor : sensors_) {
            all.push_back(sensor.get());
        }
        return all;
    }
    void StartAll() {
        for (auto& sensor : sensors_) {
            sensor->Start();
        }
    }
    // The main sensor announces its job synchronisation as finished only
    // after every assist answered its switch to run time, and the assists
    // announce nothing once recognised: the main's announcement stands for
    // the whole layout.
    bool AllAtRunTime(std::chrono::seconds limit = kLayoutEventLimit) {
        LayoutSensor& main = Main();
        return WaitForSynchronisedAnnouncement([&] { return main.Running(); }, limit, kMainId).has_value();
    }
    // Every sensor's log, for a failure's message.
    std::string Logs() {
        std::string text;
        for (auto& sensor : sensors_) {
            text += "==== " + sensor->DeviceId() + "\n" + sensor->Log();
        }
        return text;
    }

private:
    TestFolder folder_;
    std::vector<std::unique_ptr<LayoutSensor>> sensors_;
};

// The UDP announcements of one sensor, collected as they come until the
// object goes.
class AnnouncementWatch {
public:
    explicit AnnouncementWatch(std::string deviceId, std::uint16_t port = 6005)
        : device_id_(std::move(deviceId)) {
        if (!listen_.Listen(port)) {
            throw std::runtime_error("cannot listen on " + std::to_string(port));
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~AnnouncementWatch() {
        stop_ = true;
        thread_.join();
    }
    AnnouncementWatch(const AnnouncementWatch&) = delete;
    AnnouncementWatch& operator=(const AnnouncementWatch&) = delete;

    std::vector<Json::Value> Records() {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    // The first announcement that `accept` takes, arriving within `limit`.
    std::optional<Json::Value> WaitFor(const std::function<bool(const Json::Value&)>& accept,
                                       std::chrono::seconds limit = kLayoutEventLimit) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<Json::Value> found;
        arrived_.wait_for(lock, limit, [&] {
            for (const Json::Value& record : records_) {
                if (accept(record)) {
                    found = record;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    void Run() {
        while (!stop_) {
            std::size_t length = 0;
            IpAddress sender;
            const char* data = listen_.Read(length, sender);  // waits up to 10 ms
            if (data == nullptr) {
                continue;
            }
            auto [ok, value] = utility::StdStringToJson(std::string(data, length));
            if (!ok || !value || (*value)["device_id"].asString() != device_id_) {
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            records_.push_back(*value);
            arrived_.notify_all();
        }
    }

    std::string device_id_;
    UdpListen listen_;  // read by the watch's thread only
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json::Value> records_;  // guarded by mutex_
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The desktop program's side of the transport in the layout's partition: it
// sends requests to the main sensor and collects what the main sensor sends
// back to the desktop program, by run-time GUID.
class DesktopPeer {
public:
    static constexpr const char* kRequestService = "/Quorvane/frontend/json_req_rep";
    static constexpr const char* kResponseService = "/Quorvane/frontend/json_frontend_response_to_backend";

    explicit DesktopPeer(const std::string& partition) {
        Transport::v1::NodeOptions options;
        if (!options.SetPartition(partition)) {
            throw std::runtime_error("not a partition: " + partition);
        }
        node_ = std::make_unique<Transport::v1::Node>(options);
        const bool advertised =
            node_->Advertise(kResponseService, std::function<bool(const std::string&, std::string&)>(
                                                   [this](const std::string& text, std::string& reply) {
                                                       Add(text);
                                                       reply = "Success";
                                                       return true;
                                                   }));
        if (!advertised) {
            throw std::runtime_error("cannot offer the desktop program's response service");
        }
    }
    ~DesktopPeer() { node_.reset(); }  // before the answers its service writes
    DesktopPeer(const DesktopPeer&) = delete;
    DesktopPeer& operator=(const DesktopPeer&) = delete;

    // The main sensor's immediate acknowledgement, "<not sent>" or "<time-out>".
    std::string Send(const std::string& request) {
        // A request goes out only once discovery has found the main sensor's service.
        if (!Transport::v1::test::WaitForService(*node_, kRequestService, std::chrono::seconds(60))) {
            return "<not sent>";
        }
        for (int attempt = 0; attempt < 60; ++attempt) {
            auto reply = std::make_shared<std::promise<std::string>>();
            std::function<void(const std::string&, bool)> callback = [reply](const std::string& rep,
                                                                             bool ok) {
                reply->set_value(ok ? rep : std::string("<no reply>"));
            };
            if (node_->Request<std::string, std::string>(kRequestService, request, callback)) {
                auto future = reply->get_future();
                return future.wait_for(std::chrono::seconds(30)) == std::future_status::ready ? future.get()
                                                                                              : "<time-out>";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return "<not sent>";
    }
    // The first answer under the run-time GUID within `limit`.
    std::optional<Json::Value> WaitForAnswer(const std::string& runTimeGuid,
                                             std::chrono::seconds limit = kLayoutEventLimit) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<Json::Value> found;
        arrived_.wait_for(lock, limit, [&] {
            found = FirstLocked(runTimeGuid);
            return found.has_value();
        });
        return found;
    }
    // Sends the request and waits for its answer.
    std::optional<Json::Value> Ask(const Json::Value& request,
                                   std::chrono::seconds limit = kLayoutEventLimit) {
        const std::string acknowledgement = Send(utility::JsonToStdString(request));
        if (acknowledgement.find("SUCCESS") == std::string::npos) {
            return std::nullopt;
        }
        return WaitForAnswer(request["run_time_guid"].asString(), limit);
    }
    std::size_t AnswerCount(const std::string& runTimeGuid) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t count = 0;
        for (const Json::Value& answer : answers_) {
            count += answer["run_time_guid"].asString() == runTimeGuid ? 1 : 0;
        }
        return count;
    }

private:
    void Add(const std::string& text) {
        auto [ok, value] = utility::StdStringToJson(text);
        if (!ok || !value) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(*value);
        arrived_.notify_all();
    }
    std::optional<Json::Value> FirstLocked(const std::string& runTimeGuid) const {
        for (const Json::Value& answer : answers_) {
            if (answer["run_time_guid"].asString() == runTimeGuid) {
                return answer;
            }
        }
        return std::nullopt;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json::Value> answers_;  // guarded by mutex_
    std::unique_ptr<Transport::v1::Node> node_;
};

// A request of the desktop program: the command envelope.
inline Json::Value DesktopCommand(const std::string& guid, std::int32_t group, const std::string& name,
                                  const std::string& runTimeGuid) {
    Json::Value request;
    request["guid"] = guid;
    request["group"] = group;
    request["name"] = name;
    request["description"] = name;
    request["run_time_guid"] = runTimeGuid;
    return request;
}

// One profile as an SDK client receives it: its X grid (uniform profiles)
// and its valid points.
struct SdkProfile {
    bool uniform = false;
    double x_begin = 0.0;
    double x_step = 0.0;
    std::size_t count = 0;  // points sent, valid or not
    std::vector<std::pair<double, double>> points;
};

// The profiles of one data-channel message; none for another message type.
inline std::vector<SdkProfile> ReadSdkProfiles(const std::string& message) {
    PacketReader reader(message);
    reader.String();  // version
    if (reader.String() != DataChannelMessage::kProfileTypeGuid) {
        return {};
    }
    reader.Unsigned(8);  // frame number
    reader.Unsigned(8);  // time stamp
    reader.I64();        // encoder
    const bool top = reader.Bool();
    const bool bottom = reader.Bool();
    std::vector<SdkProfile> profiles;
    for (bool present : {top, bottom}) {
        if (!present) {
            continue;
        }
        const std::size_t groupSize = reader.Unsigned(4);
        for (std::size_t p = 0; p < groupSize; ++p) {
            SdkProfile profile;
            reader.Bool();  // order
            profile.uniform = reader.Bool();
            profile.x_step = reader.Double();
            const double zScale = reader.Double();
            profile.x_begin = reader.Double();
            for (int skipped = 0; skipped < 3; ++skipped) {
                reader.Double();  // x end, z bottom, z top
            }
            const double xOffset = reader.Double();
            const double zOffset = reader.Double();
            profile.count = reader.Unsigned(4);
            std::vector<std::int16_t> z(profile.count), x;
            for (auto& code : z) {
                code = reader.I16();
            }
            if (!profile.uniform) {
                x.resize(reader.Unsigned(4));
                for (auto& code : x) {
                    code = reader.I16();
                }
            }
            if (reader.Bool()) {
                reader.Raw(profile.count);  // intensity
            }
            for (std::size_t i = 0; i < profile.count; ++i) {
                const bool xValid = profile.uniform || (i < x.size() && std::abs(x[i]) <= scan::CodeLimit16);
                if (std::abs(z[i]) > scan::CodeLimit16 || !xValid) {
                    continue;
                }
                const double px = profile.uniform ? profile.x_begin + static_cast<double>(i) * profile.x_step
                                                  : xOffset + x[i] * profile.x_step;
                profile.points.emplace_back(px, zOffset + z[i] * zScale);
            }
            profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

// A client of the main sensor's SDK data server: it keeps the heartbeat link
// (the server sends only then) and reads the profiles the server publishes.
class SdkProfileClient {
public:
    // `dataPort` is the heartbeat port; the server publishes three below it.
    SdkProfileClient(const LayoutSensor& main, std::uint32_t dataPort) {
        const auto deadline = std::chrono::steady_clock::now() + kLayoutEventLimit;
        while (std::chrono::steady_clock::now() < deadline && main.Running()) {
            link_ = std::make_unique<HeartbeatClient>("127.0.0.1", dataPort);
            if (link_->Connected()) {
                break;
            }
            link_.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        subscriber_.set(zmq::sockopt::subscribe, "");
        subscriber_.set(zmq::sockopt::rcvtimeo, 200);
        subscriber_.connect("tcp://127.0.0.1:" + std::to_string(dataPort - 3));
    }
    bool Connected() const { return link_ != nullptr; }

    // Profiles as they come until `wanted` of them arrived or the limit passed.
    std::vector<SdkProfile> Read(std::size_t wanted, std::chrono::seconds limit = kLayoutEventLimit) {
        std::vector<SdkProfile> profiles;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (profiles.size() < wanted && std::chrono::steady_clock::now() < deadline) {
            zmq::message_t message;
            if (!subscriber_.recv(message)) {
                continue;
            }
            for (SdkProfile& profile : ReadSdkProfiles(message.to_string())) {
                profiles.push_back(std::move(profile));
            }
        }
        return profiles;
    }

private:
    std::unique_ptr<HeartbeatClient> link_;
    zmq::context_t context_;
    zmq::socket_t subscriber_{context_, zmq::socket_type::sub};
};

}  // namespace Quorvane::testing
