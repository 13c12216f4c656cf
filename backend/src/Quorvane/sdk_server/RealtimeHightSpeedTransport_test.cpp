/*
 * Runs both ends of the message pipe against each other over real loopback TCP sockets and checks
 * order, stopping time, a port clash and a throwing receiver. A Pipe stands behind the ends: its
 * outgoing queue feeds a client end's callbacks, and a server end's callback appends to its
 * received list. The callbacks run on the ends' loop threads and capture the Pipe by pointer, so
 * each test declares its Pipe before the ends that use it and the ends are destroyed, and their
 * threads joined, first.
 */
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;

// Binds a throw-away socket to port 0, which the zeroed address holds, so the system picks a port;
// reads that port back in network byte order and closes the socket so that a transport end can
// bind it afterwards.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Messages handed to a client end, and what a server end received.
class Pipe {
public:
    void Push(std::string message) {
        std::lock_guard<std::mutex> lock(mutex_);
        outgoing_.push_back(std::move(message));
    }
    // The next-message function moves the front of the queue into in_flight_ and reports its size;
    // the fill function then copies exactly that many bytes. The client loop calls them one after
    // the other on one thread, so the fill needs no lock.
    std::unique_ptr<RealtimeTransportCB> Client() {
        return std::make_unique<RealtimeTransportClientCB>(
            [this]() -> std::pair<bool, std::uint32_t> {
                std::unique_lock<std::mutex> lock(mutex_);
                if (outgoing_.empty()) {
                    // Released before the sleep, so that Push and the server end's callback are
                    // not held up for the pause.
                    lock.unlock();
                    std::this_thread::sleep_for(5ms);  // the next-message function paces the loop
                    return {false, 0};
                }
                in_flight_ = std::move(outgoing_.front());
                outgoing_.pop_front();
                return {true, static_cast<std::uint32_t>(in_flight_.size())};
            },
            [this](void* buffer, std::uint32_t size) { std::memcpy(buffer, in_flight_.data(), size); });
    }
    std::unique_ptr<RealtimeTransportCB> Server() {
        return std::make_unique<RealtimeTransportServerCB>([this](const void* data, std::uint32_t size) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.emplace_back(static_cast<const char*>(data), size);
            changed_.notify_all();
        });
    }
    // Counts messages that arrived before the call too, and returns false if fewer than count are
    // there when the limit runs out.
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds limit = 10000ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> outgoing_;
    std::string in_flight_;  // the client end's thread only
    std::vector<std::string> received_;
};

TEST(RealtimeHightSpeedTransport, DeliversMessagesInOrderEvenWhenTheClientStartsFirst) {
    const std::uint16_t port = FreePort();
    Pipe pipe;
    pipe.Push("first");
    pipe.Push(std::string(100000, 'x'));
    // An empty message is still a message: the next-message function returns {true, 0} for it,
    // which the loop sends, unlike {false, 0} for an empty queue.
    pipe.Push("");
    RealtimeHightSpeedTransport client;
    client.Init(false, "127.0.0.1", port, pipe.Client());
    // Lets the client run with no server bound; ZeroMQ queues what a connected PUSH socket sends
    // and delivers it once the server appears.
    std::this_thread::sleep_for(100ms);
    RealtimeHightSpeedTransport server;
    server.Init(true, "127.0.0.1", port, pipe.Server());
    ASSERT_TRUE(pipe.WaitForReceived(3));
    const auto received = pipe.Received();
    EXPECT_EQ(received[0], "first");
    EXPECT_EQ(received[1].size(), 100000u);
    EXPECT_EQ(received[2], "");
}

TEST(RealtimeHightSpeedTransport, StopsInBoundedTime) {
    const std::uint16_t port = FreePort();
    Pipe pipe;
    auto server = std::make_unique<RealtimeHightSpeedTransport>();
    server->Init(true, "127.0.0.1", port, pipe.Server());
    auto client = std::make_unique<RealtimeHightSpeedTransport>();
    client->Init(false, "127.0.0.1", FreePort(), pipe.Client());  // nobody listens there
    pipe.Push("never delivered");
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    client.reset();
    // Each loop looks at the stop request after at most about 300 ms of waiting in a receive or
    // send, and a linger of 0 drops the undeliverable message, so 5 s leaves a wide margin.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(RealtimeHightSpeedTransport, ASecondServerOnABoundPortReceivesNothing) {
    Pipe first, second;
    RealtimeHightSpeedTransport server;
    // Port 0: the system picks a free one and the server keeps it.
    server.Init(true, "127.0.0.1", 0, first.Server());
    const std::uint16_t port = server.BoundPort();
    ASSERT_NE(port, 0);
    RealtimeHightSpeedTransport clash;
    ::testing::internal::CaptureStderr();
    clash.Init(true, "127.0.0.1", port, second.Server());
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The failed bind writes its error text as one line and leaves the second server without a
    // socket, a loop thread or a port.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(clash.BoundPort(), 0);

    Pipe sender;  // outlives the client end, whose thread reads it
    RealtimeHightSpeedTransport client;
    sender.Push("hello");
    client.Init(false, "127.0.0.1", port, sender.Client());
    ASSERT_TRUE(first.WaitForReceived(1, 60s));
    EXPECT_EQ(first.Received(), std::vector<std::string>{"hello"});
    EXPECT_TRUE(second.Received().empty());
}

TEST(RealtimeHightSpeedTransport, ThrowingReceiverDropsOnlyThatMessage) {
    const std::uint16_t port = FreePort();
    // Declared before the server, whose callback holds references to both, so they outlive its
    // loop thread.
    std::mutex mutex;
    std::vector<std::string> kept;
    RealtimeHightSpeedTransport server;
    server.Init(true, "127.0.0.1", port,
                std::make_unique<RealtimeTransportServerCB>([&](const void* data, std::uint32_t size) {
                    std::string text(static_cast<const char*>(data), size);
                    // The server loop catches this, drops the message and goes on to receive the
                    // next one.
                    if (text == "bad") throw std::runtime_error("cannot unpack");
                    std::lock_guard<std::mutex> lock(mutex);
                    kept.push_back(text);
                }));
    Pipe sender;
    sender.Push("bad");
    sender.Push("good");
    RealtimeHightSpeedTransport client;
    client.Init(false, "127.0.0.1", port, sender.Client());
    // Polls for up to 200 x 20 ms = 4 s. "bad" was sent first on the same connection, so once
    // "good" is kept, "bad" has already been handled.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!kept.empty()) break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(kept, (std::vector<std::string>{"good"}));
}

}  // namespace
