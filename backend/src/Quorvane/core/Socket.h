#pragma once

#include "Quorvane/core/SocketDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct addrinfo;

namespace Quorvane {

// The backend's own thin socket wrappers over the operating system. The SDK
// channels use SFML's network module instead (sdk_server/TcpSocket.h); these
// stay for what SFML cannot do: the discovery and announcement sockets
// (UdpListen, UdpBroadcast) share their port with other listeners on the
// host, which takes SO_REUSEADDR, and SFML's sockets offer no way to set it
// before they bind. Socket and ListenSocket complete the set for programs
// that connect to the backend.

// Buffered TCP client socket. One object is used by one thread at a time.
// Time-outs are in milliseconds; sends never raise a broken-pipe signal.
class Socket {
public:
    static constexpr std::size_t kReceiveBufferSize = 131072;

    Socket();
    // Adopts a connected descriptor.
    explicit Socket(int descriptor);
    ~Socket();

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Non-blocking connect: call again while it returns false to finish an
    // attempt in progress. A new connection replaces an open one.
    bool Connect(const std::string& host, std::uint16_t port);
    int Close();

    // Sends every byte; -1 as soon as one send fails.
    std::int64_t Send(const void* data, std::size_t length);
    int GetSendBufSize() const;

    // Hands out buffered bytes first, else waits and receives once: bytes
    // delivered, 0 when the peer closed, -1 on time-out or error.
    std::int64_t RecvBuffered(void* buffer, std::size_t length, int timeoutMilliseconds);
    // One unbuffered receive after a wait; -1 on time-out.
    std::int64_t Recv(void* buffer, std::size_t size, int timeoutMilliseconds);

    // True when all bytes arrived; false when the peer closed, the
    // connection failed for good, or a wait ended without data.
    bool Read(void* buffer, std::size_t length, int timeoutMilliseconds);
    // One step of Read: advances position and reduces remaining by what one
    // buffer refill or one direct receive gives.
    bool ReadImpl(char*& position, std::size_t& remaining, int timeoutMilliseconds);
    // Unbuffered Read.
    bool ReadRaw(void* buffer, std::size_t size, int timeoutMilliseconds);

    bool HasData();
    bool IsValid() const { return descriptor_ >= 0; }

private:
    bool FinishPendingAttempt();
    void ForgetPendingAttempt();
    void AdoptConnected(int descriptor);
    std::size_t TakeBuffered(char* destination, std::size_t length);

    std::unique_ptr<char[]> receive_buffer_;
    std::size_t read_position_ = 0;
    int descriptor_ = -1;
    std::size_t buffered_count_ = 0;
    socket_detail::AddressList pending_list_;
    const addrinfo* pending_address_ = nullptr;
    int pending_descriptor_ = -1;
};

// TCP listener.
class ListenSocket {
public:
    ListenSocket() = default;
    ~ListenSocket();

    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;

    // Listens on every local address of the port.
    bool Listen(std::uint16_t port, int backlog);
    // Waits up to 10 ms; none when no connection came or accepting failed.
    std::unique_ptr<Socket> Accept();
    int Close();

private:
    int descriptor_ = -1;
};

}  // namespace Quorvane
