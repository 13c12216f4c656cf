/*
 * Receives IPv4 UDP datagrams one at a time together with the sender's address. A call to listen
 * has to succeed before receive can return anything; fd_ stays negative until then, and the
 * destructor closes the socket.
 */
#include "UdpListen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace velnor {

UdpListen::~UdpListen() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool UdpListen::listen(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return false;
    }
    // The earlier socket is replaced only once the new one is bound, so a failed call leaves it in
    // use.
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
    return true;
}

std::optional<UdpListen::Datagram> UdpListen::receive(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    sockaddr_in sender{};
    socklen_t length = sizeof(sender);
    const ssize_t count =
        recvfrom(fd_, buffer_, sizeof(buffer_), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &length);
    // An empty datagram ends up here too, and looks like a time-out to the caller.
    if (count <= 0) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof(text));
    return Datagram{std::string(buffer_, static_cast<std::size_t>(count)), text};
}

}  // namespace velnor
