/*
 * Wraps a UdpListen, which does the binding and reading, and turns the sender's address into a
 * plain record. Receiving needs a successful BindBroadcastPort first; until then, and after
 * CloseSocket, it returns null.
 */
#include "shell/UdpBroadcastSocket.h"

#include "common/runtime/IpAddress.h"
#include "common/runtime/UdpListen.h"

#include <cstring>

namespace Quorvane::ui {

// Callers size their data by kBufferSize, but UdpListen does the reading, so both limits must
// agree.
static_assert(UdpBroadcastSocket::kBufferSize == UdpListen::kReceiveBufferSize);

UdpBroadcastSocket::UdpBroadcastSocket() = default;

UdpBroadcastSocket::~UdpBroadcastSocket() {
    CloseSocket();
}

bool UdpBroadcastSocket::BindBroadcastPort(std::uint16_t port) {
    auto socket = std::make_unique<UdpListen>();
    // The old socket is still open here, so binding again to the port this object holds fails;
    // call CloseSocket first.
    if (!socket->Listen(port, true)) {
        return false;
    }
    socket_ = std::move(socket);
    return true;
}

const char* UdpBroadcastSocket::ReceiveDatagram(std::size_t& length, SenderRecord& sender) {
    length = 0;
    if (!socket_) {
        return nullptr;
    }
    IpAddress from;
    const char* data = socket_->Read(length, from);
    if (data == nullptr) {
        length = 0;
        return nullptr;
    }
    // Filled in only for a received datagram; otherwise the caller's record keeps its old content.
    sender.address = from.GetAddress();
    const std::string text = from.GetAddressText();
    std::memset(sender.text, 0, sizeof(sender.text));
    std::strncpy(sender.text, text.c_str(), sizeof(sender.text) - 1);
    return data;
}

void UdpBroadcastSocket::CloseSocket() {
    socket_.reset();
}

bool UdpBroadcastSocket::IsOpen() const {
    return socket_ != nullptr;
}

}  // namespace Quorvane::ui
