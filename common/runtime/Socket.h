#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct addrinfo;

namespace Quorvane {

// Buffered TCP client socket. Every wait is a poll on the one descriptor
// with a time-out in milliseconds; sends never raise SIGPIPE.
class Socket {
public:
    static constexpr std::size_t kReceiveBufferSize = 131072;

    Socket();
    // Adopts a connected descriptor.
    explicit Socket(int descriptor);
    ~Socket();

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // True when connected. False while an attempt is still in progress: call
    // again to finish it. False also when every address failed.
    bool Connect(const std::string& host, std::uint16_t port);
    int Close();

    // Sends until every byte is out: the bytes sent, or -1 as soon as one
    // send fails.
    std::int64_t Send(const void* data, std::size_t length);
    int GetSendBufSize() const;

    // Bytes delivered (buffered ones first), 0 when the peer closed, -1 on
    // time-out or error.
    std::int64_t RecvBuffered(void* buffer, std::size_t length, int timeoutMilliseconds);
    // One unbuffered receive after the wait; -1 on time-out.
    std::int64_t Recv(void* buffer, std::size_t size, int timeoutMilliseconds);
    // True when all bytes arrived; false when the peer closed (or the
    // connection failed for good). Time-outs and failed receives are retried.
    bool Read(void* buffer, std::size_t length, int timeoutMilliseconds);
    // One step of Read: advances position and reduces remaining by what one
    // buffer refill or one direct receive gives.
    bool ReadImpl(char*& position, std::size_t& remaining, int timeoutMilliseconds);
    // Unbuffered: true when all bytes arrived; false on a time-out, an error
    // or a closed peer.
    bool ReadRaw(void* buffer, std::size_t size, int timeoutMilliseconds);

    bool HasData() const;
    bool IsValid() const { return descriptor_ >= 0; }

private:
    enum class Step { Progress, Closed, Broken };

    Step ReadStep(char*& position, std::size_t& remaining, int timeoutMilliseconds);
    std::size_t TakeBuffered(void* buffer, std::size_t length);
    void DropPending();

    struct AddressListDeleter {
        void operator()(addrinfo* list) const;
    };

    std::unique_ptr<char[]> receive_buffer_;
    std::size_t read_position_ = 0;
    int descriptor_ = -1;
    std::int64_t buffered_ = 0;  // 0 or below: empty
    std::unique_ptr<addrinfo, AddressListDeleter> pending_list_;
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

    // Listens on the any-address of the port (IPv6, else IPv4).
    bool Listen(std::uint16_t port, int backlog);
    // Waits up to 10 ms for a connection: the accepted socket, or none.
    std::unique_ptr<Socket> Accept();
    int Close();

private:
    int descriptor_ = -1;
};

}  // namespace Quorvane
