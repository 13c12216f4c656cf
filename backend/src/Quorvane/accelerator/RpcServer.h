#pragma once

#include "Quorvane/accelerator/RpcArgs.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>

namespace Quorvane::rpc {

// The calling end of one server connection, as a handler sees it.
class RpcConnection {
public:
    virtual ~RpcConnection() = default;
    virtual std::string PeerAddress() const = 0;
    // The request id of the call being handled on this connection; an
    // asynchronous handler reads it before it returns.
    virtual std::uint64_t CurrentRequestId() const = 0;
    // Queues a reply body; calls of one connection are answered in order.
    virtual void SendReply(std::uint64_t requestId, std::string body) = 0;

    template <class T>
    void Reply(std::uint64_t requestId, const T& value) {
        SendReply(requestId, PackSuccess(value));
    }
};
using ConnectionRef = std::weak_ptr<RpcConnection>;

// Synchronous handlers are answered when they return; asynchronous ones
// answer through their connection, or leave the call unanswered.
enum class ExecMode { Sync, Async };

struct RpcServerOptions {
    std::uint16_t port = 18990;
    std::string bind_address = "0.0.0.0";
    std::size_t io_threads = std::max(1u, std::thread::hardware_concurrency());
    std::chrono::milliseconds idle_timeout{15000};
    std::chrono::milliseconds cleanup_period{10000};
    // More connections than this are closed as soon as they are accepted.
    std::size_t max_connections = 16;
};

// The head's remote-call server: frames in, handler calls, replies out.
// It listens from construction; frames are read once AsyncRun started it.
class RpcServer {
public:
    // The packed reply body, or none when the handler answers by itself.
    using Invoker =
        std::function<std::optional<std::string>(const ConnectionRef&, const msgpack::object& args)>;
    using NetworkErrorCallback = std::function<void(const std::string& peer, const std::string& reason)>;
    // Whether a peer address may hold a connection at all.
    using PeerFilter = std::function<bool(const std::string& address)>;
    // Whether a connected peer may call the named procedure.
    using CallFilter = std::function<bool(const std::string& address, const std::string& name)>;

    // Binds and listens; throws std::system_error when the port is taken.
    explicit RpcServer(const RpcServerOptions& options);
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    // Set before AsyncRun; registration is not synchronised with routing.
    void SetNetworkErrorCallback(NetworkErrorCallback callback);
    void SetPeerFilter(PeerFilter filter);
    void SetCallFilter(CallFilter filter);
    void RegisterInvoker(const std::string& name, Invoker invoker);

    // A member function whose first parameter is the calling connection.
    template <class Object, class Result, class... Params>
    void Register(const std::string& name, Object* object,
                  Result (Object::*function)(ConnectionRef, Params...), ExecMode mode = ExecMode::Sync) {
        RegisterInvoker(name,
                        [object, function, mode](const ConnectionRef& connection,
                                                 const msgpack::object& args) -> std::optional<std::string> {
                            auto values = DecodeArgs<std::decay_t<Params>...>(args);
                            auto call = [&](auto&... value) {
                                return (object->*function)(connection, value...);
                            };
                            if constexpr (std::is_void_v<Result>) {
                                std::apply(call, values);
                                if (mode == ExecMode::Async) {
                                    return std::nullopt;
                                }
                                return PackSuccess();
                            } else {
                                Result result = std::apply(call, values);
                                if (mode == ExecMode::Async) {
                                    return std::nullopt;
                                }
                                return PackSuccess(result);
                            }
                        });
    }

    // One call body routed as the I/O threads route it: the packed reply, or
    // none when an asynchronous handler answers by itself.
    std::optional<std::string> Route(const ConnectionRef& connection, const std::string& peer,
                                     std::uint32_t functionId, const std::string& body) const;

    // Starts accepting and serving on the I/O threads; a second call does nothing.
    void AsyncRun();
    bool IsRunning() const;
    // Stops the threads and closes every connection; the destructor does it too.
    void Stop();
    // The bound port (the option's, or the one picked for port 0).
    std::uint16_t Port() const;
    std::size_t ConnectionCount() const;

    // The asio side, in RpcServer.cpp only; its connections reach it too.
    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace Quorvane::rpc
