#pragma once

#include "common/utility/BoundedPacketReceiver.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/Packet.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// The SDK channels' sockets, selector and packets: SFML's network module
// under the library's own names.
namespace velnor::com {

using SocketStatus = sf::Socket::Status;
using Packet = sf::Packet;
using SocketSelector = sf::SocketSelector;

// SFML's TCP socket with a bound on the packet size a sensor may announce:
// SFML's own packet receive accepts any 32-bit size and reads on until it
// has that many bytes. One thread uses a socket at a time.
class TcpSocket : public sf::TcpSocket {
public:
    // Nothing the sensor sends on these channels comes near this.
    static constexpr std::size_t kMaxPacketSize = 1u << 20;

    // Connects blocking within the time-out, then turns non-blocking. SFML
    // would take an address it cannot resolve for 0.0.0.0, this host.
    bool ConnectTo(const std::string& host, std::uint16_t port, sf::Time timeout) {
        Disconnect();
        const sf::IpAddress address(host);
        setBlocking(true);
        if (host.empty() || address == sf::IpAddress::None || connect(address, port, timeout) != Done) {
            Disconnect();
            return false;
        }
        setBlocking(false);
        return true;
    }

    void Disconnect() {
        disconnect();
        receiver_.Reset();
    }

    // SFML's packet receive under the bound: Done with a whole packet,
    // NotReady while it is incomplete, Partial while part of a size field
    // waits (the socket stays readable: look again later), Error for an
    // oversized packet and Disconnected when the peer closed; both of these
    // last close the connection.
    SocketStatus ReceiveBounded(Packet& packet) {
        using Result = Receiver::Result;
        switch (receiver_.Receive(*this, getHandle(), packet)) {
            case Result::Received:
                return Done;
            case Result::Waiting:
                return NotReady;
            case Result::SizeWaits:
                return Partial;
            case Result::Oversized:
                Disconnect();
                return Error;
            case Result::Closed:
                break;
        }
        Disconnect();
        return Disconnected;
    }

private:
    using Receiver = Quorvane::utility::BoundedPacketReceiver<sf::TcpSocket, Packet>;
    Receiver receiver_{kMaxPacketSize};
};

}  // namespace velnor::com
