#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor::com {

// Cuts the SDK framing (an unsigned 32-bit big-endian size, then the packet)
// out of the bytes a socket receives. SFML's own packet receive would buffer
// whatever size a peer announces; here the size is checked as soon as it
// arrives.
class PacketFraming {
public:
    // Nothing the sensor sends on these channels comes near this.
    static constexpr std::size_t kMaxPacketSize = 1u << 20;

    // False once the stream has announced an oversized packet: the stream
    // cannot be trusted any further, and nothing more is taken.
    bool Append(const char* data, std::size_t size);
    // Moves the first whole packet out; false while none is complete.
    bool TakePacket(std::string& packet);
    // A whole packet waits to be taken.
    bool HasPacket() const;
    bool Empty() const { return pending_.empty(); }
    bool Failed() const { return failed_; }
    void Clear();

private:
    // The size the first pending packet announces; false before it arrived.
    bool FirstSize(std::uint32_t& size) const;

    std::string pending_;
    bool failed_ = false;
};

}  // namespace velnor::com
