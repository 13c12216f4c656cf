#pragma once

// Test support for the upgrade server: the desktop program's side of the
// file-transfer protocol, written from its wire tables, on a loopback socket.

#include "common/upgrade/UpgradeProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes UpgradePacket(upgrade_core::PacketType type, const Bytes& payload) {
    Bytes packet(upgrade_core::kPacketHeaderBytes + payload.size());
    upgrade_core::WriteU16(packet.data(), static_cast<std::uint16_t>(packet.size()));
    upgrade_core::WriteU16(packet.data() + 2, static_cast<std::uint16_t>(type));
    std::copy(payload.begin(), payload.end(), packet.begin() + upgrade_core::kPacketHeaderBytes);
    return packet;
}

inline Bytes FileSizePacket(std::uint64_t size) {
    Bytes payload(8);
    upgrade_core::WriteU64(payload.data(), size);
    return UpgradePacket(upgrade_core::PacketType::FileSize, payload);
}

// The name in the client's zero-padded 400-byte field.
inline Bytes FileNamePacket(const std::string& name) {
    Bytes payload(upgrade_core::kFileNameFieldBytes, 0);
    std::memcpy(payload.data(), name.data(), std::min(name.size(), payload.size()));
    return UpgradePacket(upgrade_core::PacketType::FileName, payload);
}

inline Bytes FileDataPacket(const std::string& data) {
    return UpgradePacket(upgrade_core::PacketType::FileData, Bytes(data.begin(), data.end()));
}

inline Bytes ClientMsgPacket(upgrade_core::ClientMsgType code, std::uint16_t files = 0,
                             const std::string& version = "2.6.1.0") {
    Bytes record(upgrade_core::kClientMsgRecordBytes, 0);
    upgrade_core::WriteU16(record.data() + upgrade_core::kClientMsgFileCountOffset, files);
    std::memcpy(record.data() + upgrade_core::kClientMsgVersionOffset, version.data(),
                std::min(version.size(), upgrade_core::kClientMsgVersionBytes));
    upgrade_core::WriteU16(record.data() + upgrade_core::kClientMsgCodeOffset,
                           static_cast<std::uint16_t>(code));
    return UpgradePacket(upgrade_core::PacketType::ClientMsg, record);
}

inline void Append(Bytes& stream, const Bytes& more) {
    stream.insert(stream.end(), more.begin(), more.end());
}

struct PackageFile {
    std::string name;
    std::string content;
};

// One file as the client sends it: size, name, then its data in packets of
// at most chunk bytes.
inline Bytes FilePackets(const PackageFile& file, std::size_t chunk = upgrade_core::kMaxPayloadBytes) {
    Bytes stream = FileSizePacket(file.content.size());
    Append(stream, FileNamePacket(file.name));
    for (std::size_t at = 0; at < file.content.size(); at += chunk) {
        Append(stream, FileDataPacket(file.content.substr(at, chunk)));
    }
    return stream;
}

// What the server answered: the 22-byte ServerInfo packet.
struct ServerInfoReply {
    std::uint8_t device_type = 0;
    std::uint8_t sensor_type = 0;
    std::string identifier;
    upgrade_core::ServerMsg message = upgrade_core::ServerMsg::None;
};

class UpgradeTestClient {
public:
    // Connects to the local port, from the given local address.
    explicit UpgradeTestClient(int port, const char* localAddress = "127.0.0.1")
        : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, localAddress, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        connected_ = descriptor_ >= 0 &&
                     ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(descriptor_, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0;
    }
    ~UpgradeTestClient() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    UpgradeTestClient(const UpgradeTestClient&) = delete;
    UpgradeTestClient& operator=(const UpgradeTestClient&) = delete;

    bool Connected() const { return connected_; }

    // Sends the bytes in pieces of the given sizes, cycled; false when the
    // connection is gone.
    bool Send(const Bytes& bytes, const std::vector<std::size_t>& pieces = {}) {
        std::size_t at = 0;
        std::size_t piece = 0;
        while (at < bytes.size()) {
            std::size_t count = bytes.size() - at;
            if (!pieces.empty()) {
                count = std::min(count, std::max<std::size_t>(1, pieces[piece++ % pieces.size()]));
            }
            const ssize_t sent = ::send(descriptor_, bytes.data() + at, count, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            at += static_cast<std::size_t>(sent);
        }
        return true;
    }

    // The next ServerInfo packet; none when the server closed the connection
    // or said nothing within the time.
    std::optional<ServerInfoReply> Read(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::uint8_t packet[upgrade_core::kServerInfoPacketBytes];
        if (!ReadExactly(packet, sizeof packet, timeout) ||
            upgrade_core::ReadU16(packet) != upgrade_core::kServerInfoPacketBytes ||
            upgrade_core::ReadU16(packet + 2) !=
                static_cast<std::uint16_t>(upgrade_core::PacketType::ServerInfo)) {
            return std::nullopt;
        }
        ServerInfoReply reply;
        reply.device_type = packet[4];
        reply.sensor_type = packet[5];
        reply.identifier = std::string(reinterpret_cast<const char*>(packet + 6),
                                       ::strnlen(reinterpret_cast<const char*>(packet + 6), 15));
        reply.message = static_cast<upgrade_core::ServerMsg>(packet[21]);
        return reply;
    }

    // The message of the next reply; None when there is none.
    upgrade_core::ServerMsg ReadMessage() {
        const auto reply = Read();
        return reply ? reply->message : upgrade_core::ServerMsg::None;
    }

    // Whether the server closes the connection (after any replies still
    // underway) within the time.
    bool ClosedByServer(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        std::uint8_t sink[256];
        while (WaitReadable(until)) {
            if (::recv(descriptor_, sink, sizeof sink, 0) <= 0) {
                return true;
            }
        }
        return false;
    }

private:
    bool ReadExactly(std::uint8_t* bytes, std::size_t count, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        std::size_t at = 0;
        while (at < count) {
            if (!WaitReadable(until)) {
                return false;
            }
            const ssize_t n = ::recv(descriptor_, bytes + at, count - at, 0);
            if (n <= 0) {
                return false;
            }
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Whether the socket has something to read (or was closed) before the time.
    bool WaitReadable(std::chrono::steady_clock::time_point until) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd wait{descriptor_, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) > 0) {
                return true;
            }
        }
    }

    int descriptor_;
    bool connected_ = false;
};

}  // namespace Quorvane::testing
