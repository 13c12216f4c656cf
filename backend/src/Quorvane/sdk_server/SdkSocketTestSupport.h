#pragma once

// Socket helpers of the SDK server tests: free ports and a raw TCP client of
// the framed channels.

#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace Quorvane::testing {

using namespace std::chrono_literals;

inline bool PortFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return free;
}

// A data port whose publisher port (port - 3) is free as well, and two more.
inline SdkServerPorts FreePorts() {
    for (std::uint16_t data = 20062; data < 60000; data += 17) {
        if (PortFree(data) && PortFree(data - 3) && PortFree(data - 1) && PortFree(data + 1)) {
            return {static_cast<std::uint32_t>(data - 1), data, static_cast<std::uint32_t>(data + 1)};
        }
    }
    throw std::runtime_error("no free ports");
}

// A raw TCP client of the framed SDK channels (the heartbeat side of a data
// client, or a control or notify client).
class HeartbeatClient {
public:
    // A receive buffer size (bytes) other than 0 is set before connecting.
    HeartbeatClient(const std::string& host, std::uint32_t port, int receiveBufferBytes = 0) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBufferBytes > 0) {
            ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof(receiveBufferBytes));
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        connected_ = ::connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~HeartbeatClient() { ::close(descriptor_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) { ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // True once the server has closed the connection.
    bool ClosedByPeer(std::chrono::milliseconds limit = 10000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[64];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{descriptor_, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(descriptor_, buffer, sizeof(buffer), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                return true;
        }
        return false;
    }

    // The next framed packet, or empty after the time-out.
    std::string ReadFrame(std::chrono::milliseconds limit = 10000ms) {
        std::string size = Read(4, limit);
        if (size.size() != 4)
            return {};
        const std::uint32_t length = static_cast<std::uint32_t>(PacketReader(size).Unsigned(4));
        return size + Read(length, limit);
    }

private:
    std::string Read(std::size_t count, std::chrono::milliseconds limit) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{descriptor_, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t got =
                ::recv(descriptor_, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    int descriptor_ = -1;
    bool connected_ = false;
};

}  // namespace Quorvane::testing
