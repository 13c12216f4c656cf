/*
 * Turns a socket address into an IPv4 number and its dotted text, clearing both first so that a
 * refused address leaves nothing from an earlier call.
 */
#include "common/runtime/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace Quorvane {

void IpAddress::Set(const sockaddr* address, std::size_t length) {
    address_ = 0;
    text_[0] = '\0';
    if (address == nullptr || length < sizeof(sockaddr_in) || address->sa_family != AF_INET) {
        return;
    }
    sockaddr_in internet{};
    // Copied and not cast, so the source needs no particular alignment.
    std::memcpy(&internet, address, sizeof(internet));
    address_ = internet.sin_addr.s_addr;
    if (::inet_ntop(AF_INET, &internet.sin_addr, text_, sizeof(text_)) == nullptr) {
        text_[0] = '\0';
    }
}

}  // namespace Quorvane
