#include "Quorvane/accelerator/RpcClient.h"

#include <spdlog/spdlog.h>
#include <asio.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace Quorvane::rpc {
namespace {

// One waiting call.
struct PendingCall {
    std::mutex mutex;  // guards the fields below
    std::condition_variable done_changed;
    bool done = false;
    std::optional<std::string> body;
    std::string error;
};

}  // namespace

// Everything but the calls' waits runs on the one I/O thread.
struct RpcClient::Impl : std::enable_shared_from_this<RpcClient::Impl> {
    explicit Impl(RpcClientOptions clientOptions)
        : options(std::move(clientOptions)),
          work(asio::make_work_guard(io)),
          reconnect_timer(io),
          keep_alive_timer(io) {}

    void StartConnect();
    void ScheduleReconnect();
    void OnConnected();
    void Drop(const std::string& reason, bool failWaitingCalls);
    void ReadHeader();
    void ReadBody(const FrameHeader& header);
    void Send(std::string frame);
    void WriteNext();
    void ScheduleKeepAlive();
    void Complete(std::uint64_t requestId, std::optional<std::string> body, const std::string& error);
    void FailAll(const std::string& error);

    RpcClientOptions options;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
    asio::steady_timer reconnect_timer;
    asio::steady_timer keep_alive_timer;

    // I/O thread only.
    std::optional<asio::ip::tcp::socket> socket;
    std::optional<asio::ip::tcp::endpoint> target;
    std::uint64_t generation = 0;  // a dropped connection's handlers see a newer one
    std::int64_t attempts = 0;
    std::array<unsigned char, kHeaderSize> header_bytes{};
    std::string body;
    std::deque<std::string> outgoing;

    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};
    std::mutex connected_mutex;  // with connected_changed, for Connect's wait
    std::condition_variable connected_changed;

    std::atomic<std::uint64_t> next_request_id{1};
    std::mutex pending_mutex;  // guards pending
    std::unordered_map<std::uint64_t, std::shared_ptr<PendingCall>> pending;
};

void RpcClient::Impl::StartConnect() {
    if (closed || !target) {
        return;
    }
    socket.emplace(io);
    asio::error_code error;
    if (!options.local_address.empty()) {
        socket->open(target->protocol(), error);
        if (!error) {
            socket->bind(asio::ip::tcp::endpoint(asio::ip::make_address(options.local_address, error), 0),
                         error);
        }
        if (error) {
            socket.reset();
            ScheduleReconnect();
            return;
        }
    }
    const std::uint64_t mine = ++generation;
    socket->async_connect(*target, [self = shared_from_this(), mine](const asio::error_code& connectError) {
        if (mine != self->generation || self->closed) {
            return;
        }
        if (connectError) {
            asio::error_code ignored;
            self->socket->close(ignored);
            self->ScheduleReconnect();
            return;
        }
        self->OnConnected();
    });
}

void RpcClient::Impl::ScheduleReconnect() {
    if (closed || attempts >= options.reconnect_attempts) {
        return;
    }
    ++attempts;
    reconnect_timer.expires_after(options.reconnect_interval);
    reconnect_timer.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error) {
            self->StartConnect();
        }
    });
}

void RpcClient::Impl::OnConnected() {
    attempts = 0;
    {
        std::lock_guard<std::mutex> lock(connected_mutex);
        connected = true;
    }
    connected_changed.notify_all();
    ReadHeader();
    ScheduleKeepAlive();
}

void RpcClient::Impl::Drop(const std::string& reason, bool failWaitingCalls) {
    ++generation;
    connected = false;
    keep_alive_timer.cancel();
    outgoing.clear();
    if (socket) {
        asio::error_code ignored;
        socket->close(ignored);
    }
    if (failWaitingCalls) {
        FailAll(reason);
    }
    ScheduleReconnect();
}

void RpcClient::Impl::ReadHeader() {
    const std::uint64_t mine = generation;
    asio::async_read(*socket, asio::buffer(header_bytes),
                     [self = shared_from_this(), mine](const asio::error_code& error, std::size_t) {
                         if (mine != self->generation) {
                             return;
                         }
                         if (error) {
                             self->Drop(error.message(), true);
                             return;
                         }
                         const FrameHeader header = DecodeHeader(self->header_bytes.data());
                         if (!IsUsableReplyLength(header.body_length)) {
                             self->Drop(kInvalidBodyLength, true);
                             return;
                         }
                         self->ReadBody(header);
                     });
}

void RpcClient::Impl::ReadBody(const FrameHeader& header) {
    const std::uint64_t mine = generation;
    body.resize(header.body_length);
    asio::async_read(*socket, asio::buffer(body),
                     [self = shared_from_this(), mine, header](const asio::error_code& error, std::size_t) {
                         if (mine != self->generation) {
                             return;
                         }
                         if (error) {
                             self->Drop(error.message(), true);
                             return;
                         }
                         self->Complete(header.request_id, std::move(self->body), std::string());
                         self->body.clear();
                         self->ReadHeader();
                     });
}

void RpcClient::Impl::Send(std::string frame) {
    if (!connected) {
        return;  // the caller waits out its time
    }
    outgoing.push_back(std::move(frame));
    if (outgoing.size() == 1) {
        WriteNext();
    }
}

void RpcClient::Impl::WriteNext() {
    const std::uint64_t mine = generation;
    asio::async_write(*socket, asio::buffer(outgoing.front()),
                      [self = shared_from_this(), mine](const asio::error_code& error, std::size_t) {
                          if (mine != self->generation) {
                              return;
                          }
                          if (error) {
                              // The calls then waiting run out their time.
                              self->Drop(error.message(), false);
                              return;
                          }
                          self->outgoing.pop_front();
                          if (!self->outgoing.empty()) {
                              self->WriteNext();
                          }
                      });
}

void RpcClient::Impl::ScheduleKeepAlive() {
    if (options.keep_alive_period.count() <= 0) {
        return;
    }
    const std::uint64_t mine = generation;
    keep_alive_timer.expires_after(options.keep_alive_period);
    keep_alive_timer.async_wait([self = shared_from_this(), mine](const asio::error_code& error) {
        if (error || mine != self->generation) {
            return;
        }
        self->Send(MakeKeepAliveFrame());
        self->ScheduleKeepAlive();
    });
}

void RpcClient::Impl::Complete(std::uint64_t requestId, std::optional<std::string> replyBody,
                               const std::string& error) {
    std::shared_ptr<PendingCall> call;
    {
        std::lock_guard<std::mutex> lock(pending_mutex);
        const auto found = pending.find(requestId);
        if (found == pending.end()) {
            return;  // a late reply to a call that ran out of time
        }
        call = found->second;
        pending.erase(found);
    }
    {
        std::lock_guard<std::mutex> lock(call->mutex);
        call->done = true;
        call->body = std::move(replyBody);
        call->error = error;
    }
    call->done_changed.notify_all();
}

void RpcClient::Impl::FailAll(const std::string& error) {
    std::unordered_map<std::uint64_t, std::shared_ptr<PendingCall>> failed;
    {
        std::lock_guard<std::mutex> lock(pending_mutex);
        failed.swap(pending);
    }
    for (auto& [id, call] : failed) {
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            call->done = true;
            call->error = error.empty() ? std::string("connection lost") : error;
        }
        call->done_changed.notify_all();
    }
}

void LogCallFailure(const std::exception* error, const char* procedure) {
    if (error != nullptr && error->what()[0] != '\0') {
        spdlog::error("{} [{}]", error->what(), procedure);
    } else {
        spdlog::error("Rethrowing unknown exception in remotesdk");
    }
}

RpcClient::RpcClient(RpcClientOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

RpcClient::~RpcClient() {
    Close();
}

bool RpcClient::Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(host, error);
    if (error) {
        throw RpcCallError("no usable sensor head address: \"" + host + "\"");
    }
    asio::post(impl_->io, [impl = impl_, endpoint = asio::ip::tcp::endpoint(address, port)] {
        impl->target = endpoint;
        impl->attempts = 0;
        impl->StartConnect();
    });
    std::unique_lock<std::mutex> lock(impl_->connected_mutex);
    return impl_->connected_changed.wait_for(lock, timeout, [this] { return impl_->connected.load(); });
}

bool RpcClient::IsConnected() const {
    return impl_->connected.load();
}

void RpcClient::Close() {
    if (impl_->closed.exchange(true)) {
        return;
    }
    asio::post(impl_->io, [impl = impl_] {
        impl->reconnect_timer.cancel();
        impl->Drop("the client was closed", true);
        impl->work.reset();
    });
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    // Anything left (a call started during the close) fails now.
    impl_->FailAll("the client was closed");
}

std::string RpcClient::CallRaw(const std::string& name, const std::string& argsBody,
                               std::chrono::milliseconds timeout) {
    const std::uint64_t requestId = impl_->next_request_id.fetch_add(1);
    auto call = std::make_shared<PendingCall>();
    {
        std::lock_guard<std::mutex> lock(impl_->pending_mutex);
        impl_->pending[requestId] = call;
    }
    if (impl_->closed) {
        std::lock_guard<std::mutex> pendingLock(impl_->pending_mutex);
        impl_->pending.erase(requestId);
        throw RpcCallError("the client was closed");
    }
    asio::post(impl_->io, [impl = impl_, frame = MakeFrame(requestId, FunctionId(name), argsBody)]() mutable {
        impl->Send(std::move(frame));
    });
    std::unique_lock<std::mutex> lock(call->mutex);
    if (!call->done_changed.wait_for(lock, timeout, [&call] { return call->done; })) {
        lock.unlock();
        std::lock_guard<std::mutex> pendingLock(impl_->pending_mutex);
        impl_->pending.erase(requestId);
        throw RpcCallError(kTimeoutText);
    }
    if (!call->body) {
        throw RpcCallError(call->error);
    }
    return std::move(*call->body);
}

DecodedReply RpcClient::DecodeReplyOrThrow(const std::string& body) {
    DecodedReply reply;
    try {
        reply = DecodeReply(body);
    } catch (const ArgsMismatch&) {
        throw RpcCallError(kArgsMismatch);
    }
    if (reply.code != 0) {
        std::string text = "unknown error";
        if (reply.value && reply.value->type == msgpack::type::STR) {
            text.assign(reply.value->via.str.ptr, reply.value->via.str.size);
        }
        throw RpcCallError(text);
    }
    return reply;
}

}  // namespace Quorvane::rpc
