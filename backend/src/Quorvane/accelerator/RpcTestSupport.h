#pragma once

// A raw TCP peer for the link's socket tests: sends any bytes and reads
// replies with a time-out.

#include "Quorvane/accelerator/RpcArgs.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcWireFormat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Quorvane::testing {

// A server on loopback at a port the system picks.
inline rpc::RpcServerOptions LoopbackServerOptions(std::size_t ioThreads = 2) {
    rpc::RpcServerOptions options;
    options.bind_address = "127.0.0.1";
    options.port = 0;
    options.io_threads = ioThreads;
    return options;
}

class RawRpcPeer {
public:
    explicit RawRpcPeer(std::uint16_t port, const char* address = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &target.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
    }
    ~RawRpcPeer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RawRpcPeer(const RawRpcPeer&) = delete;
    RawRpcPeer& operator=(const RawRpcPeer&) = delete;

    bool Connected() const { return connected_; }

    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Exactly n bytes, or none when the time runs out or the peer closes.
    std::optional<std::string> Read(std::size_t n,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, std::min(sizeof(buffer), n - bytes.size()), 0);
            if (got <= 0) {
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    // One reply frame's body, with the request id it answers.
    std::optional<std::string> ReadReply(std::uint64_t* requestId = nullptr,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto header = Read(rpc::kHeaderSize, timeout);
        if (!header) {
            return std::nullopt;
        }
        const rpc::FrameHeader decoded =
            rpc::DecodeHeader(reinterpret_cast<const unsigned char*>(header->data()));
        if (requestId != nullptr) {
            *requestId = decoded.request_id;
        }
        return Read(decoded.body_length, timeout);
    }

    // True once the peer has closed (a read sees the end), within the time-out.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char byte;
                const ssize_t got = ::recv(fd_, &byte, 1, 0);
                if (got <= 0) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The first element of a reply and its text or value, for assertions.
inline std::string ReplyText(const std::string& body) {
    rpc::DecodedReply reply = rpc::DecodeReply(body);
    std::string text = std::to_string(reply.code);
    if (reply.value) {
        std::ostringstream value;
        value << *reply.value;
        text += " " + value.str();
    }
    return text;
}

}  // namespace Quorvane::testing
