#pragma once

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
// (an unsigned 32-bit big-endian size, then the packet) and its bounds. One
// thread uses a socket at a time.
class TcpSocket : public sf::TcpSocket {
public:
    // Nothing the sensor sends on these channels comes near this; a peer
    // announcing more is dropped instead of being buffered. SFML's own
    // packet receive would take any size, so the size is checked here.
    static constexpr std::size_t kMaxPacketSize = 1u << 20;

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
    bool TakePendingPacket(std::string& packet);
    bool open_ = false;
    std::string pending_;
};

}  // namespace velnor::com
