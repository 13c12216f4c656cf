// The byte stream a sensor sends to an SDK client's control, notify or
// heartbeat socket, sent in pieces of any size over a loopback connection:
// the client's socket must deliver the packets the size fields give and
// refuse a size beyond its bound before reading the body.

#include "LoopbackPackets.h"

#include "TcpSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 16;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    sf::TcpListener listener;
    if (listener.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done) {
        return 0;
    }
    velnor::com::TcpSocket client;
    sf::TcpSocket sender;
    if (!client.ConnectTo("127.0.0.1", listener.getLocalPort(), sf::seconds(5)) ||
        listener.accept(sender) != sf::Socket::Done) {
        return 0;
    }
    fuzzing::CheckLoopback(
        stream, piece, velnor::com::TcpSocket::kMaxPacketSize,
        [&](std::string& packet) {
            velnor::com::Packet received;
            switch (client.ReceiveBounded(received)) {
                case velnor::com::SocketStatus::Done:
                    packet.assign(static_cast<const char*>(received.getData()), received.getDataSize());
                    return fuzzing::Outcome::Packet;
                case velnor::com::SocketStatus::NotReady:
                    return fuzzing::Outcome::Waiting;
                case velnor::com::SocketStatus::Partial:
                    return fuzzing::Outcome::SizeWaits;
                case velnor::com::SocketStatus::Error:
                    return fuzzing::Outcome::Refused;
                default:
                    return fuzzing::Outcome::Closed;
            }
        },
        client, sender);
    return 0;
}
