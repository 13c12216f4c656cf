// The byte stream a sensor sends to an SDK client's control, notify or
// heartbeat socket, cut into packets in pieces of any size: the packets must
// come out the same however the bytes arrive, and none may exceed the bound.

#include "PacketFraming.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds the bytes in pieces of the given size, taking packets as they
// complete, as the socket does; false once the stream was refused.
bool Cut(const char* bytes, std::size_t length, std::size_t piece, std::vector<std::string>& packets) {
    velnor::com::PacketFraming framing;
    for (std::size_t start = 0; start < length; start += piece) {
        const std::size_t count = length - start < piece ? length - start : piece;
        framing.Append(bytes + start, count);
        std::string packet;
        while (framing.TakePacket(packet)) {
            packets.push_back(packet);
        }
        if (framing.Failed()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 16;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    std::vector<std::string> whole;
    std::vector<std::string> pieces;
    const bool wholeKept = Cut(bytes, length, length == 0 ? 1 : length, whole);
    const bool piecesKept = Cut(bytes, length, piece, pieces);
    if (wholeKept != piecesKept || whole != pieces) {
        std::abort();
    }
    for (const auto& packet : whole) {
        if (packet.size() > velnor::com::PacketFraming::kMaxPacketSize) {
            std::abort();
        }
    }
    return 0;
}
