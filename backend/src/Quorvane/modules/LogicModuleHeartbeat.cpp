// Handshake sender, heartbeat between sensors and the desktop connection
// check of the logic module.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/LogicEndpoint.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <algorithm>

namespace Quorvane {
namespace {

APPSettingManager& Settings() {
    return utility::Module<APPSettingManager>::Instance();
}

// Null when the factory yields nothing or a command that is not a T, so callers test the result
// before filling it in.
template <class T>
std::shared_ptr<T> CreateCommand(const std::string& guid) {
    return std::dynamic_pointer_cast<T>(
        utility::Module<command::CommandFactory>::Instance().CreateCommandByGuid(guid));
}

// A heartbeat from outside: its sender's id and type, or nothing when the
// text is not a heartbeat command (ignored, as the sender is not told).
std::shared_ptr<command::HeartbeatCmd> ReadHeartbeat(const std::string& text) {
    static const std::string heartbeatCmdGuid = "8BD8CAA5-195A-4E68-8C62-F24E706E080A";
    Json::Value value;
    if (!utility::ParseJsonText(text, value)) {
        return nullptr;
    }
    auto heartbeat = CreateCommand<command::HeartbeatCmd>(heartbeatCmdGuid);
    if (!heartbeat) {
        return nullptr;
    }
    try {
        if (!heartbeat->ConvertFromJsonValue(value)) {
            return nullptr;
        }
    } catch (const Json::Exception&) {
        // A member of another type: no heartbeat either, and the reception
        // thread must go on.
        return nullptr;
    }
    return heartbeat;
}

}  // namespace

// Sends the command of the current handshake step at most once per period. The main sensor keeps
// its step and so repeats the command each period, while an assist sends once and then clears its
// state until a new step is set.
void LogicModule::HandShakeMsgCommunication() {
    // A negative period is raised to 0 first; cast directly to unsigned it would become a huge
    // number and block sending. With a period of 1000 the next round starts at 1001 ms.
    if (ElapsedMs(last_hand_shake_time_) <= static_cast<std::uint64_t>(std::max(0, hand_shake_period_ms_))) {
        return;
    }
    last_hand_shake_time_ = Clock::now();
    // With the count enabled at 3, three rounds pass and the fourth returns here. A round uses up
    // one count even if the step below sends nothing.
    if (hand_shake_count_enabled_) {
        if (hand_shake_count_ <= 0) {
            return;
        }
        --hand_shake_count_;
    }
    // Ordered by step number: step 1 uses index 0, step 4 index 3.
    static const char* const handShakeCmdGuids[] = {
        "1DDB378D-0415-4F40-815F-37E19B86FAC1",
        "EF141BA0-602A-40E9-A962-7CBD1C21925E",
        "63EC74E3-0206-4FE0-89C0-6C14007EEF54",
        "1566EA24-0B1F-459B-9C8D-D71E0B271C68",
    };
    // Step 0 means nothing to send; the range check also guards the table index.
    if (hand_shake_step_ >= 1 && hand_shake_step_ <= 4) {
        auto command = CreateCommand<command::DeviceCommand>(handShakeCmdGuids[hand_shake_step_ - 1]);
        if (command) {
            command->device_type = is_main_sensor_ ? 0 : 1;
            command->device_id = DeviceId();
            // Just this kind of command carries the sensor's identity; the others go out with
            // device type and id alone.
            if (auto mutual = std::dynamic_pointer_cast<command::MutualRecognitionHandShakeCmd>(command)) {
                // The address this sensor's channels listen on, which its
                // peers connect to: on a PC the named interface may not exist.
                mutual->ip_address = GetHostIp();
                auto& settings = Settings();
                // Taken after DeviceId() and GetHostIp(), which lock the settings themselves.
                auto lock = settings.Lock();
                mutual->device_ser_num = settings.device_ser_num_;
                mutual->version = GetVersion();
                mutual->hardware_sdk_version = command::HandShakeIdentity::Get().camera_sdk_version;
                mutual->sensor_channel_info = std::to_string(settings.channel_type_);
            }
            Json::Value value;
            command->ConvertToJsonValue(value);
            const std::string text = utility::JsonToStdString(value);
            // The main sensor publishes on the topic its assists subscribe to; an assist calls the
            // service the main sensor offers.
            if (is_main_sensor_) {
                BackendPublicMsg(text);
            } else {
                BackendRequestMsg(text);
            }
        }
    }
    if (!is_main_sensor_) {
        hand_shake_sending_ = false;
        hand_shake_step_ = 0;
        hand_shake_count_enabled_ = false;
        hand_shake_count_ = 0;
    }
}

// True means that a period has passed and a beat was due, not that it was delivered. A period of 0
// makes each call send.
bool LogicModule::HeartbeatCommunication() {
    if (ElapsedMs(last_heartbeat_time_) < heartbeat_period_ms_) {
        return false;
    }
    // Set before sending, so a beat that fails is tried again after a full period, not at the next
    // call.
    last_heartbeat_time_ = Clock::now();
    static const std::string heartbeatCmdGuid = "8BD8CAA5-195A-4E68-8C62-F24E706E080A";
    auto heartbeat = CreateCommand<command::HeartbeatCmd>(heartbeatCmdGuid);
    if (heartbeat) {
        heartbeat->device_type = is_main_sensor_ ? 0 : 1;
        heartbeat->device_id = DeviceId();
        Json::Value value;
        heartbeat->ConvertToJsonValue(value);
        const std::string text = utility::JsonToStdString(value);
        if (is_main_sensor_) {
            BackendPublicHeartbeat(text);
        } else {
            BackendRequestHeartbeat(text);
        }
    }
    return true;
}

// False as soon as one watched sensor is lost. This is more than a query: it opens the watch of
// new peers and marks late ones as lost. The main sensor watches the ids in its handshake table,
// an assist just its main sensor.
bool LogicModule::GetHeartbeatState() {
    // Beats are noted from the reception side, so flags and times are read and changed under one
    // lock.
    std::lock_guard<std::mutex> lock(heartbeat_mutex_);
    if (is_main_sensor_) {
        for (const auto& entry : peer_hand_shake_) {
            const std::string& id = entry.first;
            auto alive = peer_heartbeat_.find(id);
            // A peer that beat before it entered the handshake table already has an entry, and its
            // time-out counts from that beat.
            if (alive == peer_heartbeat_.end()) {
                // The peer's watch starts now.
                peer_heartbeat_[id] = true;
                peer_heartbeat_time_[id] = Clock::now();
                continue;
            }
            // A loss sticks: the flag stays false, whatever the clock says, until
            // BackendHeartbeatResponseFunc notes a new beat.
            if (!alive->second) {
                return false;
            }
            // With a time-out of 100 ms, a beat 100 ms old still counts and one of 101 ms does
            // not.
            if (ElapsedMs(peer_heartbeat_time_[id]) > heartbeat_timeout_ms_) {
                alive->second = false;
                return false;
            }
        }
        return true;
    }
    // Before the handshake ends there is no main sensor to miss.
    if (!main_hand_shake_finished_) {
        return true;
    }
    if (!master_heartbeat_alive_) {
        return false;
    }
    if (ElapsedMs(master_heartbeat_time_) > heartbeat_timeout_ms_) {
        master_heartbeat_alive_ = false;
        return false;
    }
    return true;
}

// Takes the desktop program as connected while its response service is offered, and tells other
// modules when that changes, not at each check.
void LogicModule::CheckConnectState() {
    if (!endpoint_ || !endpoint_->node || !endpoint_->frontend_json.Valid()) {
        return;
    }
    std::vector<std::string> services;
    endpoint_->node->ServiceList(services);
    const bool connected =
        std::find(services.begin(), services.end(), FrontendResponseServiceName()) != services.end();
    // Done before the early return: one desktop program may have replaced another while the
    // service name stayed on offer.
    RefreshDesktopClient(*endpoint_->node, FrontendResponseServiceName(), {});
    if (connected == frontend_connected_) {
        return;
    }
    frontend_connected_ = connected;
    UpdateBoardMessage();
    utility::Module<ActorManagerModule>::Instance().RouteMsg(
        std::uint32_t{EModuleTyp_BatchCmd | EModuleTyp_PointCloudGen},
        StateNotifySharePtr(std::make_shared<FrontendConnectStateNotify>(connected)));
    // The interval is 3 seconds without a desktop program and 6 with one.
    board_interval_s_ = connected ? 6 : 3;
}

bool LogicModule::BackendHeartbeatResponseFunc(const std::string& request, std::string& reply) {
    // Whatever came, the answer is the same; only a heartbeat of an assist
    // or the master sensor is noted.
    auto heartbeat = ReadHeartbeat(request);
    if (heartbeat && (heartbeat->device_type == 1 || heartbeat->device_type == 2)) {
        std::lock_guard<std::mutex> lock(heartbeat_mutex_);
        // Noted for whatever id the beat names, and a lost peer is revived by it;
        // GetHeartbeatState looks up just the ids of the handshake table.
        peer_heartbeat_time_[heartbeat->device_id] = Clock::now();
        peer_heartbeat_[heartbeat->device_id] = true;
    }
    reply = "Success";
    return true;
}

void LogicModule::BackendSubsrciptHeartbeatCallback(const char* data, std::uint32_t length,
                                                    const Transport::v1::MessageInfo&) {
    auto heartbeat = ReadHeartbeat(std::string(data, length));
    // Type 0 is the main sensor; a beat of another type on this topic must not keep the watch
    // quiet.
    if (heartbeat && heartbeat->device_type == 0) {
        std::lock_guard<std::mutex> lock(heartbeat_mutex_);
        master_heartbeat_time_ = Clock::now();
        master_heartbeat_alive_ = true;
    }
}

// True says that the node exists, even if the heartbeat topic was not advertised and nothing went
// out.
bool LogicModule::BackendPublicHeartbeat(const std::string& text) {
    if (!endpoint_ || !endpoint_->node) {
        return false;
    }
    if (endpoint_->heartbeat.Valid()) {
        endpoint_->heartbeat.PublishRaw(text, Transport::v1::kGenericMessageType);
    }
    return true;
}

bool LogicModule::BackendRequestHeartbeat(const std::string& text) {
    if (!endpoint_ || !endpoint_->node) {
        return false;
    }
    // The reply is ignored, as an assist judges its main sensor by the beats it receives on the
    // topic.
    return endpoint_->node->Request<std::string, std::string>(
        "/Quorvane/backend/heart_req_rep", text,
        std::function<void(const std::string&, bool)>([](const std::string&, bool) {}));
}

void LogicModule::UpdateMainHandShakeState(const std::string&, bool state) {
    std::lock_guard<std::mutex> lock(heartbeat_mutex_);
    // Just the change from false to true restarts the watch; a repeated true leaves the time
    // alone, so it cannot hide a silent main sensor.
    if (state && !main_hand_shake_finished_) {
        // The watch starts with the handshake's end, whether or not this
        // module's frame has run since.
        master_heartbeat_time_ = Clock::now();
        master_heartbeat_alive_ = true;
    }
    main_hand_shake_finished_ = state;
}

// The watch goes by the key, not the value: passing false still has the sensor watched.
void LogicModule::UpdateAssistHandShakeState(const std::string& sensorId, bool state) {
    std::lock_guard<std::mutex> lock(heartbeat_mutex_);
    peer_hand_shake_[sensorId] = state;
}

// A master sensor shares the assists' table, and its beats of type 2 are noted in the same map, so
// both are watched alike.
void LogicModule::UpdateMasterHandShakeState(const std::string& sensorId, bool state) {
    UpdateAssistHandShakeState(sensorId, state);
}

// Kept apart from the heartbeat watch: a missed beat does not change this state.
void LogicModule::UpdateAssistConnectState(const std::string& sensorId, bool state) {
    assist_connect_state_[sensorId] = state;
}

}  // namespace Quorvane
