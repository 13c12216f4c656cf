#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace Quorvane::utility {

// What the bytes of a length-prefixed stream's next size field allow.
enum class PacketSize { Fits, Oversized, Incomplete };

// Judges the unsigned 32-bit big-endian size at the head of a stream from the
// seen bytes of it there are.
inline PacketSize JudgePacketSize(const unsigned char* bytes, std::size_t seen, std::size_t maxPacketSize) {
    if (seen < 4) {
        return PacketSize::Incomplete;
    }
    const std::uint32_t size = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    return size > maxPacketSize ? PacketSize::Oversized : PacketSize::Fits;
}

// Receives length-prefixed packets through SFML's packet receive on a
// non-blocking socket. SFML accepts any 32-bit size and reads on until it
// has that many bytes, so the size is looked at in the socket first, without
// taking it, and SFML only reads a packet whose size passed.
template <class Socket, class Packet>
class BoundedPacketReceiver {
public:
    enum class Result {
        Received,   // a whole packet arrived
        Waiting,    // nothing more has arrived yet
        SizeWaits,  // part of a size field waits: poll again later, the socket stays readable
        Oversized,  // the peer announced more than the bound: drop it
        Closed,     // the peer closed, or the connection failed
    };

    explicit BoundedPacketReceiver(std::size_t maxPacketSize) : max_packet_size_(maxPacketSize) {}

    // handle is the socket's own descriptor.
    Result Receive(Socket& socket, int handle, Packet& packet) {
        if (!size_passed_) {
            // A peek may stop short while the kernel still files arrived
            // bytes; once the peer's close is seen, all it sent is filed, so
            // a second look decides.
            Result result = PeekSize(handle);
            if (result == Result::SizeWaits && PeerClosed(handle)) {
                result = PeekSize(handle);
                if (result == Result::SizeWaits) {
                    return Result::Closed;  // the peer closed behind a part of a size
                }
            }
            if (result != Result::Received) {
                return result;
            }
            size_passed_ = true;
        }
        const auto status = socket.receive(packet);
        if (status == Socket::Done) {
            size_passed_ = false;
            return Result::Received;
        }
        return status == Socket::NotReady || status == Socket::Partial ? Result::Waiting : Result::Closed;
    }

    void Reset() { size_passed_ = false; }

private:
    // Received when a whole size passed the bound.
    Result PeekSize(int handle) const {
        unsigned char bytes[4];
        const ssize_t seen = ::recv(handle, bytes, sizeof(bytes), MSG_PEEK);
        if (seen == 0) {
            return Result::Closed;
        }
        if (seen < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Result::Waiting
                                                                             : Result::Closed;
        }
        switch (JudgePacketSize(bytes, static_cast<std::size_t>(seen), max_packet_size_)) {
            case PacketSize::Oversized:
                return Result::Oversized;
            case PacketSize::Incomplete:
                return Result::SizeWaits;
            case PacketSize::Fits:
                break;
        }
        return Result::Received;
    }

    static bool PeerClosed(int handle) {
        tcp_info info{};
        socklen_t length = sizeof(info);
        if (::getsockopt(handle, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
            return true;
        }
        return info.tcpi_state != TCP_ESTABLISHED;
    }

    std::size_t max_packet_size_;
    // SFML reads the current packet: its size was looked at and passed.
    bool size_passed_ = false;
};

}  // namespace Quorvane::utility
