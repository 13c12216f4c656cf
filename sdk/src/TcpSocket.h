#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor::com {

enum class SocketStatus { Done, NotReady, Partial, Disconnected, Error };

// A TCP connection of the SDK channels over POSIX sockets, carrying packets
// framed by an unsigned 32-bit big-endian size. The descriptor stays
// non-blocking; waits are bounded by explicit time-outs. One thread uses a
// socket at a time.
class TcpSocket {
public:
    // Nothing the sensor sends on these channels comes near this; a peer
    // announcing more is dropped instead of being buffered.
    static constexpr std::size_t kMaxPacketSize = 1u << 20;

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves host to IPv4 and connects within the time-out.
    SocketStatus Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    void Disconnect();
    bool IsOpen() const { return fd_ >= 0; }

    // Sends the framed packet whole within the time-out. A send that cannot
    // complete closes the connection (the peer could not tell where the next
    // packet starts) and reports Disconnected.
    SocketStatus SendPacket(const std::string& packet, std::chrono::milliseconds timeout);

    // Reads what has arrived; Done with one whole packet, NotReady while it
    // is incomplete, Disconnected when the peer closed, Error for an
    // oversized packet (the connection is closed).
    SocketStatus ReceivePacket(std::string& packet);

    // Waits up to the time-out for bytes to read; true when some are there.
    bool WaitReadable(std::chrono::milliseconds timeout);

private:
    bool TakePendingPacket(std::string& packet);

    int fd_ = -1;
    std::string pending_;
};

}  // namespace velnor::com
