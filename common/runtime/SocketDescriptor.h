#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct addrinfo;

// Small pieces the operating-system sockets (UdpListen, UdpBroadcast,
// Socket, ListenSocket) share; not for use outside them. The system's own
// TCP channels use SFML's network module; the two UDP classes stay on the
// system's sockets because they share their port with other listeners on
// the host, which takes SO_REUSEADDR, and SFML's sockets offer no way to set
// it before they bind.
namespace Quorvane::socket_detail {

enum class WaitResult { Ready, TimedOut, Failed };

// Waits on one descriptor for incoming data. Ready also covers a closed or
// failed connection, which the following receive then reports.
WaitResult WaitReadable(int descriptor, int timeoutMilliseconds);

// Closes an open descriptor and marks it -1; returns the close result, or -1
// when it was not open.
int CloseDescriptor(int& descriptor);

bool SetFlagOption(int descriptor, int level, int option);

struct AddressListDeleter {
    void operator()(addrinfo* list) const;
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// Resolves host (none for the passive any-address) and port; empty on failure.
AddressList Resolve(const char* host, std::uint16_t port, int family, int socketType, int flags);

}  // namespace Quorvane::socket_detail
