#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quorvane {
class UdpListen;
}

namespace Quorvane::ui {

// The socket with which the start page's discovery thread listens for the
// sensors' announcement datagrams: bound exclusively, polled for 10 ms at a
// time, the sender's address given as text. One receive buffer per object.
class UdpBroadcastSocket {
public:
    static constexpr std::size_t kBufferSize = 2048;

    struct SenderRecord {
        // Network byte order.
        std::uint32_t address = 0;
        // Dotted text, always terminated.
        char text[17] = {};
    };

    UdpBroadcastSocket();
    ~UdpBroadcastSocket();
    UdpBroadcastSocket(const UdpBroadcastSocket&) = delete;
    UdpBroadcastSocket& operator=(const UdpBroadcastSocket&) = delete;

    // False when the port cannot be bound exclusively (another socket holds
    // it); the socket held before, if any, stays.
    bool BindBroadcastPort(std::uint16_t port);
    // One datagram of at most kBufferSize bytes, valid until the next
    // receive; null when nothing arrived within 10 ms, the receive failed or
    // the datagram was longer.
    const char* ReceiveDatagram(std::size_t& length, SenderRecord& sender);
    void CloseSocket();
    bool IsOpen() const;

private:
    std::unique_ptr<UdpListen> socket_;
};

}  // namespace Quorvane::ui
