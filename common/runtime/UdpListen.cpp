/*
 * Receives UDP datagrams on one IPv4 port, one for each successful Read. Listen opens and binds
 * the socket, and Read waits briefly and then receives into the object's own buffer. A null result
 * from Read covers a timeout, a receive error and an oversized datagram alike; only the last
 * raises the counter.
 */
#include "common/runtime/UdpListen.h"

#include "common/runtime/SocketDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Quorvane {
namespace {

constexpr int kReadWaitMilliseconds = 10;

}  // namespace

UdpListen::~UdpListen() {
    Close();
}

bool UdpListen::Listen(std::uint16_t port, bool exclusive) {
    // A repeated call drops the previous socket first, so its descriptor is not lost when the new
    // one is stored.
    Close();
    descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0) {
        descriptor_ = -1;
        return false;
    }
    if (!exclusive) {
        // The option has to be set before bind to affect it.
        socket_detail::SetFlagOption(descriptor_, SOL_SOCKET, SO_REUSEADDR);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!socket_detail::SetFlagOption(descriptor_, SOL_SOCKET, SO_BROADCAST) ||
        ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        Close();
        return false;
    }
    return true;
}

const char* UdpListen::Read(std::size_t& length, IpAddress& sender) {
    length = 0;
    if (socket_detail::WaitReadable(descriptor_, kReadWaitMilliseconds) != socket_detail::WaitResult::Ready) {
        return nullptr;
    }
    sockaddr_storage from{};
    socklen_t fromLength = sizeof(from);
    // MSG_TRUNC reports the datagram's full length, so a cut one is noticed.
    const ssize_t received = ::recvfrom(descriptor_, receive_buffer_.data(), receive_buffer_.size(),
                                        MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) {
        return nullptr;
    }
    // With the 2048-byte buffer, a datagram of 2049 bytes is dropped and one of 2048 is delivered.
    if (static_cast<std::size_t>(received) > receive_buffer_.size()) {
        ++oversized_count_;
        return nullptr;
    }
    // An empty datagram gives a non-null pointer with length 0, so callers must test the pointer
    // and not the length.
    length = static_cast<std::size_t>(received);
    sender.Set(reinterpret_cast<const sockaddr*>(&from), fromLength);
    return receive_buffer_.data();
}

int UdpListen::Close() {
    return socket_detail::CloseDescriptor(descriptor_);
}

}  // namespace Quorvane
