#pragma once

#include "common/runtime/IpAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quorvane {

// Receiver of UDP datagrams, broadcasts included, on one port.
class UdpListen {
public:
    static constexpr std::size_t kReceiveBufferSize = 2048;

    UdpListen() = default;
    ~UdpListen();

    UdpListen(const UdpListen&) = delete;
    UdpListen& operator=(const UdpListen&) = delete;

    // Binds the any-address on the port; several listeners may share it.
    // Exclusive: no address reuse, so the bind fails while another socket
    // holds the port and no later one can share it.
    bool Listen(std::uint16_t port, bool exclusive = false);
    bool IsOpen() const { return descriptor_ >= 0; }
    // Waits up to 10 ms for one datagram. Returns its bytes (valid until the
    // next Read on this object) with their count and sender, or none when
    // nothing arrived, the receive failed or the datagram did not fit.
    const char* Read(std::size_t& length, IpAddress& sender);
    int Close();

    // Datagrams dropped because they were longer than the buffer.
    std::uint64_t GetOversizedCount() const { return oversized_count_; }

private:
    int descriptor_ = -1;
    // One buffer per object: listeners on different threads must not share.
    std::array<char, kReceiveBufferSize> receive_buffer_{};
    std::uint64_t oversized_count_ = 0;
};

}  // namespace Quorvane
