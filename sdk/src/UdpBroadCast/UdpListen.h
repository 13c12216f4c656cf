#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velnor {

// Listener for the sensors' UDP announcements.
class UdpListen {
public:
    struct Datagram {
        std::string text;
        std::string sender_ip;
    };

    UdpListen() = default;
    ~UdpListen();
    UdpListen(const UdpListen&) = delete;
    UdpListen& operator=(const UdpListen&) = delete;

    // Binds all local addresses at the port, with address reuse and
    // broadcast on; false (nothing kept open) on any failure.
    bool listen(std::uint16_t port);
    // Waits up to the time-out for one datagram (at most 2048 bytes).
    std::optional<Datagram> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(10));

private:
    int fd_ = -1;
    char buffer_[2048];
};

}  // namespace velnor
