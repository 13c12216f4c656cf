// The byte stream a client sends to an SDK TCP service, sent in pieces of any
// size over a loopback connection and received as the service does: the
// packets must be those the size fields give, and a size beyond the bound
// must be refused before the body is read.

#include "LoopbackPackets.h"

#include "Quorvane/sdk_server/TcpSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the piece size and the bound: the control
    // channel's or the other channels'.
    const std::size_t piece = 1 + data[0] % 16;
    const std::size_t max = data[0] & 0x80u ? 4096 : 64 * 1024;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    sf::TcpSocket sender;
    rawc::com::TcpSocket accepted;
    if (!fuzzing::Connect(sender, accepted)) {
        return 0;
    }
    Quorvane::utility::BoundedPacketReceiver<rawc::com::TcpSocket, rawc::com::Packet> receiver(max);
    using Result = decltype(receiver)::Result;
    fuzzing::CheckLoopback(
        stream, piece, max,
        [&](std::string& packet) {
            rawc::com::Packet received;
            switch (receiver.Receive(accepted, accepted.getHandle(), received)) {
                case Result::Received:
                    packet.assign(static_cast<const char*>(received.getData()), received.getDataSize());
                    return fuzzing::Outcome::Packet;
                case Result::Waiting:
                    return fuzzing::Outcome::Waiting;
                case Result::SizeWaits:
                    return fuzzing::Outcome::SizeWaits;
                case Result::Oversized:
                    return fuzzing::Outcome::Refused;
                case Result::Closed:
                    break;
            }
            return fuzzing::Outcome::Closed;
        },
        accepted, sender);
    return 0;
}
