#include "TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <cstring>

namespace velnor::com {
namespace {

bool ResolveIpv4(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    if (host.empty()) {
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return false;
    }
    address.sin_addr = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

int PollFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    int result = 0;
    do {
        result = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0 ? entry.revents : result;
}

}  // namespace

TcpSocket::~TcpSocket() {
    Disconnect();
}

void TcpSocket::Disconnect() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    pending_.clear();
}

SocketStatus TcpSocket::Connect(const std::string& host, std::uint16_t port,
                                std::chrono::milliseconds timeout) {
    Disconnect();
    sockaddr_in address{};
    if (!ResolveIpv4(host, port, address)) {
        return SocketStatus::Error;
    }
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return SocketStatus::Error;
    }
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        return SocketStatus::Done;
    }
    if (errno != EINPROGRESS) {
        Disconnect();
        return SocketStatus::Error;
    }
    const int events = PollFor(fd_, POLLOUT, timeout);
    int error = 0;
    socklen_t length = sizeof(error);
    if (events <= 0 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        Disconnect();
        return SocketStatus::Error;
    }
    return SocketStatus::Done;
}

SocketStatus TcpSocket::SendPacket(const std::string& packet, std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return SocketStatus::Disconnected;
    }
    std::string frame;
    frame.reserve(packet.size() + 4);
    const auto size = static_cast<std::uint32_t>(packet.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<char>((size >> shift) & 0xFFu));
    }
    frame.append(packet);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t count = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left.count() > 0 &&
            PollFor(fd_, POLLOUT, left) > 0) {
            continue;
        }
        Disconnect();
        return SocketStatus::Disconnected;
    }
    return SocketStatus::Done;
}

bool TcpSocket::TakePendingPacket(std::string& packet) {
    if (pending_.size() < 4) {
        return false;
    }
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        size = (size << 8) | static_cast<std::uint8_t>(pending_[i]);
    }
    if (pending_.size() - 4 < size) {
        return false;
    }
    packet.assign(pending_, 4, size);
    pending_.erase(0, 4 + static_cast<std::size_t>(size));
    return true;
}

SocketStatus TcpSocket::ReceivePacket(std::string& packet) {
    if (fd_ < 0) {
        return SocketStatus::Disconnected;
    }
    if (TakePendingPacket(packet)) {
        return SocketStatus::Done;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = recv(fd_, buffer, sizeof(buffer), 0);
        if (count == 0) {
            Disconnect();
            return SocketStatus::Disconnected;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            Disconnect();
            return SocketStatus::Disconnected;
        }
        pending_.append(buffer, static_cast<std::size_t>(count));
        if (pending_.size() >= 4) {
            std::uint32_t size = 0;
            for (int i = 0; i < 4; ++i) {
                size = (size << 8) | static_cast<std::uint8_t>(pending_[i]);
            }
            if (size > kMaxPacketSize) {
                Disconnect();
                return SocketStatus::Error;
            }
        }
        if (static_cast<std::size_t>(count) < sizeof(buffer)) {
            break;
        }
    }
    return TakePendingPacket(packet) ? SocketStatus::Done
                                     : (pending_.empty() ? SocketStatus::NotReady : SocketStatus::Partial);
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return false;
    }
    if (pending_.size() >= 4) {
        // A whole packet may already wait in the buffer.
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            size = (size << 8) | static_cast<std::uint8_t>(pending_[i]);
        }
        if (pending_.size() - 4 >= size) {
            return true;
        }
    }
    return PollFor(fd_, POLLIN, timeout) > 0;
}

}  // namespace velnor::com
