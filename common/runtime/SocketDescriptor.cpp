/*
 * Wraps the system calls that the sockets share: waiting for input, closing, switching an option
 * on and resolving an address. System failures come back as return values, and a resolved address
 * list frees itself through its deleter.
 */
#include "common/runtime/SocketDescriptor.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Quorvane::socket_detail {

WaitResult WaitReadable(int descriptor, int timeoutMilliseconds) {
    if (descriptor < 0) {
        return WaitResult::Failed;
    }
    pollfd entry{descriptor, POLLIN, 0};
    for (;;) {
        // Only an interrupted poll goes round again, each time with the full time-out; a negative
        // time-out waits without limit.
        const int result = ::poll(&entry, 1, timeoutMilliseconds);
        if (result > 0) {
            return WaitResult::Ready;
        }
        if (result == 0) {
            return WaitResult::TimedOut;
        }
        if (errno != EINTR) {
            return WaitResult::Failed;
        }
    }
}

int CloseDescriptor(int& descriptor) {
    if (descriptor < 0) {
        return -1;
    }
    const int result = ::close(descriptor);
    // Cleared even when close fails, so a second call returns -1 instead of closing a number the
    // system may have reused.
    descriptor = -1;
    return result;
}

bool SetFlagOption(int descriptor, int level, int option) {
    const int on = 1;
    return ::setsockopt(descriptor, level, option, &on, sizeof(on)) == 0;
}

void AddressListDeleter::operator()(addrinfo* list) const {
    if (list != nullptr) {
        ::freeaddrinfo(list);
    }
}

AddressList Resolve(const char* host, std::uint16_t port, int family, int socketType, int flags) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = socketType;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &list) != 0) {
        return AddressList();
    }
    return AddressList(list);
}

}  // namespace Quorvane::socket_detail
