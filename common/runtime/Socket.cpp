/*
 * Stream sockets with a connect that is spread over several calls, a read buffer and a listener
 * that hands out connected sockets. Connect() parks an unfinished attempt in the pending members
 * until a later call settles it. RecvBuffered() and Read() share receive_buffer_, where buffered_
 * counts the unread bytes from read_position_ on; Recv() and ReadRaw() go straight to the
 * descriptor and do not see those bytes. Waiting for input and closing go through socket_detail.
 */
#include "common/runtime/Socket.h"

#include "common/runtime/SocketDescriptor.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Quorvane {
namespace {

constexpr int kAcceptWaitMilliseconds = 10;

bool SetBlocking(int descriptor, bool blocking) {
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    return ::fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool Readable(int descriptor, int timeoutMilliseconds) {
    return socket_detail::WaitReadable(descriptor, timeoutMilliseconds) == socket_detail::WaitResult::Ready;
}

// A receive that failed for a reason that will not pass by retrying.
bool FailedForGood(std::int64_t received) {
    // Looks at errno, so it must be called right after the receive, before anything else can
    // change it.
    return received < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK;
}

}  // namespace

void Socket::AddressListDeleter::operator()(addrinfo* list) const {
    if (list != nullptr) {
        ::freeaddrinfo(list);
    }
}

Socket::Socket() : receive_buffer_(new char[kReceiveBufferSize]) {}

Socket::Socket(int descriptor) : Socket() {
    descriptor_ = descriptor;
}

Socket::~Socket() {
    Close();
    DropPending();
}

void Socket::DropPending() {
    // pending_address_ points into this list, so both are dropped together.
    pending_list_.reset();
    pending_address_ = nullptr;
    socket_detail::CloseDescriptor(pending_descriptor_);
}

// False means either failed or still under way, and the caller repeats the call until it gets
// true. While an attempt is pending, host and port are not looked at.
bool Socket::Connect(const std::string& host, std::uint16_t port) {
    if (pending_descriptor_ >= 0) {
        // A second connect() on the same descriptor asks how the attempt went: 0 or EISCONN means
        // connected, EALREADY or EINPROGRESS still under way. With any other error the attempt is
        // dropped, and the next call resolves the host afresh.
        if (::connect(pending_descriptor_, pending_address_->ai_addr, pending_address_->ai_addrlen) != 0) {
            if (errno == EALREADY || errno == EINPROGRESS) {
                return false;
            }
            if (errno != EISCONN) {
                DropPending();
                return false;
            }
        }
        SetBlocking(pending_descriptor_, true);
        descriptor_ = pending_descriptor_;
        // The descriptor now belongs to descriptor_; without this, DropPending() would close the
        // new connection.
        pending_descriptor_ = -1;
        DropPending();
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* resolved = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &resolved) != 0) {
        return false;
    }
    std::unique_ptr<addrinfo, AddressListDeleter> list(resolved);
    for (const addrinfo* address = list.get(); address != nullptr; address = address->ai_next) {
        int candidate =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            continue;
        }
        // Keeps connect() from blocking; the descriptor goes back to blocking once it is
        // connected.
        SetBlocking(candidate, false);
        if (::connect(candidate, address->ai_addr, address->ai_addrlen) == 0) {
            SetBlocking(candidate, true);
            descriptor_ = candidate;
            return true;
        }
        if (errno == EINPROGRESS) {
            pending_descriptor_ = candidate;
            pending_address_ = address;
            // Moving the pointer leaves the list's nodes in place, so pending_address_ stays valid
            // for the next call.
            pending_list_ = std::move(list);
            return false;
        }
        socket_detail::CloseDescriptor(candidate);
    }
    return false;
}

int Socket::Close() {
    return socket_detail::CloseDescriptor(descriptor_);
}

std::int64_t Socket::Send(const void* data, std::size_t length) {
    if (length == 0) {
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    // send() may take only part of the data, so the rest is offered again. An error gives -1 even
    // when earlier parts have gone out.
    while (sent < length) {
        // With MSG_NOSIGNAL a connection closed by the peer gives an error here and not a SIGPIPE
        // that would end the process.
        const ssize_t result = ::send(descriptor_, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (result < 0) {
            return -1;
        }
        sent += static_cast<std::size_t>(result);
    }
    return static_cast<std::int64_t>(sent);
}

int Socket::GetSendBufSize() const {
    int size = 0;
    socklen_t length = sizeof(size);
    ::getsockopt(descriptor_, SOL_SOCKET, SO_SNDBUF, &size, &length);
    return size;
}

// Takes at most what is there: with 10 bytes buffered and a length of 4, it copies 4, moves
// read_position_ on by 4 and leaves 6.
std::size_t Socket::TakeBuffered(void* buffer, std::size_t length) {
    const std::size_t count = std::min(length, static_cast<std::size_t>(buffered_));
    std::memcpy(buffer, receive_buffer_.get() + read_position_, count);
    read_position_ += count;
    buffered_ -= static_cast<std::int64_t>(count);
    return count;
}

// Returns what one step yields, which may be less than asked for. Buffered bytes come first and
// without waiting; 0 means the peer has closed, and -1 stands for a timeout as well as an error.
std::int64_t Socket::RecvBuffered(void* buffer, std::size_t length, int timeoutMilliseconds) {
    if (buffered_ > 0) {
        return static_cast<std::int64_t>(TakeBuffered(buffer, length));
    }
    // A large request skips the buffer. This keeps the byte order only because the buffer is known
    // to be empty here.
    if (length >= kReceiveBufferSize) {
        if (!Readable(descriptor_, timeoutMilliseconds)) {
            return -1;
        }
        return ::recv(descriptor_, buffer, length, 0);
    }
    buffered_ = 0;
    if (!Readable(descriptor_, timeoutMilliseconds)) {
        return -1;
    }
    const ssize_t received = ::recv(descriptor_, receive_buffer_.get(), kReceiveBufferSize, 0);
    if (received <= 0) {
        return received;
    }
    read_position_ = 0;
    buffered_ = received;
    return static_cast<std::int64_t>(TakeBuffered(buffer, length));
}

std::int64_t Socket::Recv(void* buffer, std::size_t size, int timeoutMilliseconds) {
    if (!Readable(descriptor_, timeoutMilliseconds)) {
        return -1;
    }
    return ::recv(descriptor_, buffer, size, 0);
}

Socket::Step Socket::ReadStep(char*& position, std::size_t& remaining, int timeoutMilliseconds) {
    if (buffered_ <= 0) {
        const auto wait = socket_detail::WaitReadable(descriptor_, timeoutMilliseconds);
        if (wait == socket_detail::WaitResult::Failed) {
            return Step::Broken;
        }
        // Running out of time counts as progress with nothing taken, so Read() goes round again.
        // The timeout limits one wait, not the whole read.
        if (wait == socket_detail::WaitResult::TimedOut) {
            return Step::Progress;
        }
        // A large remainder is received directly into the caller's memory. A small one fills the
        // internal buffer, which may take in more than was asked for and keeps the surplus for the
        // next call.
        char* target = remaining >= kReceiveBufferSize ? position : receive_buffer_.get();
        const std::size_t size = remaining >= kReceiveBufferSize ? remaining : kReceiveBufferSize;
        const ssize_t received = ::recv(descriptor_, target, size, 0);
        if (received == 0) {
            return Step::Closed;
        }
        if (received < 0) {
            return FailedForGood(received) ? Step::Broken : Step::Progress;
        }
        if (target == position) {
            position += received;
            remaining -= static_cast<std::size_t>(received);
            return Step::Progress;
        }
        read_position_ = 0;
        buffered_ = received;
    }
    // With 10 bytes wanted and 4 buffered, this takes 4 and leaves 6 for the next step.
    const std::size_t taken = TakeBuffered(position, remaining);
    position += taken;
    remaining -= taken;
    return Step::Progress;
}

bool Socket::ReadImpl(char*& position, std::size_t& remaining, int timeoutMilliseconds) {
    return ReadStep(position, remaining, timeoutMilliseconds) == Step::Progress;
}

// Ends when the buffer is full, the peer closes or the descriptor fails. On false, the bytes read
// so far are already taken from the stream.
bool Socket::Read(void* buffer, std::size_t length, int timeoutMilliseconds) {
    char* position = static_cast<char*>(buffer);
    while (length > 0) {
        if (!ReadImpl(position, length, timeoutMilliseconds)) {
            return false;
        }
    }
    return true;
}

// Unlike in Read(), a wait that times out ends the call with false.
bool Socket::ReadRaw(void* buffer, std::size_t size, int timeoutMilliseconds) {
    char* position = static_cast<char*>(buffer);
    while (size > 0) {
        if (!Readable(descriptor_, timeoutMilliseconds)) {
            return false;
        }
        const ssize_t received = ::recv(descriptor_, position, size, 0);
        if (received <= 0) {
            return false;
        }
        position += received;
        size -= static_cast<std::size_t>(received);
    }
    return true;
}

bool Socket::HasData() const {
    return buffered_ > 0 || Readable(descriptor_, 0);
}

ListenSocket::~ListenSocket() {
    Close();
}

bool ListenSocket::Listen(std::uint16_t port, int backlog) {
    Close();
    // Without a host, AI_PASSIVE gives the wildcard address, so connections are taken on every
    // interface. IPv4 is tried only when no IPv6 socket can be created.
    socket_detail::AddressList list =
        socket_detail::Resolve(nullptr, port, AF_INET6, SOCK_STREAM, AI_PASSIVE);
    if (!list) {
        return false;
    }
    descriptor_ = ::socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC, list->ai_protocol);
    if (descriptor_ < 0) {
        list = socket_detail::Resolve(nullptr, port, AF_INET, SOCK_STREAM, AI_PASSIVE);
        if (!list) {
            descriptor_ = -1;
            return false;
        }
        descriptor_ = ::socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC, list->ai_protocol);
        if (descriptor_ < 0) {
            descriptor_ = -1;
            return false;
        }
    }
    // Has to come before bind() to count. It lets a restarted program take the port again while
    // old connections are still in TIME_WAIT.
    socket_detail::SetFlagOption(descriptor_, SOL_SOCKET, SO_REUSEADDR);
    if (::bind(descriptor_, list->ai_addr, list->ai_addrlen) != 0 || ::listen(descriptor_, backlog) != 0) {
        Close();
        return false;
    }
    return true;
}

// Waits at most 10 ms, so a loop around it can look at other things in between. nullptr means that
// nobody connected or that accepting failed; otherwise the returned Socket owns the descriptor.
std::unique_ptr<Socket> ListenSocket::Accept() {
    if (!Readable(descriptor_, kAcceptWaitMilliseconds)) {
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
