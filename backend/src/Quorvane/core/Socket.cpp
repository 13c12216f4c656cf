#include "Quorvane/core/Socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Quorvane {

using socket_detail::WaitReadable;
using socket_detail::WaitResult;

namespace {

constexpr int kAcceptWaitMilliseconds = 10;

}  // namespace

Socket::Socket() : receive_buffer_(std::make_unique<char[]>(kReceiveBufferSize)) {}

Socket::Socket(int descriptor) : Socket() {
    descriptor_ = descriptor;
}

Socket::~Socket() {
    Close();
    ForgetPendingAttempt();
}

void Socket::ForgetPendingAttempt() {
    socket_detail::CloseDescriptor(pending_descriptor_);
    pending_list_.reset();
    pending_address_ = nullptr;
}

void Socket::AdoptConnected(int descriptor) {
    Close();
    socket_detail::SetBlocking(descriptor, true);
    descriptor_ = descriptor;
}

bool Socket::Connect(const std::string& host, std::uint16_t port) {
    if (pending_address_ != nullptr) {
        return FinishPendingAttempt();
    }
    socket_detail::AddressList list = socket_detail::Resolve(host.c_str(), port, AF_UNSPEC, SOCK_STREAM, 0);
    for (const addrinfo* address = list.get(); address != nullptr; address = address->ai_next) {
        int candidate =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            continue;
        }
        if (!socket_detail::SetBlocking(candidate, false)) {
            socket_detail::CloseDescriptor(candidate);
            continue;
        }
        if (::connect(candidate, address->ai_addr, address->ai_addrlen) == 0) {
            AdoptConnected(candidate);
            return true;
        }
        if (errno == EINPROGRESS) {
            pending_descriptor_ = candidate;
            pending_address_ = address;
            pending_list_ = std::move(list);
            return false;
        }
        socket_detail::CloseDescriptor(candidate);
    }
    return false;
}

bool Socket::FinishPendingAttempt() {
    if (::connect(pending_descriptor_, pending_address_->ai_addr, pending_address_->ai_addrlen) != 0) {
        if (errno == EALREADY || errno == EINPROGRESS) {
            return false;
        }
        if (errno != EISCONN) {
            ForgetPendingAttempt();
            return false;
        }
    }
    AdoptConnected(pending_descriptor_);
    pending_descriptor_ = -1;
    ForgetPendingAttempt();
    return true;
}

int Socket::Close() {
    read_position_ = 0;
    buffered_count_ = 0;
    return socket_detail::CloseDescriptor(descriptor_);
}

std::int64_t Socket::Send(const void* data, std::size_t length) {
    if (length == 0) {
        return 0;
    }
    if (data == nullptr || !IsValid()) {
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t result = ::send(descriptor_, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        sent += static_cast<std::size_t>(result);
    }
    return static_cast<std::int64_t>(sent);
}

int Socket::GetSendBufSize() const {
    int size = 0;
    socklen_t length = sizeof(size);
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) {
        return -1;
    }
    return size;
}

std::size_t Socket::TakeBuffered(char* destination, std::size_t length) {
    const std::size_t count = std::min(length, buffered_count_);
    std::memcpy(destination, receive_buffer_.get() + read_position_, count);
    read_position_ += count;
    buffered_count_ -= count;
    if (buffered_count_ == 0) {
        read_position_ = 0;
    }
    return count;
}

std::int64_t Socket::RecvBuffered(void* buffer, std::size_t length, int timeoutMilliseconds) {
    if (buffer == nullptr && length != 0) {
        return -1;
    }
    char* destination = static_cast<char*>(buffer);
    if (buffered_count_ > 0 || length == 0) {
        return static_cast<std::int64_t>(TakeBuffered(destination, length));
    }
    if (WaitReadable(descriptor_, timeoutMilliseconds) != WaitResult::Ready) {
        return -1;
    }
    if (length >= kReceiveBufferSize) {
        return ::recv(descriptor_, destination, length, 0);
    }
    const ssize_t received = ::recv(descriptor_, receive_buffer_.get(), kReceiveBufferSize, 0);
    if (received <= 0) {
        return received;
    }
    read_position_ = 0;
    buffered_count_ = static_cast<std::size_t>(received);
    return static_cast<std::int64_t>(TakeBuffered(destination, length));
}

std::int64_t Socket::Recv(void* buffer, std::size_t size, int timeoutMilliseconds) {
    if (buffer == nullptr && size != 0) {
        return -1;
    }
    if (WaitReadable(descriptor_, timeoutMilliseconds) != WaitResult::Ready) {
        return -1;
    }
    return ::recv(descriptor_, buffer, size, 0);
}

bool Socket::Read(void* buffer, std::size_t length, int timeoutMilliseconds) {
    if (buffer == nullptr && length != 0) {
        return false;
    }
    char* position = static_cast<char*>(buffer);
    std::size_t remaining = length;
    while (remaining > 0) {
        if (!ReadImpl(position, remaining, timeoutMilliseconds)) {
            return false;
        }
    }
    return true;
}

bool Socket::ReadImpl(char*& position, std::size_t& remaining, int timeoutMilliseconds) {
    if (remaining == 0) {
        return true;
    }
    if (buffered_count_ > 0) {
        const std::size_t taken = TakeBuffered(position, remaining);
        position += taken;
        remaining -= taken;
        return true;
    }
    // A silent peer must not hold the reader forever.
    if (WaitReadable(descriptor_, timeoutMilliseconds) != WaitResult::Ready) {
        return false;
    }
    const bool direct = remaining >= kReceiveBufferSize;
    const ssize_t received = direct ? ::recv(descriptor_, position, remaining, 0)
                                    : ::recv(descriptor_, receive_buffer_.get(), kReceiveBufferSize, 0);
    if (received == 0) {
        return false;
    }
    if (received < 0) {
        // A reset or otherwise failed connection never recovers; only an
        // interrupted or spurious receive is worth another try.
        return socket_detail::IsTransientError(errno);
    }
    if (direct) {
        position += received;
        remaining -= static_cast<std::size_t>(received);
        return true;
    }
    read_position_ = 0;
    buffered_count_ = static_cast<std::size_t>(received);
    const std::size_t taken = TakeBuffered(position, remaining);
    position += taken;
    remaining -= taken;
    return true;
}

bool Socket::ReadRaw(void* buffer, std::size_t size, int timeoutMilliseconds) {
    if (buffer == nullptr && size != 0) {
        return false;
    }
    char* position = static_cast<char*>(buffer);
    std::size_t remaining = size;
    while (remaining > 0) {
        if (WaitReadable(descriptor_, timeoutMilliseconds) != WaitResult::Ready) {
            return false;
        }
        const ssize_t received = ::recv(descriptor_, position, remaining, 0);
        if (received == 0) {
            return false;
        }
        if (received < 0) {
            if (socket_detail::IsTransientError(errno)) {
                continue;
            }
            return false;
        }
        position += received;
        remaining -= static_cast<std::size_t>(received);
    }
    return true;
}

bool Socket::HasData() {
    return buffered_count_ > 0 || WaitReadable(descriptor_, 0) == WaitResult::Ready;
}

ListenSocket::~ListenSocket() {
    Close();
}

bool ListenSocket::Listen(std::uint16_t port, int backlog) {
    Close();
    socket_detail::AddressList list =
        socket_detail::Resolve(nullptr, port, AF_INET6, SOCK_STREAM, AI_PASSIVE);
    if (!list) {
        return false;
    }
    descriptor_ = ::socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC, list->ai_protocol);
    if (descriptor_ < 0) {
        // No IPv6 on this machine.
        list = socket_detail::Resolve(nullptr, port, AF_INET, SOCK_STREAM, AI_PASSIVE);
        if (!list) {
            return false;
        }
        descriptor_ = ::socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC, list->ai_protocol);
        if (descriptor_ < 0) {
            descriptor_ = -1;
            return false;
        }
    }
    socket_detail::SetFlagOption(descriptor_, SOL_SOCKET, SO_REUSEADDR);
    if (::bind(descriptor_, list->ai_addr, list->ai_addrlen) != 0 || ::listen(descriptor_, backlog) != 0) {
        Close();
        return false;
    }
    return true;
}

std::unique_ptr<Socket> ListenSocket::Accept() {
    if (WaitReadable(descriptor_, kAcceptWaitMilliseconds) != WaitResult::Ready) {
        return nullptr;
    }
    const int accepted = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) {
        return nullptr;
    }
    return std::make_unique<Socket>(accepted);
}

int ListenSocket::Close() {
    return socket_detail::CloseDescriptor(descriptor_);
}

}  // namespace Quorvane
