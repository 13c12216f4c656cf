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

}  // namespace

void TcpSocket::Disconnect() {
    disconnect();
    open_ = false;
    framing_.Clear();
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

SocketStatus TcpSocket::ReceivePacket(std::string& packet) {
    if (!open_) {
        return SocketStatus::Disconnected;
    }
    if (framing_.TakePacket(packet)) {
        return SocketStatus::Done;
    }
    char buffer[4096];
    while (!framing_.Failed()) {
        std::size_t count = 0;
        const SocketStatus status = receive(buffer, sizeof(buffer), count);
        if (status == SocketStatus::NotReady) {
            break;
        }
        if (status != SocketStatus::Done) {
            Disconnect();
            return SocketStatus::Disconnected;
        }
        if (!framing_.Append(buffer, count) || count < sizeof(buffer)) {
            break;
        }
    }
    if (framing_.TakePacket(packet)) {
        return SocketStatus::Done;
    }
    if (framing_.Failed()) {
        Disconnect();
        return SocketStatus::Error;
    }
    return framing_.Empty() ? SocketStatus::NotReady : SocketStatus::Partial;
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds timeout) {
    if (!open_) {
        return false;
    }
    if (framing_.HasPacket()) {
        return true;  // a whole packet already waits in the buffer
    }
    sf::SocketSelector selector;
    selector.add(*this);
    // SFML takes a zero wait as no limit at all.
    return selector.wait(
        sf::milliseconds(static_cast<sf::Int32>(std::max<std::int64_t>(timeout.count(), 1))));
}

}  // namespace velnor::com
