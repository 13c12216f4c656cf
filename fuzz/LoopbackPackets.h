#pragma once

// Drives a packet receiver over a real loopback connection: the stream goes
// in pieces of a chosen size, the receiver takes what has arrived, and the
// packets and the refusal it reports must be those the stream's own size
// fields give.

#include "common/utility/BoundedPacketReceiver.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/Packet.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fuzzing {

// The packets the size fields cut, up to an oversized one (refused) or the end.
inline std::vector<std::string> ExpectedPackets(const std::string& stream, std::size_t max, bool& refused) {
    std::vector<std::string> packets;
    refused = false;
    std::size_t at = 0;
    while (stream.size() - at >= 4) {
        const auto* u = reinterpret_cast<const unsigned char*>(stream.data() + at);
        const std::uint32_t size = (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) |
                                   (std::uint32_t{u[2]} << 8) | std::uint32_t{u[3]};
        if (size > max) {
            refused = true;
            break;
        }
        if (stream.size() - at - 4 < size) {
            break;
        }
        packets.push_back(stream.substr(at + 4, size));
        at += 4 + size;
    }
    return packets;
}

enum class Outcome { Packet, Waiting, SizeWaits, Refused, Closed };

// receive(std::string&) -> Outcome on the accepted end, made by makeReceiver
// from the connected peer's port.
template <class Receive>
void CheckLoopback(const std::string& stream, std::size_t piece, std::size_t max, Receive&& receive,
                   sf::TcpSocket& accepted, sf::TcpSocket& sender) {
    bool refused = false;
    const std::vector<std::string> expected = ExpectedPackets(stream, max, refused);
    std::vector<std::string> packets;
    bool ended = false;
    bool wasRefused = false;
    auto drain = [&](bool untilEnd) {
        sf::SocketSelector selector;
        selector.add(accepted);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            std::string packet;
            switch (receive(packet)) {
                case Outcome::Packet:
                    packets.push_back(packet);
                    continue;
                case Outcome::Refused:
                    wasRefused = true;
                    ended = true;
                    return;
                case Outcome::Closed:
                    ended = true;
                    return;
                case Outcome::SizeWaits:
                    if (!untilEnd) {
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                case Outcome::Waiting:
                    if (!untilEnd) {
                        return;
                    }
                    selector.wait(sf::milliseconds(100));
                    continue;
            }
        }
    };
    for (std::size_t start = 0; start < stream.size() && !ended; start += piece) {
        // The fuzzer's own timer signal can cut a send short: go on from
        // where it stopped.
        std::size_t offset = 0;
        const std::size_t count = std::min(piece, stream.size() - start);
        while (offset < count) {
            std::size_t sent = 0;
            const sf::Socket::Status status =
                sender.send(stream.data() + start + offset, count - offset, sent);
            offset += sent;
            if (status == sf::Socket::Disconnected) {
                std::abort();  // the receiver never closes
            }
        }
        drain(false);
    }
    sender.disconnect();
    drain(true);
    if (!ended || wasRefused != refused || packets != expected) {
        std::abort();
    }
    for (const auto& packet : packets) {
        if (packet.size() > max) {
            std::abort();
        }
    }
}

// A connected pair on the loopback address; false when none can be made.
inline bool Connect(sf::TcpSocket& sender, sf::TcpSocket& accepted) {
    sf::TcpListener listener;
    if (listener.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done) {
        return false;
    }
    if (sender.connect(sf::IpAddress::LocalHost, listener.getLocalPort(), sf::seconds(5)) !=
            sf::Socket::Done ||
        listener.accept(accepted) != sf::Socket::Done) {
        return false;
    }
    accepted.setBlocking(false);
    return true;
}

}  // namespace fuzzing
