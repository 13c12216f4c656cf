#pragma once

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/System/Time.hpp>

// The SDK channels' sockets, selector and packets: SFML's network module
// under the backend's own names.
namespace rawc::com {

using TcpListener = sf::TcpListener;
using SocketSelector = sf::SocketSelector;
using Packet = sf::Packet;

// SFML's TCP socket with the two socket options the servers need and SFML
// does not offer.
class TcpSocket : public sf::TcpSocket {
public:
    // For looking at a packet's size before SFML reads it.
    using sf::TcpSocket::getHandle;
    // A small kernel send buffer lets a client that stopped reading show in
    // the server's own outbox soon.
    void SetSendBufferSize(int bytes);
    // The next disconnect resets the connection instead of closing it, so
    // the server's end leaves nothing in TIME_WAIT: SFML's listener cannot
    // reuse an address, and a re-created server must get its port back.
    void ResetOnDisconnect();
};

}  // namespace rawc::com

namespace rawc::util {

using sf::seconds;

}  // namespace rawc::util
