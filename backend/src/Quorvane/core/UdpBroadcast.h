#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane {

// Sender of UDP datagrams to the IPv4 broadcast address 255.255.255.255.
class UdpBroadcast {
public:
    UdpBroadcast() = default;
    ~UdpBroadcast();

    UdpBroadcast(const UdpBroadcast&) = delete;
    UdpBroadcast& operator=(const UdpBroadcast&) = delete;

    // The socket stays unbound, so datagrams leave from a port the system
    // chooses; host and port only serve the resolution.
    bool Open(const std::string& host, std::uint16_t port);
    // Bytes sent, or -1.
    std::int64_t Send(std::uint16_t port, const void* data, std::size_t length);
    int Close();

private:
    int descriptor_ = -1;
};

}  // namespace Quorvane
