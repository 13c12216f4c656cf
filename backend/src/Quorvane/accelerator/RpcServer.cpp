#include "Quorvane/accelerator/RpcServer.h"

#include <asio.hpp>

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Quorvane::rpc {
namespace {

class ServerConnection;

}  // namespace

struct RpcServer::Impl : std::enable_shared_from_this<RpcServer::Impl> {
    explicit Impl(const RpcServerOptions& serverOptions)
        : options(serverOptions), acceptor(io), cleanup_timer(io) {}

    void Accept();
    void ScheduleCleanup();
    void Route(const std::shared_ptr<ServerConnection>& connection, const FrameHeader& header,
               const std::string& body);
    std::optional<std::string> RouteBody(const ConnectionRef& connection, const std::string& peer,
                                         std::uint32_t functionId, const std::string& body) const;
    void ReportError(const std::string& peer, const std::string& reason) {
        if (network_error) {
            network_error(peer, reason);
        }
    }

    RpcServerOptions options;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    asio::steady_timer cleanup_timer;
    std::vector<std::thread> threads;
    std::atomic<bool> running{false};

    // Written before AsyncRun, read by the I/O threads.
    NetworkErrorCallback network_error;
    PeerFilter peer_filter;
    CallFilter call_filter;
    struct Procedure {
        std::string name;
        Invoker invoker;
    };
    std::unordered_map<std::uint32_t, Procedure> procedures;

    mutable std::mutex connections_mutex;  // guards connections
    std::list<std::shared_ptr<ServerConnection>> connections;
};

namespace {

class ServerConnection : public RpcConnection, public std::enable_shared_from_this<ServerConnection> {
public:
    ServerConnection(asio::ip::tcp::socket socket, std::weak_ptr<RpcServer::Impl> server,
                     std::chrono::milliseconds idleTimeout)
        : socket_(std::move(socket)),
          strand_(asio::make_strand(socket_.get_executor())),
          idle_timer_(strand_),
          server_(std::move(server)),
          idle_timeout_(idleTimeout) {
        asio::error_code error;
        const auto endpoint = socket_.remote_endpoint(error);
        peer_ = error ? std::string() : endpoint.address().to_string();
    }

    std::string PeerAddress() const override { return peer_; }
    std::uint64_t CurrentRequestId() const override { return current_request_id_.load(); }

    void SendReply(std::uint64_t requestId, std::string body) override {
        asio::post(strand_, [self = shared_from_this(), requestId, body = std::move(body)]() mutable {
            if (self->closed_) {
                return;
            }
            self->outgoing_.push_back(MakeFrame(requestId, 0, body));
            if (self->outgoing_.size() == 1) {
                self->WriteNext();
            }
        });
    }

    void Start() {
        asio::post(strand_, [self = shared_from_this()] { self->ReadHeader(); });
    }

    bool IsClosed() const { return closed_.load(); }
    // Only while no I/O thread runs.
    void CloseFromOwner() { CloseNow(); }

private:
    void CloseNow() {
        if (closed_.exchange(true)) {
            return;
        }
        asio::error_code ignored;
        idle_timer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    void Fail(const std::string& reason) {
        if (closed_) {
            return;
        }
        if (auto server = server_.lock()) {
            server->ReportError(peer_, reason);
        }
        CloseNow();
    }

    void ArmIdleTimer() {
        idle_timer_.expires_after(idle_timeout_);
        idle_timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
            if (!error) {
                self->Fail("idle time-out");
            }
        });
    }

    void ReadHeader() {
        if (closed_) {
            return;
        }
        ArmIdleTimer();
        asio::async_read(socket_, asio::buffer(header_bytes_),
                         asio::bind_executor(
                             strand_, [self = shared_from_this()](const asio::error_code& error,
                                                                  std::size_t) { self->OnHeader(error); }));
    }

    void OnHeader(const asio::error_code& error) {
        if (error) {
            Fail(error.message());
            return;
        }
        const FrameHeader header = DecodeHeader(header_bytes_.data());
        switch (CheckCallHeader(header)) {
            case HeaderVerdict::BadMagic:
                CloseNow();
                return;
            case HeaderVerdict::BadLength:
                Fail(kInvalidBodyLength);
                return;
            case HeaderVerdict::KeepAlive:
                ReadHeader();
                return;
            case HeaderVerdict::Body:
                break;
        }
        body_.resize(header.body_length);
        asio::async_read(socket_, asio::buffer(body_),
                         asio::bind_executor(strand_, [self = shared_from_this(), header](
                                                          const asio::error_code& readError, std::size_t) {
                             self->OnBody(readError, header);
                         }));
    }

    void OnBody(const asio::error_code& error, const FrameHeader& header) {
        if (error) {
            Fail(error.message());
            return;
        }
        idle_timer_.cancel();
        const std::string body = std::move(body_);
        body_.clear();
        // The next header is read while this call runs; the strand keeps the
        // calls of one connection one after another.
        ReadHeader();
        if (header.request_type != kRequestTypeCall) {
            return;  // subscriptions are not served
        }
        current_request_id_ = header.request_id;
        if (auto server = server_.lock()) {
            server->Route(shared_from_this(), header, body);
        }
    }

    void WriteNext() {
        asio::async_write(socket_, asio::buffer(outgoing_.front()),
                          asio::bind_executor(strand_, [self = shared_from_this()](
                                                           const asio::error_code& error, std::size_t) {
                              if (error) {
                                  self->outgoing_.clear();
                                  self->Fail(error.message());
                                  return;
                              }
                              self->outgoing_.pop_front();
                              if (!self->outgoing_.empty()) {
                                  self->WriteNext();
                              }
                          }));
    }

    asio::ip::tcp::socket socket_;
    asio::strand<asio::any_io_executor> strand_;
    asio::steady_timer idle_timer_;
    std::weak_ptr<RpcServer::Impl> server_;
    const std::chrono::milliseconds idle_timeout_;
    std::string peer_;
    std::array<unsigned char, kHeaderSize> header_bytes_{};
    std::string body_;
    std::deque<std::string> outgoing_;  // on the strand
    std::atomic<std::uint64_t> current_request_id_{0};
    std::atomic<bool> closed_{false};
};

}  // namespace

void RpcServer::Impl::Accept() {
    acceptor.async_accept(
        [self = shared_from_this()](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error == asio::error::operation_aborted || !self->acceptor.is_open()) {
                return;
            }
            if (!error) {
                asio::error_code ignored;
                const auto endpoint = socket.remote_endpoint(ignored);
                const std::string peer = ignored ? std::string() : endpoint.address().to_string();
                bool admitted = !self->peer_filter || self->peer_filter(peer);
                std::shared_ptr<ServerConnection> connection;
                if (admitted) {
                    std::lock_guard<std::mutex> lock(self->connections_mutex);
                    self->connections.remove_if([](const auto& held) { return held->IsClosed(); });
                    if (self->connections.size() < self->options.max_connections) {
                        connection = std::make_shared<ServerConnection>(std::move(socket), self,
                                                                        self->options.idle_timeout);
                        self->connections.push_back(connection);
                    }
                }
                if (connection) {
                    connection->Start();
                } else {
                    self->ReportError(peer, admitted ? "too many connections" : "peer not admitted");
                    socket.close(ignored);
                }
            }
            self->Accept();
        });
}

void RpcServer::Impl::ScheduleCleanup() {
    cleanup_timer.expires_after(options.cleanup_period);
    cleanup_timer.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (error) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(self->connections_mutex);
            self->connections.remove_if([](const auto& held) { return held->IsClosed(); });
        }
        self->ScheduleCleanup();
    });
}

void RpcServer::Impl::Route(const std::shared_ptr<ServerConnection>& connection, const FrameHeader& header,
                            const std::string& body) {
    std::optional<std::string> reply =
        RouteBody(ConnectionRef(connection), connection->PeerAddress(), header.function_id, body);
    if (reply) {
        connection->SendReply(header.request_id, std::move(*reply));
    }
}

std::optional<std::string> RpcServer::Impl::RouteBody(const ConnectionRef& connection,
                                                      const std::string& peer, std::uint32_t functionId,
                                                      const std::string& body) const {
    const auto found = procedures.find(functionId);
    if (found == procedures.end()) {
        return PackFailure(kUnknownFunction + std::to_string(functionId));
    }
    const Procedure& procedure = found->second;
    if (call_filter && !call_filter(peer, procedure.name)) {
        return PackFailure("not served to this peer: " + procedure.name);
    }
    std::optional<std::string> reply;
    try {
        msgpack::object_handle args;
        try {
            args = UnpackBounded(body.data(), body.size());
        } catch (const std::exception&) {
            throw ArgsMismatch();
        }
        reply = procedure.invoker(connection, args.get());
    } catch (const std::exception& error) {
        reply = PackFailure(error.what());
    } catch (...) {
        reply = PackFailure("unknown error");
    }
    if (reply && reply->size() >= kBodyLimit) {
        reply = PackFailure(kResultOutOfRange + procedure.name);
    }
    return reply;
}

std::optional<std::string> RpcServer::Route(const ConnectionRef& connection, const std::string& peer,
                                            std::uint32_t functionId, const std::string& body) const {
    return impl_->RouteBody(connection, peer, functionId, body);
}

RpcServer::RpcServer(const RpcServerOptions& options) : impl_(std::make_shared<Impl>(options)) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options.bind_address), options.port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
}

RpcServer::~RpcServer() {
    Stop();
}

void RpcServer::SetNetworkErrorCallback(NetworkErrorCallback callback) {
    impl_->network_error = std::move(callback);
}
void RpcServer::SetPeerFilter(PeerFilter filter) {
    impl_->peer_filter = std::move(filter);
}
void RpcServer::SetCallFilter(CallFilter filter) {
    impl_->call_filter = std::move(filter);
}

void RpcServer::RegisterInvoker(const std::string& name, Invoker invoker) {
    impl_->procedures[FunctionId(name)] = Impl::Procedure{name, std::move(invoker)};
}

void RpcServer::AsyncRun() {
    if (impl_->running.exchange(true)) {
        return;
    }
    impl_->Accept();
    impl_->ScheduleCleanup();
    for (std::size_t i = 0; i < std::max<std::size_t>(1, impl_->options.io_threads); ++i) {
        impl_->threads.emplace_back([impl = impl_] { impl->io.run(); });
    }
}

bool RpcServer::IsRunning() const {
    return impl_->running.load();
}

void RpcServer::Stop() {
    impl_->io.stop();
    for (auto& thread : impl_->threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    impl_->threads.clear();
    // No I/O thread runs now: close everything here, then let the aborted
    // operations complete so that nothing they hold stays behind.
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->cleanup_timer.cancel();
    std::list<std::shared_ptr<ServerConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(impl_->connections_mutex);
        connections.swap(impl_->connections);
    }
    for (const auto& connection : connections) {
        connection->CloseFromOwner();
    }
    impl_->io.restart();
    impl_->io.run();
}

std::uint16_t RpcServer::Port() const {
    asio::error_code error;
    const auto endpoint = impl_->acceptor.local_endpoint(error);
    return error ? impl_->options.port : endpoint.port();
}

std::size_t RpcServer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->connections_mutex);
    std::size_t open = 0;
    for (const auto& connection : impl_->connections) {
        open += connection->IsClosed() ? 0 : 1;
    }
    return open;
}

}  // namespace Quorvane::rpc
