// The byte stream a client sends to an SDK TCP service, cut into packets in
// pieces of any size: the packets must come out the same however the bytes
// arrive, and none may exceed the bound.

#include "Quorvane/sdk_server/SdkPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the piece size of the second reading.
    const std::size_t piece = 1 + data[0] % 16;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    std::vector<std::string> whole;
    Quorvane::SdkFrameReader once;
    const bool onceKept =
        once.Feed(bytes, length, [&](const std::string& packet) { whole.push_back(packet); });

    std::vector<std::string> pieces;
    Quorvane::SdkFrameReader split;
    bool splitKept = true;
    for (std::size_t start = 0; start < length && splitKept; start += piece) {
        const std::size_t count = length - start < piece ? length - start : piece;
        splitKept =
            split.Feed(bytes + start, count, [&](const std::string& packet) { pieces.push_back(packet); });
    }
    if (onceKept != splitKept || whole != pieces) {
        std::abort();
    }
    for (const auto& packet : whole) {
        if (packet.size() > Quorvane::SdkFrameReader::kMaxPacketSize) {
            std::abort();
        }
    }
    return 0;
}
