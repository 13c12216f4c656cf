#include "TcpSocket.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/SocketSelector.hpp>

#include <algorithm>
#include <thread>

namespace velnor::com {
namespace {

constexpr std::size_t kSizeFieldBytes = 4;
// SFML offers no wait for a writable socket: a full send buffer is retried
// this often until the time-out.
constexpr std::chrono::milliseconds kSendRetry{1};

std::uint32_t AnnouncedSize(const std::string& bytes) {
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < kSizeFieldBytes; ++i) {
        size = (size << 8) | static_cast<std::uint8_t>(bytes[i]);
    }
    return size;
}

}  // namespace

void TcpSocket::Disconnect() {
    disconnect();
    open_ = false;
    pending_.clear();
}

SocketStatus TcpSocket::Connect(const std::string& host, std::uint16_t port,
                                std::chrono::milliseconds timeout) {
    Disconnect();
    const sf::IpAddress address(host);
    if (host.empty() || address == sf::IpAddress::None) {
        return SocketStatus::Error;
    }
    setBlocking(true);
    const SocketStatus status = connect(
        address, port, sf::milliseconds(static_cast<sf::Int32>(std::max<std::int64_t>(timeout.count(), 1))));
    if (status != SocketStatus::Done) {
        Disconnect();
        return SocketStatus::Error;
    }
    setBlocking(false);
    open_ = true;
    return SocketStatus::Done;
}

SocketStatus TcpSocket::SendPacket(const Packet& packet, std::chrono::milliseconds timeout) {
    if (!open_) {
        return SocketStatus::Disconnected;
    }
    std::string frame;
    frame.reserve(packet.getDataSize() + kSizeFieldBytes);
    const auto size = static_cast<std::uint32_t>(packet.getDataSize());
    for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<char>((size >> shift) & 0xFFu));
    }
    frame.append(static_cast<const char*>(packet.getData()), packet.getDataSize());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t offset = 0;
    while (offset < frame.size()) {
        std::size_t sent = 0;
        const SocketStatus status = send(frame.data() + offset, frame.size() - offset, sent);
        offset += sent;
        if (status == SocketStatus::Done) {
            break;
        }
        const bool full = status == SocketStatus::NotReady || status == SocketStatus::Partial;
        if (!full || std::chrono::steady_clock::now() >= deadline) {
            Disconnect();
            return SocketStatus::Disconnected;
        }
        std::this_thread::sleep_for(kSendRetry);
    }
    return SocketStatus::Done;
}

bool TcpSocket::TakePendingPacket(std::string& packet) {
    if (pending_.size() < kSizeFieldBytes) {
        return false;
    }
    const std::uint32_t size = AnnouncedSize(pending_);
    if (pending_.size() - kSizeFieldBytes < size) {
        return false;
    }
    packet.assign(pending_, kSizeFieldBytes, size);
    pending_.erase(0, kSizeFieldBytes + static_cast<std::size_t>(size));
    return true;
}

SocketStatus TcpSocket::ReceivePacket(std::string& packet) {
    if (!open_) {
        return SocketStatus::Disconnected;
    }
    if (TakePendingPacket(packet)) {
        return SocketStatus::Done;
    }
    char buffer[4096];
    for (;;) {
        std::size_t count = 0;
        const SocketStatus status = receive(buffer, sizeof(buffer), count);
        if (status == SocketStatus::NotReady) {
            break;
        }
        if (status != SocketStatus::Done) {
            Disconnect();
            return SocketStatus::Disconnected;
        }
        pending_.append(buffer, count);
        if (pending_.size() >= kSizeFieldBytes && AnnouncedSize(pending_) > kMaxPacketSize) {
            Disconnect();
            return SocketStatus::Error;
        }
        if (count < sizeof(buffer)) {
            break;
        }
    }
    return TakePendingPacket(packet) ? SocketStatus::Done
                                     : (pending_.empty() ? SocketStatus::NotReady : SocketStatus::Partial);
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds timeout) {
    if (!open_) {
        return false;
    }
    if (pending_.size() >= kSizeFieldBytes && pending_.size() - kSizeFieldBytes >= AnnouncedSize(pending_)) {
        return true;  // a whole packet already waits in the buffer
    }
    sf::SocketSelector selector;
    selector.add(*this);
    // SFML takes a zero wait as no limit at all.
    return selector.wait(
        sf::milliseconds(static_cast<sf::Int32>(std::max<std::int64_t>(timeout.count(), 1))));
}

}  // namespace velnor::com
