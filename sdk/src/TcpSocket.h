#pragma once

#include "PacketFraming.h"

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// The SDK channels' sockets and packets: SFML's network module under the
// library's own names.
namespace velnor::com {

using SocketStatus = sf::Socket::Status;
using Packet = sf::Packet;

// SFML's TCP socket, kept non-blocking once connected, with the SDK framing
// and its bound (PacketFraming). One thread uses a socket at a time.
class TcpSocket : public sf::TcpSocket {
public:
    // Resolves host and connects within the time-out.
    SocketStatus Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    void Disconnect();

    // Sends the packet framed and whole within the time-out. A send that
    // cannot complete closes the connection (the peer could not tell where
    // the next packet starts) and reports Disconnected.
    SocketStatus SendPacket(const Packet& packet, std::chrono::milliseconds timeout);

    // Reads what has arrived; Done with one whole packet, NotReady while it
    // is incomplete, Disconnected when the peer closed, Error for an
    // oversized packet (the connection is closed).
    SocketStatus ReceivePacket(std::string& packet);

    // Waits up to the time-out for bytes to read; true when some are there.
    bool WaitReadable(std::chrono::milliseconds timeout);

private:
    bool open_ = false;
    PacketFraming framing_;
};

}  // namespace velnor::com
