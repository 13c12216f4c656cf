#pragma once

#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/ResponseLinks.h"

#include <zmq.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Transport::v1 {

// What a sending thread asks the reception thread to do with data_in_socket,
// which only the reception thread touches.
struct SocketCommand {
    enum class Kind { Connect, Disconnect, Subscribe, Unsubscribe };
    Kind kind;
    std::string text;
};

enum class SendStatus { Sent, Unroutable, Failed };

// A service reply waiting for its link to the requester to connect.
struct QueuedResponse {
    std::string endpoint;
    std::vector<std::string> frames;
    std::chrono::steady_clock::time_point deadline;
};

class NodeSharedPrivate {
public:
    NodeSharedPrivate();
    virtual ~NodeSharedPrivate();

    // Starts the access-control thread when both credentials are set and makes
    // the topic data socket a PLAIN server.
    bool SecurityInit(zmq::socket_t& dataOut);
    // Client credentials for the next connect of the socket.
    void SecurityOnNewConnection(zmq::socket_t& socket);
    void AccessControlHandler(std::promise<void> ready);
    void PublishThread();

    void QueueCommand(SocketCommand::Kind kind, const std::string& text);
    // Reception thread only; true when data_in_socket was used.
    bool RunCommands();

    zmq::context_t zmq_context{1, 63};
    // Used under node_lock by any thread.
    zmq::socket_t data_out_socket{zmq_context, zmq::socket_type::pub};
    // Reception thread only (connects and filters go through QueueCommand).
    zmq::socket_t data_in_socket{zmq_context, zmq::socket_type::sub};
    // Used under node_lock by any thread.
    zmq::socket_t request_out_socket{zmq_context, zmq::socket_type::router};
    // Reception thread only.
    zmq::socket_t response_in_socket{zmq_context, zmq::socket_type::router};
    // Reception thread only.
    zmq::socket_t request_in_socket{zmq_context, zmq::socket_type::router};
    std::thread auth_thread;
    std::unique_ptr<Discovery<MessagePublisher>> message_discovery;
    std::unique_ptr<Discovery<ServicePublisher>> service_discovery;
    std::atomic<bool> stop_requested{false};
    std::thread delivery_thread;
    std::mutex delivery_lock;
    // Guarded by delivery_lock.
    std::deque<std::unique_ptr<NodeShared::PublishMsgDetails>> delivery_queue;
    std::condition_variable delivery_signal;

    // Set once before any thread starts; never written to any log.

    std::mutex command_lock;
    // Guarded by command_lock.
    std::vector<SocketCommand> commands;
    // Wakes the reception thread's poll when commands are queued.
    int wake_fd = -1;
    // Reception thread only.
    std::set<std::string> filters;

    // Guarded by node_lock: which process each responder endpoint belongs to.
    std::map<std::string, std::string> responder_link_owner;
    // Guarded by node_lock: the requesters' endpoints request_in_socket is
    // connected to (the socket itself is the reception thread's).
    ResponseLinks response_links{32, std::chrono::seconds(60)};

    // Reception thread only: replies to requesters whose link is still
    // connecting, oldest first; bounded in number and in time.
    std::deque<QueuedResponse> queued_responses;
    // Its length, for other threads.
    std::atomic<std::size_t> queued_response_count{0};
    // Reception thread only: the frames of the last topic message, kept
    // so that receiving one allocates no list.
    std::vector<zmq::message_t> topic_frames;
    // Reception thread only: the topic and type of the last topic message
    // and its record, reused while messages of one topic follow each other.
    std::string last_topic;
    std::string last_type;
    MessageInfo last_info;
    bool last_info_valid = false;

    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::int64_t> request_timeout_ms{10000};
    int rcv_hwm = -1;
    int snd_hwm = -1;
    // Guarded by node_lock: publications left before the publisher looks
    // again at how far its readers have read.
    int sends_before_read_check = 0;
    bool running = false;
    std::once_flag stopped;
    std::chrono::steady_clock::time_point next_request_check{};
};

}  // namespace Transport::v1
