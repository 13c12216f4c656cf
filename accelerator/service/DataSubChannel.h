#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zmq {
class context_t;
class socket_t;
}  // namespace zmq

namespace Accelerator {

struct DataSubChannelSettings {
    std::uint16_t port = 7002;
    // Also the longest a stop waits for the receive thread to notice it.
    std::chrono::milliseconds receive_timeout{300};
    // A connection that brought nothing for this long is opened afresh: the
    // transport closes a connection over an oversized message for good,
    // and a silent service costs only a reconnect.
    std::chrono::milliseconds idle_reconnect{10000};
};

// The manager's end of one accelerator's run-time feed: a SUB socket with a
// receive thread of its own that hands every two-part message's topic and
// body, unread, to the callback. Only the receive thread touches the socket
// once it runs; subscriptions made after the start reach it through a queue.
class DataSubChannel {
public:
    using Callback = std::function<void(const std::string& topic, const std::string& body)>;

    // A run-time message is a JSON text of a few hundred sensors at most.
    static constexpr std::int64_t kMaxMessageBytes = 1024 * 1024;

    explicit DataSubChannel(const std::string& address, DataSubChannelSettings settings = {});
    virtual ~DataSubChannel();
    DataSubChannel(const DataSubChannel&) = delete;
    DataSubChannel& operator=(const DataSubChannel&) = delete;

    // Socket, options, subscriptions made so far, connect, then the receive
    // thread. False, with one line "Initialize:<error>" on standard output,
    // when a step fails; no thread then runs. Called at most once.
    bool Initialize(Callback callback);
    // Adds a topic prefix. Before Initialize it is set on the socket before
    // the first receive; afterwards the receive thread sets it between
    // receives. Without a subscription nothing is delivered.
    void Subscribe(const std::string& topic);

    const std::string& Endpoint() const { return endpoint_; }

private:
    void ReceiveLoop();
    // A new socket with the options and every subscription, connected. On
    // the thread that owns the socket at that moment.
    void OpenSocket();
    void ApplyPendingSubscriptions();

    const DataSubChannelSettings settings_;
    const std::string endpoint_;
    std::atomic<bool> stop_flag_{false};
    std::thread receive_thread_;
    std::unique_ptr<zmq::context_t> context_;
    std::unique_ptr<zmq::socket_t> socket_;
    Callback callback_;
    std::mutex subscriptions_mutex_;
    std::vector<std::string> pending_subscriptions_;  // guarded by subscriptions_mutex_
    std::vector<std::string> subscriptions_;          // those set on the socket; its owner's only
};

}  // namespace Accelerator
