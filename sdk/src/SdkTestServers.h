#pragma once

// Small sensor-side servers for the SDK's loopback tests: a TCP server of
// the control, notify and heartbeat channels (size-framed packets) and the
// ZeroMQ publisher of the data stream.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SdkTestMessages.h"

#include <zmq.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velnor::test {

// The ports the in-test sensors listen on (each test runs in its own network
// namespace).
inline constexpr std::uint16_t kControlPort = 10061;
inline constexpr std::uint16_t kDataPort = 10062;
inline constexpr std::uint16_t kNotifyPort = 10063;

inline std::string Framed(const std::string& packet) {
    std::string frame;
    const auto size = static_cast<std::uint32_t>(packet.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<char>((size >> shift) & 0xFFu));
    }
    return frame + packet;
}

// A notify body in its packet: the body as one text.
inline std::string TextPacket(const std::string& body) {
    return Framed(body).substr(0, 4) + body;
}

class TestTcpServer {
public:
    explicit TestTcpServer(std::uint16_t port) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(listener_, 8) == 0;
        thread_ = std::thread([this] { Run(); });
    }
    ~TestTcpServer() {
        stop_ = true;
        thread_.join();
        DropClients();
        close(listener_);
    }

    bool Bound() const { return bound_; }

    // Waits until at least count packets arrived; returns what arrived.
    std::vector<std::string> WaitForPackets(std::size_t count,
                                            std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
        return packets_;
    }
    bool WaitForClients(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return clients_.size() >= count; });
    }
    // Waits until every client has closed its connection (or been dropped).
    bool WaitForNoClients(std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return clients_.empty(); });
    }
    // Sends raw bytes to every client.
    void Send(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& client : clients_) {
            ::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }
    void DropClients() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& client : clients_) {
            close(client.fd);
        }
        clients_.clear();
    }

private:
    struct Client {
        int fd;
        std::string pending;
    };

    void Run() {
        while (!stop_) {
            std::vector<pollfd> entries{{listener_, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& client : clients_) {
                    entries.push_back({client.fd, POLLIN, 0});
                }
            }
            if (poll(entries.data(), entries.size(), 20) <= 0) {
                continue;
            }
            if (entries[0].revents & POLLIN) {
                const int fd = accept(listener_, nullptr, nullptr);
                if (fd >= 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    clients_.push_back({fd, {}});
                    changed_.notify_all();
                }
            }
            for (std::size_t i = 1; i < entries.size(); ++i) {
                if (entries[i].revents & (POLLIN | POLLHUP)) {
                    Read(entries[i].fd);
                }
            }
        }
    }

    void Read(int fd) {
        char buffer[4096];
        const ssize_t count = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = clients_.begin(); it != clients_.end(); ++it) {
            if (it->fd != fd) {
                continue;
            }
            if (count <= 0) {
                close(fd);
                clients_.erase(it);
                changed_.notify_all();
                return;
            }
            it->pending.append(buffer, static_cast<std::size_t>(count));
            while (it->pending.size() >= 4) {
                std::uint32_t size = 0;
                for (int b = 0; b < 4; ++b) {
                    size = (size << 8) | static_cast<std::uint8_t>(it->pending[b]);
                }
                if (it->pending.size() < 4 + size) {
                    break;
                }
                packets_.push_back(it->pending.substr(4, size));
                it->pending.erase(0, 4 + size);
            }
            changed_.notify_all();
            return;
        }
    }

    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;  // guards clients_ and packets_
    std::condition_variable changed_;
    std::vector<Client> clients_;
    std::vector<std::string> packets_;
};

// A sensor's three channels on loopback: control, notify, and the data
// port's heartbeat with the publisher three ports below it.
struct FakeSensor {
    FakeSensor(std::uint16_t controlPort, std::uint16_t dataPort, std::uint16_t notifyPort)
        : control(controlPort),
          notify(notifyPort),
          heartbeat(dataPort),
          publisher(context, zmq::socket_type::pub) {
        publisher.bind("tcp://127.0.0.1:" + std::to_string(dataPort - 3));
    }
    void Result(const std::string& guid, std::uint64_t code) {
        notify.Send(Framed(TextPacket(NotifyBody(guid, code))));
    }
    void Publish(const std::string& message) {
        publisher.send(zmq::buffer(message), zmq::send_flags::dontwait);
    }

    TestTcpServer control;
    TestTcpServer notify;
    TestTcpServer heartbeat;
    zmq::context_t context;
    zmq::socket_t publisher;
};

// A sensor that carries every control out: each control packet is answered
// with a success result for its GUID, and profiles keep coming while it runs.
class RespondingSensor {
public:
    RespondingSensor(std::uint16_t controlPort, std::uint16_t dataPort, std::uint16_t notifyPort)
        : sensor_(controlPort, dataPort, notifyPort), thread_([this] { Run(); }) {}
    ~RespondingSensor() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        std::size_t answered = 0;
        std::uint64_t frame = 0;
        while (!stop_) {
            const auto packets = sensor_.control.WaitForPackets(answered + 1, std::chrono::seconds(0));
            for (; answered < packets.size(); ++answered) {
                // Behind the size field: the version (8 bytes) and the GUID's header (2 bytes).
                sensor_.Result(packets[answered].substr(4 + 8 + 2, 36), 0);
            }
            sensor_.heartbeat.Send(Framed(std::string(8, '\0')));
            sensor_.Publish(ProfileMessage(++frame, {10, 20, 30}));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    FakeSensor sensor_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace velnor::test
