#pragma once

// Test support: a least EtherNet/IP scanner on loopback. It speaks from
// 127.0.0.2 (TCP, and UDP 2222 for the I/O data) to an adapter on
// 127.0.0.1, and keeps every message it sent and received for a capture.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Quorvane::testing {

class EipTestScanner {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Message {
        Bytes bytes;
        bool from_scanner = true;
        bool udp = false;
    };
    struct Opened {
        std::uint8_t status = 0xFF;
        std::uint16_t extended = 0;
        std::uint32_t o_t_id = 0;
        std::uint32_t t_o_id = 0;
    };

    static constexpr const char* kScannerAddress = "127.0.0.2";
    static constexpr const char* kAdapterAddress = "127.0.0.1";

    explicit EipTestScanner(std::uint16_t tcpPort = 44818, std::uint16_t udpPort = 2222)
        : udp_port_(udpPort) {
        tcp_ = socket(AF_INET, SOCK_STREAM, 0);
        udp_ = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;  // beside an adapter bound to every address
        setsockopt(udp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in own = Address(kScannerAddress, 0);
        bind(tcp_, reinterpret_cast<sockaddr*>(&own), sizeof(own));
        own.sin_port = htons(udpPort);
        udp_bound_ = bind(udp_, reinterpret_cast<sockaddr*>(&own), sizeof(own)) == 0;
        const sockaddr_in adapter = Address(kAdapterAddress, tcpPort);
        connected_ = connect(tcp_, reinterpret_cast<const sockaddr*>(&adapter), sizeof(adapter)) == 0;
    }
    ~EipTestScanner() {
        close(tcp_);
        close(udp_);
    }
    EipTestScanner(const EipTestScanner&) = delete;
    EipTestScanner& operator=(const EipTestScanner&) = delete;

    bool Ready() const { return connected_ && udp_bound_; }
    int Fd() const { return tcp_; }
    const std::vector<Message>& Messages() const { return messages_; }

    template <class T>
    static void Put(Bytes& out, T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
        }
    }
    template <class T>
    static T Get(const Bytes& in, std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T) && at + i < in.size(); ++i) {
            value |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
        }
        return static_cast<T>(value);
    }

    static Bytes Frame(std::uint16_t command, std::uint32_t session, const Bytes& body) {
        Bytes frame;
        Put<std::uint16_t>(frame, command);
        Put<std::uint16_t>(frame, static_cast<std::uint16_t>(body.size()));
        Put<std::uint32_t>(frame, session);
        Put<std::uint32_t>(frame, 0);
        for (int i = 0; i < 8; ++i) {
            frame.push_back(static_cast<std::uint8_t>(0x10 + i));  // sender context
        }
        Put<std::uint32_t>(frame, 0);
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }

    // Sends raw bytes and reads one encapsulation reply; empty when the
    // adapter closed the session or did not answer in time.
    Bytes Exchange(const Bytes& request) {
        Record(request, true, false);
        if (send(tcp_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            return {};
        }
        Bytes reply = ReadTcp(24);
        if (reply.size() < 24) {
            return {};
        }
        const Bytes body = ReadTcp(Get<std::uint16_t>(reply, 2));
        reply.insert(reply.end(), body.begin(), body.end());
        Record(reply, false, false);
        return reply;
    }
    // True when the adapter closed the connection.
    bool Closed() {
        pollfd ready{tcp_, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) {
            return false;
        }
        std::uint8_t byte = 0;
        return recv(tcp_, &byte, 1, 0) == 0;
    }

    bool Register() {
        const Bytes reply = Exchange(Frame(0x65, 0, {1, 0, 0, 0}));
        if (reply.size() < 28 || Get<std::uint32_t>(reply, 8) != 0) {
            return false;
        }
        session_ = Get<std::uint32_t>(reply, 4);
        return session_ != 0;
    }
    std::uint32_t Session() const { return session_; }

    // A CIP request to the connection manager as unconnected data; the CIP reply.
    Bytes ConnectionManager(std::uint8_t service, const Bytes& data) {
        return Explicit(service, {0x20, 0x06, 0x24, 0x01}, data);
    }
    // Any CIP request (service, path, data) as unconnected data; the CIP reply.
    Bytes Explicit(std::uint8_t service, const Bytes& path, const Bytes& data = {}) {
        Bytes cip{service, static_cast<std::uint8_t>(path.size() / 2)};
        cip.insert(cip.end(), path.begin(), path.end());
        cip.insert(cip.end(), data.begin(), data.end());
        Bytes body;
        Put<std::uint32_t>(body, 0);
        Put<std::uint16_t>(body, 10);
        Put<std::uint16_t>(body, 2);
        Put<std::uint16_t>(body, 0);
        Put<std::uint16_t>(body, 0);
        Put<std::uint16_t>(body, 0xB2);
        Put<std::uint16_t>(body, static_cast<std::uint16_t>(cip.size()));
        body.insert(body.end(), cip.begin(), cip.end());
        const Bytes reply = Exchange(Frame(0x6F, session_, body));
        if (reply.size() < 40) {
            return {};
        }
        return Bytes(reply.begin() + 40, reply.end());
    }

    // Forward Open of (config, consumed, produced) with RPIs in microseconds.
    Opened ForwardOpen(std::uint8_t config, std::uint8_t consumed, std::uint8_t produced,
                       std::uint16_t oToTSize, std::uint16_t tToOSize, std::uint16_t serial,
                       std::uint32_t rpi = 20000, std::uint8_t multiplier = 2) {
        Bytes data{0x0A, 0x0E};
        Put<std::uint32_t>(data, 0);
        Put<std::uint32_t>(data, 0x4000 + serial);
        Put<std::uint16_t>(data, serial);
        Put<std::uint16_t>(data, 0x1234);
        Put<std::uint32_t>(data, 0xCAFE);
        data.push_back(multiplier);
        data.insert(data.end(), 3, 0);
        Put<std::uint32_t>(data, rpi);
        Put<std::uint16_t>(data, static_cast<std::uint16_t>(0x4800 | oToTSize));  // point to point, fixed
        Put<std::uint32_t>(data, rpi);
        Put<std::uint16_t>(data, static_cast<std::uint16_t>(0x4800 | tToOSize));
        data.push_back(0x01);  // class 1, cyclic
        data.push_back(4);
        const Bytes path{0x20, 0x04, 0x24, config, 0x2C, consumed, 0x2C, produced};
        data.insert(data.end(), path.begin(), path.end());
        const Bytes reply = ConnectionManager(0x54, data);
        Opened opened;
        if (reply.size() >= 4) {
            opened.status = reply[2];
            opened.extended = reply[3] > 0 && reply.size() >= 6 ? Get<std::uint16_t>(reply, 4) : 0;
        }
        if (opened.status == 0 && reply.size() >= 12) {
            opened.o_t_id = Get<std::uint32_t>(reply, 4);
            opened.t_o_id = Get<std::uint32_t>(reply, 8);
        }
        return opened;
    }
    std::uint8_t ForwardClose(std::uint16_t serial) {
        Bytes data{0x0A, 0x0E};
        Put<std::uint16_t>(data, serial);
        Put<std::uint16_t>(data, 0x1234);
        Put<std::uint32_t>(data, 0xCAFE);
        data.push_back(3);
        data.push_back(0);
        const Bytes path{0x20, 0x04, 0x24, 151, 0x2C, 150, 0x2C, 100};
        data.insert(data.end(), path.begin(), path.end());
        const Bytes reply = ConnectionManager(0x4E, data);
        return reply.size() >= 4 ? reply[2] : 0xFF;
    }

    // One O->T datagram: run/idle header (run) and the output data.
    void SendIo(std::uint32_t oToTId, const Bytes& output) {
        ++sequence_;
        Bytes packet;
        Put<std::uint16_t>(packet, 2);
        Put<std::uint16_t>(packet, 0x8002);
        Put<std::uint16_t>(packet, 8);
        Put<std::uint32_t>(packet, oToTId);
        Put<std::uint32_t>(packet, sequence_);
        Put<std::uint16_t>(packet, 0xB1);
        Put<std::uint16_t>(packet, static_cast<std::uint16_t>(output.size() + 6));
        Put<std::uint16_t>(packet, static_cast<std::uint16_t>(sequence_));
        Put<std::uint32_t>(packet, 1);
        packet.insert(packet.end(), output.begin(), output.end());
        const sockaddr_in adapter = Address(kAdapterAddress, udp_port_);
        sendto(udp_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&adapter),
               sizeof(adapter));
        Record(packet, true, true);
    }
    // The assembly data of the next T->O datagram of the connection; empty
    // when none came in time.
    Bytes ReceiveIo(std::uint32_t tToOId, std::chrono::milliseconds within = std::chrono::seconds(20),
                    std::chrono::microseconds* arrived = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        if (arrived != nullptr && !stamped_) {
            const int on = 1;
            stamped_ = setsockopt(udp_, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof(on)) == 0;
        }
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{udp_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t datagram[1500];
            const ssize_t got = ReceiveStamped(datagram, sizeof(datagram), arrived);
            if (got < 22) {
                continue;
            }
            const Bytes packet(datagram, datagram + got);
            if (Get<std::uint32_t>(packet, 6) != tToOId) {
                continue;
            }
            Record(packet, false, true);
            return Bytes(packet.begin() + 20, packet.end());
        }
        return {};
    }

private:
    static sockaddr_in Address(const char* host, std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, host, &address.sin_addr);
        return address;
    }
    Bytes ReadTcp(std::size_t size) {
        Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.size() < size && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{tcp_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t data[2048];
            const ssize_t got = recv(tcp_, data, std::min(sizeof(data), size - out.size()), 0);
            if (got <= 0) {
                break;
            }
            out.insert(out.end(), data, data + got);
        }
        return out;
    }
    void Record(const Bytes& bytes, bool fromScanner, bool udp) {
        messages_.push_back({bytes, fromScanner, udp});
    }

    int tcp_ = -1;
    // One datagram; with `arrived`, the kernel's time of its arrival (so a
    // reader that runs late still sees when the adapter sent it).
    ssize_t ReceiveStamped(std::uint8_t* buffer, std::size_t size, std::chrono::microseconds* arrived) {
        iovec part{buffer, size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t got = recvmsg(udp_, &message, 0);
        if (got >= 0 && arrived != nullptr) {
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMP) {
                    timeval stamp{};
                    std::memcpy(&stamp, CMSG_DATA(header), sizeof(stamp));
                    *arrived = std::chrono::seconds(stamp.tv_sec) + std::chrono::microseconds(stamp.tv_usec);
                }
            }
        }
        return got;
    }

    bool stamped_ = false;
    int udp_ = -1;
    bool connected_ = false;
    bool udp_bound_ = false;
    std::uint16_t udp_port_;
    std::uint32_t session_ = 0;
    std::uint32_t sequence_ = 0;
    std::vector<Message> messages_;
};

}  // namespace Quorvane::testing
