// The logic module's transport endpoint: the desktop command service, the
// topics to the desktop program and the channels between sensors.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/MainSensorStamp.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/UdpBroadcast.h"
#include "Quorvane/modules/DesktopClientRecord.h"
#include "Quorvane/modules/LogicEndpoint.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"
#include "Quorvane/transport/NetUtils.h"
#include "common/runtime/Logger.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Quorvane {
namespace {

using Transport::v1::kGenericMessageType;

APPSettingManager& Settings() { return utility::Module<APPSettingManager>::Instance(); }
ActorManagerModule& Hub() { return utility::Module<ActorManagerModule>::Instance(); }

// For requests sent without waiting: what the other side answers has no effect here.
void IgnoreReply(const std::string&, bool) {}

// The host of a transport endpoint "tcp://<host>:<port>"; empty for any other form.
std::string EndpointHost(const std::string& endpoint) {
    const std::string scheme = "tcp://";
    const std::size_t colon = endpoint.rfind(':');
    if (endpoint.compare(0, scheme.size(), scheme) != 0 || colon == std::string::npos ||
        colon <= scheme.size()) {
        return {};
    }
    return endpoint.substr(scheme.size(), colon - scheme.size());
}

}  // namespace

// Becomes part of the service and topic names, so an accelerator and a plain sensor do not answer
// under the same name.
std::string LogicModule::AcceleratorSuffix() const {
    auto lock = Settings().Lock();
    return Settings().is_accelerator_ ? "/accelerator" : "";
}

// Returns a copy made while the lock is held, so callers can use it after the settings change.
std::string LogicModule::DeviceId() const {
    auto lock = Settings().Lock();
    return Settings().device_id_;
}

// Decides which desktop program counts as the client. The recorded one stays while it still offers
// the response service; after that comes the sender of the current request, then the first program
// found, then none.
void LogicModule::RefreshDesktopClient(Transport::v1::Node& node, const std::string& responseService,
                                       const std::string& sender) {
    // The connection check and a request's reception thread may both look:
    // one decides at a time, so neither overwrites the other's fresh choice.
    static std::mutex refreshing;
    const std::lock_guard<std::mutex> lock(refreshing);
    std::vector<Transport::v1::ServicePublisher> publishers;
    node.ServiceInfo(responseService, publishers);
    // An empty id matches nothing, so having no recorded client or no sender simply leads to the
    // next choice.
    const auto offers = [&publishers](const std::string& nodeUuid) {
        return !nodeUuid.empty() && std::any_of(publishers.begin(), publishers.end(), [&](const auto& publisher) {
                   return publisher.NUuid() == nodeUuid;
               });
    };
    const std::string recorded = DesktopClientRecord::Current();
    // A second desktop program therefore does not take over while the first is still there.
    if (offers(recorded)) {
        return;
    }
    // With X recorded but gone and Y and Z on offer, a request from Z selects Z, while the
    // connection check, which passes no sender, selects Y.
    const std::string chosen = offers(sender)       ? sender
                               : publishers.empty() ? std::string()
                                                    : publishers.front().NUuid();
    // Stays empty when no program was chosen or its endpoint is not of the tcp form.
    std::string address;
    for (const auto& publisher : publishers) {
        if (!chosen.empty() && publisher.NUuid() == chosen) {
            address = EndpointHost(publisher.Addr());
        }
    }
    // Reaching this point with both equal means there was no client and still is none, which is
    // not worth a log line.
    if (chosen != recorded) {
        spdlog::info("desktop program {}", chosen.empty() ? std::string("gone") : "connected from node " + chosen);
    }
    DesktopClientRecord::Set(chosen, address);
}

// An assist puts its device id in the path, so several assists can be told apart.
// CheckConnectState looks for this same name, and FrontendRequestMsg sends to it.
std::string LogicModule::FrontendResponseServiceName() const {
    if (is_main_sensor_) {
        return "/Quorvane/frontend" + AcceleratorSuffix() + "/json_frontend_response_to_backend";
    }
    return "/Quorvane/frontend/" + DeviceId() + "/json_frontend_response_to_backend";
}

// Already true inside InitNet once the endpoint object exists, before its topics are advertised.
bool LogicModule::IsNetInit() const { return endpoint_ != nullptr; }

// The device type decides: an accelerator uses the address from the sensor layout, an emulator
// stays on the local machine, and any other device asks the transport library. The settings are
// copied first, so that last call runs without the lock.
std::string LogicModule::GetHostIp() const {
    auto& settings = Settings();
    std::uint8_t kind = APPSettingManager::kSensor;
    std::string acceleratorAddress;
    {
        auto lock = settings.Lock();
        kind = settings.device_type_;
        acceleratorAddress = settings.sensor_layout_.accelerator_ip;
    }
    if (kind == APPSettingManager::kAccelerator) {
        return acceleratorAddress;
    }
    if (kind == APPSettingManager::kEmulator) {
        return "127.0.0.1";
    }
    return Transport::v1::DetermineHost();
}

// Builds everything in order of need: settings, announcement socket, node, services and topics,
// then the first board message. It returns false just when the socket fails, and by then no node
// has been created.
bool LogicModule::InitNet() {
    auto& settings = Settings();
    std::string broadcastAddress;
    std::uint32_t localPort = 0;
    std::string interfaceAddress;
    {
        // The lock ends with this block, before AcceleratorSuffix() and DeviceId() take it
        // themselves.
        auto lock = settings.Lock();
        broadcastAddress = settings.announcement_broadcast_address_;
        localPort = settings.announcement_local_port_;
        interfaceAddress = settings.interface_address_;
    }
    const bool joinedHead = IsJoinedSensorHead();
    const std::string suffix = AcceleratorSuffix();
    const std::string deviceId = DeviceId();

    auto socket = std::make_shared<UdpBroadcast>();
    // The range is checked before the cast, which would otherwise wrap: 65536 would become port 0.
    if (localPort > 65535 || !socket->Open(broadcastAddress, static_cast<std::uint16_t>(localPort))) {
        board_socket_.reset();
        utility::LogError("LogicModule::Open broad cast socket failed!");
    }
    board_socket_ = std::move(socket);
    spdlog::info("startup with ip address {0}", interfaceAddress);

    Transport::v1::NodeOptions options;
    // Set before the node is built, as the node takes its options in the constructor.
    options.SetPartition(group_id_);
    endpoint_ = std::make_unique<TransportEndpoint>();
    endpoint_->node = std::make_shared<Transport::v1::Node>(options);
    auto& node = *endpoint_->node;

    // A desktop program that just connected is recorded before its first
    // request reaches the hub, not only at the next connection check.
    const std::weak_ptr<Transport::v1::Node> weakNode = endpoint_->node;
    // Holds the node weakly, because the node is given this callback and a shared pointer inside
    // it could keep the node alive after UninitNet. The service name is worked out once here, so
    // requests need not lock the settings for it.
    const auto frontend = [this, weakNode, responseService = FrontendResponseServiceName()](
                              const std::string& req, std::string& rep,
                              const Transport::v1::ServiceRequester& requester) {
        // If the node is already gone, just the client search is skipped; the request is still
        // answered.
        const auto own = weakNode.lock();
        if (own && !requester.node_uuid.empty() && !DesktopClientRecord::IsClient(requester.node_uuid)) {
            RefreshDesktopClient(*own, responseService, requester.node_uuid);
        }
        return FrontendResponseFuncFrom(req, rep, requester.node_uuid);
    };
    if (is_main_sensor_) {
        node.AdvertiseWithRequester("/Quorvane/frontend" + suffix + "/json_req_rep", frontend);
        main_sensor_address_ = GetHostIp();
    } else {
        node.AdvertiseWithRequester("/Quorvane/frontend/" + deviceId + "/json_req_rep", frontend);
    }

    // A main sensor joined to an accelerator opens none of the channels between sensors; an assist
    // always does.
    if (!(is_main_sensor_ && joinedHead)) {
        // The two branches mirror each other: the main sensor publishes commands and beats and
        // offers services for the way back, while an assist subscribes to both topics and
        // publishes its frames.
        if (is_main_sensor_) {
            endpoint_->backend_json = node.Advertise("/Quorvane/backend/json");
            node.Advertise("/Quorvane/backend/json_req_rep",
                           std::function<bool(const std::string&, std::string&)>(
                               [this](const std::string& req, std::string& rep) {
                                   return BackendResponseFunc(req, rep);
                               }));
            endpoint_->heartbeat = node.Advertise("/Quorvane/backend/heart");
            node.Advertise("/Quorvane/backend/heart_req_rep",
                           std::function<bool(const std::string&, std::string&)>(
                               [this](const std::string& req, std::string& rep) {
                                   return BackendHeartbeatResponseFunc(req, rep);
                               }));
        } else {
            node.SubscribeRaw("/Quorvane/backend/json",
                              [this](const char* data, std::uint32_t size, const Transport::v1::MessageInfo& info) {
                                  BackendSubsrciptCallback(data, size, info);
                              });
            endpoint_->frame = node.Advertise("/Quorvane/backend/frame_msg");
            node.SubscribeRaw("/Quorvane/backend/heart",
                              [this](const char* data, std::uint32_t size, const Transport::v1::MessageInfo& info) {
                                  BackendSubsrciptHeartbeatCallback(data, size, info);
                              });
        }
    }

    // The receivers also depend on the heartbeat setting: with it off, a main sensor starts none.
    if (is_main_sensor_ && !joinedHead && heartbeat_enabled_) {
        StartFrameReceivers();
    }

    // Advertised in both roles, and without a device id in the name, unlike an assist's request
    // service.
    endpoint_->frontend_json = node.Advertise("/Quorvane/frontend" + suffix + "/json");
    endpoint_->frontend_pack = node.Advertise("/Quorvane/frontend" + suffix + "/msg_pack");

    last_board_time_ = Clock::now();
    UpdateBoardMessage();
    return true;
}

// Frame reception stops before the node goes. The desktop client is cleared last, so the next
// InitNet starts with none chosen.
void LogicModule::UninitNet() {
    frame_channel_.reset();
    // In the other roles the socket stays open until InitNet replaces it.
    if (is_main_sensor_ && !IsJoinedSensorHead()) {
        board_socket_.reset();
    }
    endpoint_.reset();
    DesktopClientRecord::Set({});
}

// For callers that do not know the sending node; the hub then gets an empty sender.
bool LogicModule::FrontendResponseFunc(const std::string& request, std::string& reply) {
    return FrontendResponseFuncFrom(request, reply, {});
}

// Always returns true, since a refusal is also an answer: the result is in err_code, next to the
// two ids taken from the request.
bool LogicModule::FrontendResponseFuncFrom(const std::string& request, std::string& reply,
                                           const std::string& senderNode) {
    const auto [guid, runTimeGuid] = command::CmdUtility::GetCmdGuid(request);
    Json::Value answer;
    answer["guid"] = guid;
    answer["run_time_guid"] = runTimeGuid;
    // Only a well-formed command goes on to the hub; anything else is
    // answered with an error and goes no further.
    Json::Value value;
    std::string error;
    const bool parsed = utility::ParseJsonText(request, value, &error);
    // Must come before the look at "guid": JsonCpp does not allow a lookup by name on an array or
    // a number. The text [1] parses and is refused here with code 1, while {"guid":5} gets code 2
    // below.
    if (!parsed || !value.isObject()) {
        spdlog::warn("desktop request refused: {}", parsed ? "not a JSON object" : error);
        answer["err_code"] = 1;
        answer["err_msg"] = "request is not a JSON object";
    } else if (!value["guid"].isString() || value["guid"].asString().empty()) {
        answer["err_code"] = 2;
        answer["err_msg"] = "request has no \"guid\"";
    } else {
        // The hub gets a copy of the original text, not the parsed value, and the notify owns it
        // after this call returns.
        Hub().RouteMsg(StateNotifySharePtr(
            std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(request), senderNode)));
        // Success means handed to the hub; it says nothing about how the command turns out.
        answer["err_code"] = 0;
        answer["err_msg"] = "SUCCESS";
    }
    reply = utility::JsonToStdString(answer);
    return true;
}

// Routes the same notify twice, first to the logic module alone and then by the general route, so
// the logic module is addressed before the others. The fixed reply confirms arrival, nothing more.
bool LogicModule::BackendResponseFunc(const std::string& request, std::string& reply) {
    StateNotifySharePtr notify = std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(request));
    Hub().RouteMsg(std::uint32_t{EModuleTyp_Logic}, notify);
    Hub().RouteMsg(notify);
    reply = "Success";
    return true;
}

void LogicModule::BackendSubsrciptCallback(const char* data, std::uint32_t length,
                                           const Transport::v1::MessageInfo&) {
    // Copied by length, so the text may hold zero bytes and outlives the caller's buffer.
    StateNotifySharePtr notify =
        std::make_shared<BackendPublicNotify>(std::make_shared<std::string>(data, length));
    Hub().RouteMsg(std::uint32_t{EModuleTyp_Logic}, notify);
    Hub().RouteMsg(notify);
}

bool LogicModule::FrontendRequestMsg(const std::string& text) {
    if (!endpoint_ || !endpoint_->node) {
        return false;
    }
    return endpoint_->node->Request<std::string, std::string>(
        FrontendResponseServiceName(), text, std::function<void(const std::string&, bool)>(IgnoreReply));
}

// The assist's way to the main sensor; BackendPublicMsg is the way back.
bool LogicModule::BackendRequestMsg(const std::string& text) {
    if (!endpoint_ || !endpoint_->node) {
        return false;
    }
    return endpoint_->node->Request<std::string, std::string>(
        "/Quorvane/backend/json_req_rep", text, std::function<void(const std::string&, bool)>(IgnoreReply));
}

// False also when no desktop program is subscribed; the text is then dropped, not kept for later.
bool LogicModule::FrontendPublicJsonMsg(const std::shared_ptr<std::string>& text) {
    if (!endpoint_ || !text || !endpoint_->frontend_json.Valid() || !endpoint_->frontend_json.HasConnections()) {
        return false;
    }
    return endpoint_->frontend_json.PublishRaw(*text, kGenericMessageType);
}

// Connections are counted per topic, so a subscriber to the JSON topic alone does not cause packed
// data to be sent.
bool LogicModule::FrontendPublicPackMsg(const std::shared_ptr<std::string>& text) {
    if (!endpoint_ || !text || !endpoint_->frontend_pack.Valid() || !endpoint_->frontend_pack.HasConnections()) {
        return false;
    }
    return endpoint_->frontend_pack.PublishRaw(*text, kGenericMessageType);
}

// True as long as a node exists. A joined sensor head has not advertised this topic, so there the
// text goes nowhere and the result is still true.
bool LogicModule::BackendPublicMsg(const std::string& text) {
    if (!endpoint_ || !endpoint_->node) {
        return false;
    }
    if (endpoint_->backend_json.Valid()) {
        // Named by this sensor: assist sensors take commands only from the
        // main sensor their layout names.
        endpoint_->backend_json.PublishRaw(command::StampMainSensorId(text, DeviceId()), kGenericMessageType);
    }
    return true;
}

}  // namespace Quorvane
