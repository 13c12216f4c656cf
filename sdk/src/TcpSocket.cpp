#include "TcpSocket.h"

#include "common/utility/BoundedPacketReceiver.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/SocketSelector.hpp>

#include <algorithm>
#include <thread>

namespace velnor::com {
namespace {

// SFML offers no wait for a writable socket: a full send buffer is retried
// this often until the time-out. A size field that arrived in part is
// looked at again as often.
constexpr std::chrono::milliseconds kRetry{1};

sf::Time SfmlWait(std::chrono::milliseconds timeout) {
    // SFML takes a zero wait as no limit at all.
    return sf::milliseconds(static_cast<sf::Int32>(std::max<std::int64_t>(timeout.count(), 1)));
}

}  // namespace

struct TcpSocket::Receiver : Quorvane::utility::BoundedPacketReceiver<sf::TcpSocket, Packet> {
    Receiver() : BoundedPacketReceiver(kMaxPacketSize) {}
};

TcpSocket::TcpSocket() : receiver_(std::make_unique<Receiver>()) {}

TcpSocket::~TcpSocket() = default;

void TcpSocket::Disconnect() {
    disconnect();
    open_ = false;
    size_waits_ = false;
    receiver_->Reset();
}

SocketStatus TcpSocket::Connect(const std::string& host, std::uint16_t port,
                                std::chrono::milliseconds timeout) {
    Disconnect();
    const sf::IpAddress address(host);
    if (host.empty() || address == sf::IpAddress::None) {
        return SocketStatus::Error;
    }
    setBlocking(true);
    const SocketStatus status = connect(address, port, SfmlWait(timeout));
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
    // SFML keeps in the packet how much of it is sent; a retry goes on from there.
    Packet sending = packet;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const SocketStatus status = send(sending);
        if (status == SocketStatus::Done) {
            return SocketStatus::Done;
        }
        const bool full = status == SocketStatus::NotReady || status == SocketStatus::Partial;
        if (!full || std::chrono::steady_clock::now() >= deadline) {
            // The peer could not tell where the next packet starts.
            Disconnect();
            return SocketStatus::Disconnected;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

SocketStatus TcpSocket::ReceivePacket(std::string& packet) {
    if (!open_) {
        return SocketStatus::Disconnected;
    }
    Packet received;
    using Result = Receiver::Result;
    const Result result = receiver_->Receive(*this, getHandle(), received);
    size_waits_ = result == Result::SizeWaits;
    switch (result) {
        case Result::Received:
            packet.assign(static_cast<const char*>(received.getData()), received.getDataSize());
            return SocketStatus::Done;
        case Result::Waiting:
            return SocketStatus::NotReady;
        case Result::SizeWaits:
            return SocketStatus::Partial;
        case Result::Oversized:
            Disconnect();
            return SocketStatus::Error;
        case Result::Closed:
            break;
    }
    Disconnect();
    return SocketStatus::Disconnected;
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds timeout) {
    if (!open_) {
        return false;
    }
    if (size_waits_) {
        std::this_thread::sleep_for(std::min(timeout, kRetry));
        return true;
    }
    sf::SocketSelector selector;
    selector.add(*this);
    return selector.wait(SfmlWait(timeout));
}

}  // namespace velnor::com
