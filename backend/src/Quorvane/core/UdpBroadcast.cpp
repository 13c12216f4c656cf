#include "Quorvane/core/UdpBroadcast.h"

#include "common/runtime/SocketDescriptor.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Quorvane {

UdpBroadcast::~UdpBroadcast() {
    Close();
}

bool UdpBroadcast::Open(const std::string& host, std::uint16_t port) {
    Close();
    const socket_detail::AddressList list =
        socket_detail::Resolve(host.c_str(), port, AF_INET, SOCK_DGRAM, 0);
    for (const addrinfo* address = list.get(); address != nullptr; address = address->ai_next) {
        int candidate =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            continue;
        }
        if (socket_detail::SetFlagOption(candidate, SOL_SOCKET, SO_BROADCAST)) {
            descriptor_ = candidate;
            return true;
        }
        socket_detail::CloseDescriptor(candidate);
    }
    return false;
}

std::int64_t UdpBroadcast::Send(std::uint16_t port, const void* data, std::size_t length) {
    if (descriptor_ < 0 || (data == nullptr && length != 0)) {
        return -1;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    return ::sendto(descriptor_, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                    sizeof(target));
}

int UdpBroadcast::Close() {
    return socket_detail::CloseDescriptor(descriptor_);
}

}  // namespace Quorvane
