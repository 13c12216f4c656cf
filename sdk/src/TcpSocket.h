#pragma once

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The SDK channels' sockets and packets: SFML's network module under the
// library's own names.
namespace velnor::com {

using SocketStatus = sf::Socket::Status;
using Packet = sf::Packet;

// SFML's TCP socket, kept non-blocking once connected, sending and receiving
// SFML packets under a bound on the size a peer announces. One thread uses a
// socket at a time.
class TcpSocket : public sf::TcpSocket {
public:
    // Nothing the sensor sends on these channels comes near this.
    static constexpr std::size_t kMaxPacketSize = 1u << 20;

    TcpSocket();
    ~TcpSocket() override;

    // Resolves host and connects within the time-out.
    SocketStatus Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    void Disconnect();

    // Sends the packet whole within the time-out. A send that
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
    struct Receiver;

    bool open_ = false;
    // Part of a size field has arrived: the socket stays readable, so a
    // wait polls instead.
    bool size_waits_ = false;
    std::unique_ptr<Receiver> receiver_;
};

}  // namespace velnor::com
