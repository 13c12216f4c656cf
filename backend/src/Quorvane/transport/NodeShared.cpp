#include "Quorvane/transport/NodeShared.h"

#include "Quorvane/transport/FlowWatch.h"
#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/MsgFactory.h"
#include "Quorvane/transport/NodeSharedPrivate.h"
#include "common/utility/SanitizerHandOff.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include <poll.h>
#include <unistd.h>

namespace Transport::v1 {

namespace {

constexpr int kDefaultHwm = 100;
constexpr std::size_t kTopicFrames = 4;
constexpr std::size_t kRequestFrames = 9;
constexpr std::size_t kResponseFrames = 6;
const char* const kOneWayType = "EmptyMsg";
constexpr auto kConnectBudget = std::chrono::milliseconds(100);
constexpr auto kRequestCheckPeriod = std::chrono::milliseconds(250);
// Messages taken from one socket before the others get their turn: one, so
// a busy topic cannot starve the service sockets.
constexpr int kDrainLimit = 1;
// The reception thread's sockets: topics, service requests, service responses.
constexpr std::size_t kPolledSockets = 3;
// Replies that may wait for their requester's link to connect.
constexpr std::size_t kQueuedResponseLimit = 256;
// How often waiting replies are tried again.
constexpr auto kQueuedResponseRetry = std::chrono::milliseconds(5);
// Messages that follow each other closer than this count as flowing; while
// they flow, the reception thread looks for the next one this long without
// sleeping. Longer than a round trip on loopback, so an answer to what was
// just sent finds the thread awake.
constexpr auto kFlowWatch = std::chrono::microseconds(200);
// A time between two looks that means another thread kept the reception
// thread from its core: longer than a pass that only looks or a short thread
// run in between, shorter than a busy thread's time slice.
constexpr auto kLostCore = std::chrono::microseconds(500);
// How long the reception thread then sleeps between messages: short after
// a lone loss, doubled for each loss within a second of the last, so a core
// kept taken costs a slice per 200 ms.
constexpr auto kShortestWatchRest = std::chrono::milliseconds(5);
constexpr auto kLongestWatchRest = std::chrono::milliseconds(200);
constexpr auto kWatchLossRecall = std::chrono::seconds(1);

std::shared_mutex& InstanceMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

// Keyed by process (a forked child makes its own) and bind address.
std::map<std::pair<pid_t, std::string>, std::shared_ptr<NodeShared>>& NodeSharedMap() {
    static std::map<std::pair<pid_t, std::string>, std::shared_ptr<NodeShared>> map;
    return map;
}

// Threads must not run while the process's static objects are destroyed.
void StopAtExit() {
    std::vector<std::shared_ptr<NodeShared>> nodes;
    {
        std::shared_lock<std::shared_mutex> lock(InstanceMutex());
        const pid_t pid = GetProcessId();
        for (const auto& [key, node] : NodeSharedMap()) {
            if (key.first == pid) {
                nodes.push_back(node);
            }
        }
    }
    for (const auto& node : nodes) {
        node->Stop();
    }
}

int ReadHwm(const char* variable) {
    std::string text;
    if (!Env(variable, text)) {
        return kDefaultHwm;
    }
    const std::string prefix = std::string("Unable to convert ") + variable + " value [";
    try {
        const int value = std::stoi(text);
        if (value < 0) {
            std::cerr << prefix << text << "] to a non-negative number. This number is "
                      << "negative. Using [" << kDefaultHwm << "] instead." << std::endl;
            return kDefaultHwm;
        }
        return value;
    } catch (const std::out_of_range&) {
        std::cerr << prefix << text << "] to an integer number. This number is "
                  << "out of range. Using [" << kDefaultHwm << "] instead." << std::endl;
    } catch (const std::invalid_argument&) {
        std::cerr << prefix << text << "] to an integer number. Using [" << kDefaultHwm << "] instead."
                  << std::endl;
    }
    return kDefaultHwm;
}

// How many publications may go out between two looks at how far the
// readers have read: each look costs the socket two system calls, so it is
// taken once per this many sends (0: before every send). A quarter of the
// limit, kept small enough that the mark below stays within the range where
// the socket hears of the reads once per half of its mark.
int SendsBetweenReadChecks(int limit) {
    constexpr int kHalfMarkRange = 1024;
    return limit <= 0 ? 0 : std::max(0, std::min(limit / 4, kHalfMarkRange - limit));
}

// The mark the publishing socket gets for a queue limit of `limit`
// messages. The socket hears how far a reader has read only once per half
// of its mark, and the publisher looks at that news only once per
// SendsBetweenReadChecks sends; with the limit itself a burst that fits the
// limit could meet a queue that only looks full and be dropped. Twice the
// limit and the sends between two looks lets every such burst through. 0
// (no limit) stays 0. (The receiving side holds such a burst back instead of
// dropping it, and keeps the limit.)
int PublishingSocketMark(int limit) {
    const long long mark = 2LL * (static_cast<long long>(limit) + SendsBetweenReadChecks(limit));
    return mark > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(mark);
}

// Peers announce their endpoints; only TCP endpoints are ever connected.
bool IsTcpEndpoint(const std::string& endpoint) { return endpoint.rfind("tcp://", 0) == 0 && endpoint.size() > 6; }

// Receives every frame of one message. A message of the wrong length is
// drained completely, so no frame ever slips into the next message.
bool ReceiveFrames(zmq::socket_t& socket, std::size_t expected, std::vector<zmq::message_t>& frames,
                   std::size_t& received) {
    frames.clear();
    received = 0;
    bool more = true;
    while (more) {
        zmq::message_t part;
        if (!socket.recv(part, zmq::recv_flags::dontwait)) {
            break;
        }
        more = part.more();
        if (received < expected) {
            frames.push_back(std::move(part));
        }
        ++received;
    }
    return received == expected;
}

bool ReceiveFrames(zmq::socket_t& socket, std::size_t expected, std::vector<std::string>& frames,
                   std::size_t& received) {
    std::vector<zmq::message_t> parts;
    const bool complete = ReceiveFrames(socket, expected, parts, received);
    frames.clear();
    for (const zmq::message_t& part : parts) {
        frames.push_back(part.to_string());
    }
    return complete;
}

// Sends one routed message; an identity not yet connected is retried until the budget runs out.
SendStatus SendRouted(zmq::socket_t& socket, const std::vector<std::string>& frames,
                      std::chrono::milliseconds budget, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (true) {
        try {
            if (!socket.send(zmq::buffer(frames[0]), zmq::send_flags::sndmore | zmq::send_flags::dontwait)) {
                error = "would block";
                return SendStatus::Unroutable;
            }
            break;
        } catch (const zmq::error_t& e) {
            if (e.num() != EHOSTUNREACH) {
                error = e.what();
                return SendStatus::Failed;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error = e.what();
                return SendStatus::Unroutable;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    try {
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const auto flags = i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none;
            socket.send(zmq::buffer(frames[i]), flags | zmq::send_flags::dontwait);
        }
    } catch (const zmq::error_t& e) {
        error = e.what();
        return SendStatus::Failed;
    }
    return SendStatus::Sent;
}

bool Accepts(const std::string& handlerType, const std::string& msgType) {
    return handlerType == msgType || handlerType == kGenericMessageType;
}

// The four frames of a topic message: topic, sender, payload, type.
bool SendTopicMessage(NodeShared& node, const std::string& topic, zmq::message_t& payload,
                      const std::string& msgType) {
    std::lock_guard<std::recursive_mutex> lock(node.node_lock);
    try {
        auto& socket = node.impl->data_out_socket;
        // Asking for the events makes the socket take in what its readers
        // have read so far; a burst would otherwise meet a queue that looks
        // full only because that news is still waiting, and be dropped.
        // (The mark leaves room for the sends between two looks.)
        if (node.impl->sends_before_read_check-- <= 0) {
            static_cast<void>(socket.get(zmq::sockopt::events));
            node.impl->sends_before_read_check = SendsBetweenReadChecks(node.impl->snd_hwm);
        }
        socket.send(zmq::buffer(topic), zmq::send_flags::sndmore | zmq::send_flags::dontwait);
        socket.send(zmq::buffer(node.data_endpoint), zmq::send_flags::sndmore | zmq::send_flags::dontwait);
        socket.send(payload, zmq::send_flags::sndmore | zmq::send_flags::dontwait);
        socket.send(zmq::buffer(msgType), zmq::send_flags::dontwait);
    } catch (const zmq::error_t& error) {
        std::cerr << "NodeShared::Publish() Error: " << error.what() << std::endl;
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- handler stores

bool NodeShared::HandlerWrapper::HasSubscriber(const std::string& topic) const {
    return typed_store.HasHandlersForTopic(topic) || raw_store.HasHandlersForTopic(topic);
}

bool NodeShared::HandlerWrapper::HasSubscriber(const std::string& topic, const std::string& type) const {
    return !NodeUuids(topic, type).empty();
}

std::vector<std::string> NodeShared::HandlerWrapper::NodeUuids(const std::string& topic,
                                                               const std::string& type) const {
    std::vector<std::string> result;
    HandlerStorage<ISubscriptionHandler>::HandlersByNode typed;
    if (typed_store.Handlers(topic, typed)) {
        for (const auto& [nUuid, handlers] : typed) {
            for (const auto& [hUuid, handler] : handlers) {
                if (handler && Accepts(handler->TypeName(), type)) result.push_back(nUuid);
            }
        }
    }
    HandlerStorage<RawSubscriptionHandler>::HandlersByNode raw;
    if (raw_store.Handlers(topic, raw)) {
        for (const auto& [nUuid, handlers] : raw) {
            for (const auto& [hUuid, handler] : handlers) {
                if (handler && Accepts(handler->TypeName(), type)) result.push_back(nUuid);
            }
        }
    }
    return result;
}

bool NodeShared::HandlerWrapper::RemoveHandlersForNode(const std::string& topic, const std::string& nUuid) {
    const bool typed = typed_store.RemoveHandlersForNode(topic, nUuid);
    const bool raw = raw_store.RemoveHandlersForNode(topic, nUuid);
    return typed || raw;
}

// ---------------------------------------------------------------- life cycle

std::shared_ptr<NodeShared> NodeShared::SharedInstance(const std::string& bindAddress) {
    const auto pid = std::make_pair(GetProcessId(), bindAddress);
    {
        std::shared_lock<std::shared_mutex> lock(InstanceMutex());
        const auto found = NodeSharedMap().find(pid);
        if (found != NodeSharedMap().end()) {
            return found->second;
        }
    }
    std::unique_lock<std::shared_mutex> lock(InstanceMutex());
    const auto found = NodeSharedMap().find(pid);
    if (found != NodeSharedMap().end()) {
        return found->second;
    }
    // Typed publishing and subscribing need the factory from the first node on.
    if (!MsgFactory::IsStartedUp() && !MsgFactory::IsDestroyed()) {
        MsgFactory::StartUp();
    }
    std::shared_ptr<NodeShared> node(new NodeShared(bindAddress));
    NodeSharedMap()[pid] = node;
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = std::atexit(StopAtExit) == 0;
    }
    return node;
}

NodeShared* NodeShared::Instance() { return SharedInstance().get(); }

NodeShared::NodeShared(const std::string& bindAddress) : impl(std::make_unique<NodeSharedPrivate>()) {
    std::string verbose;
    verbose_output = Env("TRANSPORT_VERBOSE", verbose) && verbose == "1";
    process_uuid = Uuid().ToString();
    impl->message_discovery =
        std::make_unique<Discovery<MessagePublisher>>(process_uuid, 10317, false, bindAddress);
    impl->service_discovery =
        std::make_unique<Discovery<ServicePublisher>>(process_uuid, 10318, false, bindAddress);
    // Without its sockets the node stays inert: nothing is sent or received.
    if (!InitializeSockets()) {
        return;
    }
    impl->running = true;
    if (verbose_output) {
        std::cout << "Current host address: " << host_address << std::endl
                  << "Process UUID: " << process_uuid << std::endl
                  << "Bind at: [" << data_endpoint << "] for pub/sub\n"
                  << "Bind at: [" << request_endpoint << "] for srv. calls\n"
                  << "Identity for receiving srv. requests: [" << request_identity.ToString() << "]" << std::endl
                  << "Identity for receiving srv. responses: [" << response_identity.ToString() << "]"
                  << std::endl;
    }
    reception_thread = std::thread(&NodeShared::RunReceptionTask, this);
    auto& topics = *impl->message_discovery;
    topics.SetConnectionCallback([this](const MessagePublisher& pub) { OnNewConnection(pub); });
    topics.SetDisconnectionCallback([this](const MessagePublisher& pub) { OnNewDisconnection(pub); });
    topics.SetRegistrationCallback([this](const MessagePublisher& pub) { OnNewRegistration(pub); });
    topics.SetUnregistrationCallback([this](const MessagePublisher& pub) { OnEndRegistration(pub); });
    auto& services = *impl->service_discovery;
    services.SetConnectionCallback([this](const ServicePublisher& pub) { OnNewSrvConnection(pub); });
    services.SetDisconnectionCallback([this](const ServicePublisher& pub) { OnNewSrvDisconnection(pub); });
    topics.Start();
    services.Start();
    impl->delivery_thread = std::thread(&NodeSharedPrivate::PublishThread, impl.get());
}

bool NodeShared::InitializeSockets() {
    try {
        host_address = impl->message_discovery->HostAddr();
        const std::string anyPort = "tcp://" + host_address + ":*";
        if (!impl->SecurityInit(impl->data_out_socket)) {
            return false;
        }
        impl->data_out_socket.set(zmq::sockopt::linger, 0);
        impl->rcv_hwm = ReadHwm("TRANSPORT_RCVHWM");
        impl->data_in_socket.set(zmq::sockopt::rcvhwm, impl->rcv_hwm);
        impl->snd_hwm = ReadHwm("TRANSPORT_SNDHWM");
        impl->data_out_socket.set(zmq::sockopt::sndhwm, PublishingSocketMark(impl->snd_hwm));
        impl->data_out_socket.bind(anyPort);
        data_endpoint = impl->data_out_socket.get(zmq::sockopt::last_endpoint);
        impl->response_in_socket.set(zmq::sockopt::routing_id, response_identity.ToString());
        impl->response_in_socket.bind(anyPort);
        response_endpoint = impl->response_in_socket.get(zmq::sockopt::last_endpoint);
        impl->request_in_socket.set(zmq::sockopt::routing_id, request_identity.ToString());
        impl->request_in_socket.set(zmq::sockopt::linger, 0);
        impl->request_in_socket.set(zmq::sockopt::router_mandatory, 1);
        impl->request_in_socket.bind(anyPort);
        request_endpoint = impl->request_in_socket.get(zmq::sockopt::last_endpoint);
        impl->request_out_socket.set(zmq::sockopt::linger, 0);
        impl->request_out_socket.set(zmq::sockopt::router_mandatory, 1);
    } catch (const zmq::error_t&) {
        return false;
    }
    return true;
}

void NodeShared::Stop() {
    std::call_once(impl->stopped, [this] {
        impl->stop_requested = true;
        impl->delivery_signal.notify_all();
        for (std::thread* thread : {&impl->delivery_thread, &reception_thread, &impl->auth_thread}) {
            if (!thread->joinable()) {
                continue;
            }
            if (thread->get_id() == std::this_thread::get_id()) {
                thread->detach();
            } else {
                thread->join();
            }
        }
        impl->service_discovery->Stop();
        impl->message_discovery->Stop();
    });
}

NodeShared::~NodeShared() {
    Stop();
    {
        std::lock_guard<std::mutex> lock(impl->delivery_lock);
        impl->delivery_queue.clear();
    }
    impl->service_discovery.reset();
    impl->message_discovery.reset();
    for (zmq::socket_t* socket : {&impl->request_in_socket, &impl->response_in_socket, &impl->request_out_socket,
                                  &impl->data_in_socket, &impl->data_out_socket}) {
        try {
            socket->set(zmq::sockopt::linger, 0);
        } catch (const zmq::error_t&) {
        }
        socket->close();
    }
    impl->zmq_context.close();
}

bool NodeShared::Running() const { return impl->running; }

int NodeShared::RcvHwm() { return impl->rcv_hwm; }

int NodeShared::SndHwm() { return impl->snd_hwm; }

int RcvHwm() { return NodeShared::Instance()->RcvHwm(); }

int SndHwm() { return NodeShared::Instance()->SndHwm(); }

Discovery<MessagePublisher>& NodeShared::MessageDiscovery() { return *impl->message_discovery; }

Discovery<ServicePublisher>& NodeShared::ServiceDiscovery() { return *impl->service_discovery; }

void NodeShared::SetRequestTimeout(std::chrono::milliseconds timeout) { impl->request_timeout_ms = timeout.count(); }

std::chrono::milliseconds NodeShared::RequestTimeout() const {
    return std::chrono::milliseconds(impl->request_timeout_ms.load());
}

std::uint64_t NodeShared::DroppedMessages() const { return impl->dropped.load(); }

// ---------------------------------------------------------------- reception

// A socket's descriptor only says that the socket may have news, and it
// stays quiet about what the socket learnt while this thread used it. So a
// socket is asked for its events after this thread used it without reading
// it empty, or after its descriptor fired, and only then: each asking costs
// system calls, and zmq::poll asks every socket twice per pass, which cost
// more than a small message itself.
void NodeShared::RunReceptionTask() {
    using Receiver = bool (NodeShared::*)();
    zmq::socket_t* const sockets[kPolledSockets] = {&impl->data_in_socket, &impl->request_in_socket,
                                                    &impl->response_in_socket};
    const Receiver receivers[kPolledSockets] = {&NodeShared::RecvMsgUpdate, &NodeShared::RecvSrvRequest,
                                                &NodeShared::RecvSrvResponse};
    pollfd fds[kPolledSockets + 1] = {};
    for (std::size_t i = 0; i < kPolledSockets; ++i) {
        try {
            fds[i].fd = sockets[i]->get(zmq::sockopt::fd);
        } catch (const zmq::error_t& error) {
            std::cerr << "The transport cannot wait on its sockets: " << error.what() << std::endl;
            return;
        }
        fds[i].events = POLLIN;
    }
    fds[kPolledSockets].fd = impl->wake_fd;
    fds[kPolledSockets].events = POLLIN;
    bool ask[kPolledSockets] = {true, true, true};
    FlowWatch watch(kFlowWatch, kLostCore, kShortestWatchRest, kLongestWatchRest, kWatchLossRecall);
    while (!impl->stop_requested) {
        if (impl->RunCommands()) {
            ask[0] = true;
        }
        bool received = false;
        for (std::size_t i = 0; i < kPolledSockets; ++i) {
            if (!ask[i]) {
                continue;
            }
            ask[i] = false;
            int events = 0;
            try {
                events = sockets[i]->get(zmq::sockopt::events);
            } catch (const zmq::error_t&) {
                continue;
            }
            if (events & ZMQ_POLLIN) {
                int n = 0;
                while (n < kDrainLimit && (this->*receivers[i])()) {
                    ++n;
                }
                // A socket that gave its message is asked again next pass;
                // the read that found nothing took in the socket's news
                // first, so its descriptor tells of the next message.
                ask[i] = n == kDrainLimit;
                received = true;
            }
        }
        if (!impl->queued_responses.empty()) {
            SendQueuedResponses();
            ask[1] = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= impl->next_request_check) {
            impl->next_request_check = now + kRequestCheckPeriod;
            ExpirePendingRequests();
            RetryUnsentRequests();
            ExpireIdleResponseLinks();
            std::fill(std::begin(ask), std::end(ask), true);
        }
        if (received) {
            watch.Received(now);
            continue;
        }
        // While messages flow, the sockets are looked at again without
        // sleeping: a wake-up costs more than a short message.
        const bool watching = watch.LookAgain(now);
        const auto wait =
            impl->queued_responses.empty() ? std::chrono::milliseconds(250) : kQueuedResponseRetry;
        const int ready = ::poll(fds, kPolledSockets + 1, watching ? 0 : static_cast<int>(wait.count()));
        if (ready == 0 && watching) {
            std::this_thread::yield();
            continue;
        }
        if (ready <= 0) {
            // A quiet period (or an interrupted wait) asks every socket
            // again, so no news is ever left waiting.
            std::fill(std::begin(ask), std::end(ask), true);
            continue;
        }
        for (std::size_t i = 0; i < kPolledSockets; ++i) {
            ask[i] = ask[i] || (fds[i].revents != 0);
        }
        if (fds[kPolledSockets].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(impl->wake_fd, &count, sizeof(count));
        }
    }
}

bool NodeShared::RecvMsgUpdate() {
    std::vector<zmq::message_t>& frames = impl->topic_frames;
    std::size_t received = 0;
    try {
        if (!ReceiveFrames(impl->data_in_socket, kTopicFrames, frames, received)) {
            if (received == 0) {
                return false;
            }
            ++impl->dropped;
            return true;
        }
    } catch (const zmq::error_t& error) {
        std::cerr << "Error: " << error.what() << std::endl;
        return false;
    }
    const zmq::message_t& topicFrame = frames[0];
    const zmq::message_t& typeFrame = frames[3];
    const zmq::message_t& payload = frames[2];
    const std::string_view topic(topicFrame.data<char>(), topicFrame.size());
    const std::string_view type(typeFrame.data<char>(), typeFrame.size());
    if (!impl->last_info_valid || topic != impl->last_topic || type != impl->last_type) {
        impl->last_topic.assign(topic);
        impl->last_type.assign(type);
        impl->last_info = MessageInfo();
        impl->last_info.SetTopicAndPartition(impl->last_topic);
        impl->last_info.SetType(impl->last_type);
        impl->last_info_valid = true;
    }
    const HandlerInfo handlers = CheckHandlerInfo(impl->last_topic);
    if (!handlers.has_raw && !handlers.has_typed) {
        return true;
    }
    if (payload.size() > UINT32_MAX) {
        ++impl->dropped;
        std::cerr << "Dropped a message on topic [" << impl->last_topic << "]: payload too large" << std::endl;
        return true;
    }
    // The payload is handed over where ZeroMQ received it, without a copy.
    TriggerCallbacks(impl->last_info, payload.data<char>(), static_cast<std::uint32_t>(payload.size()), handlers);
    return true;
}

void NodeShared::DeliverTopicMessage(const std::string& topic, const char* payload, std::size_t size,
                                     const std::string& msgType) {
    const HandlerInfo handlers = CheckHandlerInfo(topic);
    if (!handlers.has_raw && !handlers.has_typed) {
        return;
    }
    if (size > UINT32_MAX) {
        ++impl->dropped;
        std::cerr << "Dropped a message on topic [" << topic << "]: payload too large" << std::endl;
        return;
    }
    MessageInfo info;
    info.SetTopicAndPartition(topic);
    info.SetType(msgType);
    TriggerCallbacks(info, payload, static_cast<std::uint32_t>(size), handlers);
}

bool NodeShared::RecvSrvRequest() {
    std::vector<std::string> frames;
    std::size_t received = 0;
    try {
        if (!ReceiveFrames(impl->request_in_socket, kRequestFrames, frames, received)) {
            if (received == 0) {
                return false;
            }
            ++impl->dropped;
            return true;
        }
    } catch (const zmq::error_t& error) {
        std::cerr << "NodeShared::RecvSrvRequest() error parsing request: " << error.what() << std::endl;
        return false;
    }
    std::vector<std::string> response;
    if (AnswerSrvRequest(frames, response)) {
        SendSrvResponse(frames[2], std::move(response));
    }
    return true;
}

bool NodeShared::AnswerSrvRequest(const std::vector<std::string>& frames, std::vector<std::string>& response) {
    if (frames.size() != kRequestFrames) {
        ++impl->dropped;
        return false;
    }
    const std::string& service = frames[1];
    const std::string& responseEndpoint = frames[2];
    const std::string& reqType = frames[7];
    const std::string& repType = frames[8];
    std::shared_ptr<IRepHandler> responder;
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        responder_store.FirstHandler(service, reqType, repType, responder);
    }
    if (!responder) {
        return false;
    }
    std::string reply;
    bool result = false;
    try {
        // The requester's shared node and node, as its request names them.
        result = responder->RunCallback(frames[6], reply, ServiceRequester{frames[4], frames[3]});
    } catch (const std::exception& error) {
        std::cerr << "Exception in the responder of service [" << service << "]: " << error.what() << std::endl;
        result = false;
    }
    if (repType == kOneWayType) {
        return false;
    }
    if (!IsTcpEndpoint(responseEndpoint)) {
        std::cerr << "NodeShared::RecvSrvRequest() error sending response: invalid endpoint [" << responseEndpoint
                  << "]" << std::endl;
        return false;
    }
    response = {frames[3], service, frames[4], frames[5], std::move(reply), result ? "1" : "0"};
    return true;
}

void NodeShared::SendSrvResponse(const std::string& endpoint, std::vector<std::string> response) {
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        std::optional<std::string> evicted;
        if (impl->response_links.Use(endpoint, std::chrono::steady_clock::now(), evicted)) {
            if (evicted) {
                DisconnectResponseLink(*evicted);
            }
            try {
                impl->request_in_socket.connect(endpoint);
            } catch (const zmq::error_t& error) {
                impl->response_links.Forget(endpoint);
                std::cerr << "Error connecting address:\t" << endpoint << "\t[" << error.what() << "]\n";
                return;
            }
        }
    }
    // A reply goes after the ones still waiting for the same requester.
    const bool behind = std::any_of(impl->queued_responses.begin(), impl->queued_responses.end(),
                                    [&](const QueuedResponse& queued) { return queued.endpoint == endpoint; });
    std::string error;
    const SendStatus status = behind ? SendStatus::Unroutable
                                     : SendRouted(impl->request_in_socket, response, std::chrono::milliseconds(0), error);
    if (status == SendStatus::Unroutable) {
        // The link is still connecting: the reception loop sends it once it is up.
        QueueSrvResponse(endpoint, std::move(response));
    } else if (status == SendStatus::Failed) {
        std::cerr << "NodeShared::RecvSrvRequest() error sending response: " << error << std::endl;
    }
}

void NodeShared::QueueSrvResponse(const std::string& endpoint, std::vector<std::string> response) {
    auto& queue = impl->queued_responses;
    if (queue.size() >= kQueuedResponseLimit) {
        std::cerr << "Dropped the service reply to [" << queue.front().endpoint
                  << "]: too many replies wait for their requesters" << std::endl;
        queue.pop_front();
    }
    queue.push_back({endpoint, std::move(response), std::chrono::steady_clock::now() + RequestTimeout()});
    impl->queued_response_count = queue.size();
}

void NodeShared::SendQueuedResponses() {
    const auto now = std::chrono::steady_clock::now();
    std::set<std::string> waiting;  // endpoints whose oldest reply could not go yet
    auto& queue = impl->queued_responses;
    for (auto it = queue.begin(); it != queue.end();) {
        if (waiting.count(it->endpoint) > 0) {
            ++it;
            continue;
        }
        std::string error;
        const SendStatus status = SendRouted(impl->request_in_socket, it->frames, std::chrono::milliseconds(0), error);
        if (status == SendStatus::Unroutable && now < it->deadline) {
            waiting.insert(it->endpoint);
            ++it;
            continue;
        }
        if (status != SendStatus::Sent) {
            std::cerr << "NodeShared::RecvSrvRequest() error sending response to [" << it->endpoint
                      << "]: " << error << std::endl;
        }
        it = queue.erase(it);
    }
    impl->queued_response_count = queue.size();
}

std::size_t NodeShared::QueuedResponseCount() { return impl->queued_response_count.load(); }

void NodeShared::ExpireIdleResponseLinks() {
    std::vector<std::string> idle;
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        idle = impl->response_links.TakeIdle(std::chrono::steady_clock::now());
    }
    for (const std::string& endpoint : idle) {
        DisconnectResponseLink(endpoint);
    }
}

void NodeShared::DisconnectResponseLink(const std::string& endpoint) {
    try {
        impl->request_in_socket.disconnect(endpoint);
    } catch (const zmq::error_t& error) {
        // The peer's connection may be gone already; the link is let go either way.
        if (verbose_output) {
            std::cerr << "Disconnecting [" << endpoint << "]: " << error.what() << std::endl;
        }
    }
}

std::size_t NodeShared::ResponseLinkCount() {
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    return impl->response_links.Size();
}

bool NodeShared::RecvSrvResponse() {
    std::vector<std::string> frames;
    std::size_t received = 0;
    try {
        if (!ReceiveFrames(impl->response_in_socket, kResponseFrames, frames, received)) {
            if (received == 0) {
                return false;
            }
            ++impl->dropped;
            return true;
        }
    } catch (const zmq::error_t& error) {
        std::cerr << "NodeShared::RecvSrvResponse() error: " << error.what() << std::endl;
        return false;
    }
    DeliverSrvResponse(frames);
    return true;
}

void NodeShared::DeliverSrvResponse(const std::vector<std::string>& frames) {
    if (frames.size() != kResponseFrames) {
        ++impl->dropped;
        return;
    }
    const bool result = frames[5] == "1";
    std::shared_ptr<IReqHandler> request;
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        if (!pending_request_store.Handler(frames[1], frames[2], frames[3], request)) {
            request.reset();
        } else if (!pending_request_store.RemoveHandler(frames[1], frames[2], frames[3])) {
            std::cerr << "NodeShare::RecvSrvResponse(): "
                      << "Error removing request handler" << std::endl;
        }
    }
    if (!request) {
        std::cerr << "Received a service call response but I don't have a handler"
                  << " for it" << std::endl;
        return;
    }
    // Removed before the callback runs, so a time-out cannot answer it a second time.
    try {
        request->NotifyResult(frames[4], result);
    } catch (const std::exception& error) {
        std::cerr << "Exception in the reply callback of service [" << frames[1] << "]: " << error.what()
                  << std::endl;
    }
}

void NodeShared::ExpirePendingRequests() {
    const auto now = std::chrono::steady_clock::now();
    const auto timeout = RequestTimeout();
    std::map<std::string, HandlerStorage<IReqHandler>::HandlersByNode> expired;
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        expired = pending_request_store.Extract(
            [&](const std::string&, const std::string&, const std::shared_ptr<IReqHandler>& request) {
                return !request || now - request->Created() >= timeout;
            });
    }
    for (const auto& [service, byNode] : expired) {
        for (const auto& [nUuid, byHandler] : byNode) {
            for (const auto& [hUuid, request] : byHandler) {
                if (!request) continue;
                std::cerr << "Request to service [" << service << "] timed out" << std::endl;
                try {
                    request->NotifyResult("", false);
                } catch (const std::exception& error) {
                    std::cerr << "Exception in the reply callback of service [" << service
                              << "]: " << error.what() << std::endl;
                }
            }
        }
    }
}

void NodeShared::RetryUnsentRequests() {
    std::set<std::tuple<std::string, std::string, std::string>> unsent;
    {
        std::lock_guard<std::recursive_mutex> lock(node_lock);
        for (const auto& [service, byNode] : pending_request_store.All()) {
            for (const auto& [nUuid, byHandler] : byNode) {
                for (const auto& [hUuid, request] : byHandler) {
                    if (request && !request->Requested()) {
                        unsent.emplace(service, request->ReqTypeName(), request->RepTypeName());
                    }
                }
            }
        }
    }
    for (const auto& [service, reqType, repType] : unsent) {
        SendPendingRemoteReqs(service, reqType, repType);
    }
}

// ---------------------------------------------------------------- topics

bool NodeShared::Publish(const std::string& topic, const char* data, std::uint32_t size,
                         const std::string& msgType) {
    // One allocation holds the message's bookkeeping and its bytes; a block
    // of our own handed over would cost a second one and a release call.
    zmq::message_t payload;
    try {
        payload = zmq::message_t(data, size);
    } catch (const zmq::error_t& error) {
        std::cerr << "NodeShared::Publish() Error: " << error.what() << std::endl;
        return false;
    }
    return SendTopicMessage(*this, topic, payload, msgType);
}

bool NodeShared::Publish(const std::string& topic, const std::shared_ptr<const std::string>& payload,
                         const std::string& msgType) {
    using Holder = std::shared_ptr<const std::string>;
    auto holder = std::make_unique<Holder>(payload);
    const std::string& text = **holder;
    // ZeroMQ sends the text where it lies and drops the reference once sent,
    // on its own I/O thread.
    Quorvane::utility::MarkHandedOver(holder.get());
    zmq::message_t message(
        const_cast<char*>(text.data()), text.size(),
        [](void*, void* hint) {
            Quorvane::utility::MarkTakenOver(hint);
            std::unique_ptr<Holder>(static_cast<Holder*>(hint));
        },
        holder.get());
    holder.release();
    return SendTopicMessage(*this, topic, message, msgType);
}

NodeShared::HandlerInfo NodeShared::CheckHandlerInfo(const std::string& topic) {
    HandlerInfo info;
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    info.typed = subscription_store.typed_store.List(topic);
    info.raw = subscription_store.raw_store.List(topic);
    info.has_typed = info.typed != nullptr;
    info.has_raw = info.raw != nullptr;
    return info;
}

NodeShared::HandlerInfo NodeShared::CheckSubscriberInfo(const std::string& topic, const std::string& msgType) {
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    HandlerInfo info = CheckHandlerInfo(topic);
    info.has_remote = subscriber_registry.HasTopic(topic, msgType);
    return info;
}

void NodeShared::TriggerCallbacks(const MessageInfo& info, const std::string& payload,
                                  const HandlerInfo& handlers) {
    if (payload.size() > UINT32_MAX) {
        std::cerr << "Dropped a message on topic [" << info.Topic() << "]: payload too large" << std::endl;
        return;
    }
    TriggerCallbacks(info, payload.data(), static_cast<std::uint32_t>(payload.size()), handlers);
}

void NodeShared::TriggerCallbacks(const MessageInfo& info, const char* payload, std::uint32_t size,
                                  const HandlerInfo& handlers) {
    if (handlers.raw) {
        for (const auto& handler : *handlers.raw) {
            if (!handler) {
                std::cerr << "Raw subscription handler is NULL" << std::endl;
                continue;
            }
            if (!Accepts(handler->TypeName(), info.Type())) {
                continue;
            }
            try {
                handler->RunRawCallback(payload, size, info);
            } catch (const std::exception& error) {
                std::cerr << "Exception in a raw callback on topic [" << info.Topic() << "]: " << error.what()
                          << std::endl;
            }
        }
    }
    if (!handlers.typed) {
        return;
    }
    std::shared_ptr<IMsgInterface> message;
    for (const auto& handler : *handlers.typed) {
        if (!handler) {
            std::cerr << "Local subscription handler is NULL" << std::endl;
            continue;
        }
        if (!Accepts(handler->TypeName(), info.Type())) {
            continue;
        }
        try {
            if (!message) {
                message = handler->CreateMsg(std::string(payload, size), info.Type());
                if (!message) {
                    return;
                }
            }
            handler->RunLocalCallback(*message, info);
        } catch (const std::exception& error) {
            std::cerr << "Exception in a local callback on topic [" << info.Topic() << "]: " << error.what()
                      << std::endl;
        }
    }
}

void NodeShared::EnqueueLocalDelivery(std::unique_ptr<PublishMsgDetails> details) {
    {
        std::lock_guard<std::mutex> lock(impl->delivery_lock);
        impl->delivery_queue.push_back(std::move(details));
    }
    impl->delivery_signal.notify_one();
}

void NodeShared::RemoveSubscriptionFilter(const std::string& topic) {
    impl->QueueCommand(SocketCommand::Kind::Unsubscribe, topic);
}

void NodeShared::OnNewConnection(const MessagePublisher& pub) {
    const std::string topic = pub.Topic();
    const std::string address = pub.Addr();
    if (verbose_output) {
        std::cout << "Connection callback" << std::endl << pub;
    }
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    if (!subscription_store.HasSubscriber(topic) || pub.PUuid() == process_uuid) {
        return;
    }
    if (!IsTcpEndpoint(address)) {
        std::cerr << "Ignoring publisher of [" << topic << "] at invalid address [" << address << "]" << std::endl;
        return;
    }
    if (!data_links.HasAddress(address)) {
        impl->QueueCommand(SocketCommand::Kind::Connect, address);
    }
    impl->QueueCommand(SocketCommand::Kind::Subscribe, topic);
    data_links.AddPublisher(pub);
    if (verbose_output) {
        std::cout << "\t* Connected to [" << address << "] for data\n";
    }
    for (const std::string& nUuid : subscription_store.NodeUuids(topic, pub.MsgTypeName())) {
        MessagePublisher listener(pub);
        listener.SetPUuid(process_uuid);
        listener.SetCtrl(pub.PUuid());
        listener.SetNUuid(nUuid);
        impl->message_discovery->AnnounceConnection(listener);
    }
}

void NodeShared::OnNewRegistration(const MessagePublisher& pub) {
    if (pub.Ctrl() != process_uuid) {
        return;
    }
    if (verbose_output) {
        std::cout << "Registering a new remote connection" << std::endl
                  << "\tProc UUID: [" << pub.PUuid() << "]" << std::endl
                  << "\tNode UUID: [" << pub.NUuid() << "]" << std::endl;
    }
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    subscriber_registry.AddPublisher(pub);
}

void NodeShared::OnEndRegistration(const MessagePublisher& pub) {
    if (pub.Ctrl() != process_uuid) {
        return;
    }
    if (verbose_output) {
        std::cout << "Registering the end of a remote connection" << std::endl
                  << "\tProc UUID: " << pub.PUuid() << std::endl
                  << "\tNode UUID: [" << pub.NUuid() << "]" << std::endl;
    }
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    subscriber_registry.DelPublisherByNode(pub.Topic(), pub.PUuid(), pub.NUuid());
}

void NodeShared::ForgetDataAddressIfUnused(const std::string& address) {
    if (!address.empty() && !data_links.HasAddress(address)) {
        impl->QueueCommand(SocketCommand::Kind::Disconnect, address);
    }
}

void NodeShared::OnNewDisconnection(const MessagePublisher& pub) {
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    const std::string topic = pub.Topic();
    const std::string process = pub.PUuid();
    const std::string node = pub.NUuid();
    if (verbose_output) {
        std::cout << "New disconnection detected " << std::endl << "\tProcess UUID: " << process << std::endl;
    }
    if (!topic.empty() && !node.empty()) {
        subscriber_registry.DelPublisherByNode(topic, process, node);
        MessagePublisher link;
        if (data_links.Publisher(topic, process, node, link)) {
            data_links.DelPublisherByNode(topic, process, node);
            ForgetDataAddressIfUnused(link.Addr());
        }
        return;
    }
    // A whole process said Bye or fell silent: forget everything it had.
    const std::vector<MessagePublisher> links = data_links.PublishersByProc(process);
    data_links.DelPublishersByProc(process);
    subscriber_registry.DelPublishersByProc(process);
    std::set<std::string> addresses;
    for (const MessagePublisher& link : links) {
        addresses.insert(link.Addr());
    }
    for (const std::string& address : addresses) {
        ForgetDataAddressIfUnused(address);
    }
}

// ---------------------------------------------------------------- services

bool NodeShared::TopicPublishers(const std::string& topic,
                                 std::map<std::string, std::vector<ServicePublisher>>& publishers) {
    return impl->service_discovery->CopyPublishers(topic, publishers);
}

bool NodeShared::DiscoverService(const std::string& topic) { return impl->service_discovery->QueryPublishers(topic); }

bool NodeShared::AdvertisePublisher(const ServicePublisher& publisher) {
    return impl->service_discovery->AnnouncePublisher(publisher);
}

void NodeShared::SendPendingRemoteReqs(const std::string& topic, const std::string& reqType,
                                       const std::string& repType) {
    std::map<std::string, std::vector<ServicePublisher>> responders;
    if (!impl->service_discovery->CopyPublishers(topic, responders)) {
        return;
    }
    const ServicePublisher* chosen = nullptr;
    for (const auto& [pUuid, records] : responders) {
        for (const ServicePublisher& record : records) {
            if (chosen == nullptr && record.ReqTypeName() == reqType && record.RepTypeName() == repType) {
                chosen = &record;
            }
        }
    }
    if (chosen == nullptr) {
        return;
    }
    const std::string address = chosen->Addr();
    const std::string identity = chosen->SocketId();
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    if (!IsTcpEndpoint(address)) {
        std::cerr << "Ignoring responder of [" << topic << "] at invalid address [" << address << "]" << std::endl;
        return;
    }
    bool fresh = false;
    if (std::find(service_links.begin(), service_links.end(), address) == service_links.end()) {
        try {
            impl->request_out_socket.connect(address);
            fresh = true;
        } catch (const zmq::error_t& error) {
            std::cerr << "Error connecting address:\t" << address << "\t[" << error.what() << "]\n";
        }
        service_links.push_back(address);
        impl->responder_link_owner[address] = chosen->PUuid();
    }
    HandlerStorage<IReqHandler>::HandlersByNode requests;
    if (!pending_request_store.Handlers(topic, requests)) {
        return;
    }
    for (const auto& [nUuid, byHandler] : requests) {
        for (const auto& [hUuid, request] : byHandler) {
            if (!request || request->Requested() || request->ReqTypeName() != reqType ||
                request->RepTypeName() != repType) {
                continue;
            }
            std::string data;
            if (!request->Serialize(data)) {
                request->Requested(true);
                continue;
            }
            std::string error;
            const SendStatus status = SendRouted(
                impl->request_out_socket,
                {identity, topic, response_endpoint, response_identity.ToString(), nUuid, hUuid, data, reqType, repType},
                fresh ? kConnectBudget : std::chrono::milliseconds(0), error);
            fresh = false;
            if (status == SendStatus::Unroutable) {
                // Not connected yet: the reception thread tries again until the time-out.
                continue;
            }
            request->Requested(true);
            if (status == SendStatus::Failed) {
                std::cerr << "Error send [" << error << "]\n";
            }
            if (repType == kOneWayType) {
                pending_request_store.RemoveHandler(topic, nUuid, hUuid);
            }
        }
    }
}

void NodeShared::OnNewSrvConnection(const ServicePublisher& pub) {
    const std::string service = pub.Topic();
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    if (verbose_output) {
        std::cout << "Service call connection callback" << std::endl << pub;
    }
    HandlerStorage<IReqHandler>::HandlersByNode requests;
    if (!pending_request_store.Handlers(service, requests)) {
        return;
    }
    for (const auto& [nUuid, byHandler] : requests) {
        for (const auto& [hUuid, request] : byHandler) {
            if (request && request->ReqTypeName() == pub.ReqTypeName() &&
                request->RepTypeName() == pub.RepTypeName()) {
                // Connects to the responder when needed and sends every matching request.
                SendPendingRemoteReqs(service, pub.ReqTypeName(), pub.RepTypeName());
                return;
            }
        }
    }
}

void NodeShared::OnNewSrvDisconnection(const ServicePublisher& pub) {
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    if (verbose_output) {
        std::cout << "Service call disconnection callback" << std::endl << pub;
    }
    // One service going away leaves the link: the process's other services use it too.
    if (!pub.Addr().empty()) {
        return;
    }
    // A whole process said Bye or fell silent: its endpoint is not kept alive.
    std::vector<std::string> gone;
    for (const auto& [address, owner] : impl->responder_link_owner) {
        if (owner == pub.PUuid()) gone.push_back(address);
    }
    for (const std::string& address : gone) {
        impl->responder_link_owner.erase(address);
        service_links.erase(std::remove(service_links.begin(), service_links.end(), address), service_links.end());
        try {
            impl->request_out_socket.disconnect(address);
        } catch (const zmq::error_t&) {
        }
    }
}

void NodeShared::DropPendingRequests(const std::string& nUuid) {
    std::lock_guard<std::recursive_mutex> lock(node_lock);
    pending_request_store.Extract([&](const std::string&, const std::string& owner,
                                      const std::shared_ptr<IReqHandler>&) { return owner == nUuid; });
}

}  // namespace Transport::v1
