#pragma once

#include "Quorvane/accelerator/RpcArgs.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quorvane::rpc {

// A call that failed: no reply in time, the server's failure text, a reply
// that does not decode, or the connection's own error.
class RpcCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The link's one failure line: "{} [{}]" with the failure's text and the
// procedure, or the fixed line for a failure without text.
void LogCallFailure(const std::exception* error, const char* procedure);

struct RpcClientOptions {
    // Further attempts after a failed connection, each after the interval.
    std::int64_t reconnect_attempts = 2147483647;
    std::chrono::milliseconds reconnect_interval{1000};
    // A keep-alive frame this often while connected; 0 sends none.
    std::chrono::milliseconds keep_alive_period{5000};
    // Local address to connect from; empty lets the system choose.
    std::string local_address;
};

// The accelerator's one connection to its sensor head. Any thread may call;
// each caller waits only for its own reply.
class RpcClient {
public:
    explicit RpcClient(RpcClientOptions options = {});
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // Starts connecting to a numeric address and waits at most the time-out;
    // true when connected. Reconnection goes on by itself afterwards.
    // Throws RpcCallError for an address that is not a numeric IP address.
    bool Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    bool IsConnected() const;
    // Ends the connection and every reconnection; calls fail from then on.
    void Close();

    // One call; throws RpcCallError.
    template <class Result, class... Args>
    Result Call(const std::string& name, std::chrono::milliseconds timeout, const Args&... args) {
        const std::string body = CallRaw(name, PackArgs(args...), timeout);
        DecodedReply reply = DecodeReplyOrThrow(body);
        if (!reply.value) {
            throw RpcCallError(kArgsMismatch);
        }
        Result result{};
        try {
            ArgConverter<Result>::Convert(*reply.value, result);
        } catch (const ArgsMismatch&) {
            throw RpcCallError(kArgsMismatch);
        }
        return result;
    }
    // A call whose result is not read: only the code counts.
    template <class... Args>
    void CallVoid(const std::string& name, std::chrono::milliseconds timeout, const Args&... args) {
        DecodeReplyOrThrow(CallRaw(name, PackArgs(args...), timeout));
    }

    // Sends a packed argument array and returns the reply body.
    std::string CallRaw(const std::string& name, const std::string& argsBody,
                        std::chrono::milliseconds timeout);

private:
    // The reply's code checked: the server's text thrown on failure.
    static DecodedReply DecodeReplyOrThrow(const std::string& body);

    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace Quorvane::rpc
