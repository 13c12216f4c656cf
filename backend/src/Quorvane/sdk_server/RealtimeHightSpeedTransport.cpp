#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"

#include <spdlog/spdlog.h>
#include <zmq.hpp>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <thread>

namespace Quorvane {
namespace {

constexpr int kReceiveTimeoutMs = 300;
// A peer that stays unreachable would block a send for ever once ZeroMQ's
// queue is full; with a send time-out the loop sees a stop request in bounded
// time instead.
constexpr int kSendTimeoutMs = 300;

class RealtimeHightSpeedTransportImp {
public:
    RealtimeHightSpeedTransportImp(zmq::context_t& context, std::unique_ptr<RealtimeTransportCB> callback,
                                   const std::string& address, std::uint16_t port)
        : port_text_(std::to_string(port)),
          endpoint_(std::string("tcp://") + address + ":" + port_text_),
          context_(context),
          callback_(std::move(callback)) {}

    virtual ~RealtimeHightSpeedTransportImp() = default;

    // Started once the derived end is complete. The socket is made here, so
    // a server end's port is known when Init returns; the loop thread takes
    // it over (thread start orders the hand-over).
    bool Start() {
        if (!InitSocket()) {
            return false;
        }
        thread_ = std::thread([this] {
            while (!stop_request_) {
                Loop();
            }
            socket_.reset();
        });
        return true;
    }

    // The port a server end listens on; 0 for a client end.
    std::uint16_t BoundPort() const { return bound_port_; }

    void Stop() {
        stop_request_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        socket_.reset();
    }

protected:
    virtual bool InitSocket() = 0;
    virtual void Loop() = 0;

    const std::string port_text_;
    const std::string endpoint_;
    zmq::context_t& context_;
    std::unique_ptr<zmq::socket_t> socket_;  // made by Start, then used by the loop thread only
    std::uint16_t bound_port_ = 0;           // set by Start before the thread exists
    std::thread thread_;
    std::atomic<bool> stop_request_{false};
    std::unique_ptr<RealtimeTransportCB> callback_;
};

class ServerImp : public RealtimeHightSpeedTransportImp {
public:
    using RealtimeHightSpeedTransportImp::RealtimeHightSpeedTransportImp;
    ~ServerImp() override { Stop(); }

private:
    bool InitSocket() override {
        typed_ = dynamic_cast<RealtimeTransportServerCB*>(callback_.get());
        if (typed_ == nullptr) {
            std::cerr << "realtime transport " << endpoint_ << ": a server needs a receive callback" << std::endl;
            return false;
        }
        try {
            socket_ = std::make_unique<zmq::socket_t>(context_, zmq::socket_type::pull);
            socket_->set(zmq::sockopt::linger, 0);
            socket_->set(zmq::sockopt::rcvtimeo, kReceiveTimeoutMs);
            socket_->bind(endpoint_);
            bound_port_ = PortOf(socket_->get(zmq::sockopt::last_endpoint));
        } catch (const zmq::error_t& e) {
            std::cerr << e.what() << std::endl;
            socket_.reset();
            bound_port_ = 0;
            return false;
        }
        return true;
    }

    // "tcp://127.0.0.1:40123" -> 40123: the port the system chose for port 0.
    static std::uint16_t PortOf(const std::string& endpoint) {
        const std::size_t colon = endpoint.rfind(':');
        if (colon == std::string::npos) {
            return 0;
        }
        try {
            const unsigned long port = std::stoul(endpoint.substr(colon + 1));
            return port <= 0xFFFFu ? static_cast<std::uint16_t>(port) : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }

    void Loop() override {
        try {
            zmq::message_t message;
            if (!socket_->recv(message)) {
                return;  // time-out: look at the stop request again
            }
            if (typed_->receive_) {
                typed_->receive_(message.data(), static_cast<std::uint32_t>(message.size()));
            }
        } catch (const std::exception& e) {
            spdlog::error("realtime transport {}: message dropped: {}", endpoint_, e.what());
        }
    }

    RealtimeTransportServerCB* typed_ = nullptr;
};

class ClientImp : public RealtimeHightSpeedTransportImp {
public:
    using RealtimeHightSpeedTransportImp::RealtimeHightSpeedTransportImp;
    ~ClientImp() override { Stop(); }

private:
    bool InitSocket() override {
        typed_ = dynamic_cast<RealtimeTransportClientCB*>(callback_.get());
        if (typed_ == nullptr || !typed_->next_ || !typed_->fill_) {
            return false;
        }
        try {
            socket_ = std::make_unique<zmq::socket_t>(context_, zmq::socket_type::push);
            socket_->set(zmq::sockopt::linger, 0);
            socket_->set(zmq::sockopt::sndtimeo, kSendTimeoutMs);
            socket_->connect(endpoint_);
        } catch (const zmq::error_t&) {
            socket_.reset();
            return false;
        }
        return true;
    }

    void Loop() override {
        try {
            const auto [ready, size] = typed_->next_();
            if (!ready) {
                return;
            }
            zmq::message_t message(size);
            typed_->fill_(message.data(), size);
            // A send that runs out of time loses the message, as a try-again does.
            static_cast<void>(socket_->send(message, zmq::send_flags::none));
        } catch (const std::exception& e) {
            spdlog::error("realtime transport {}: message not sent: {}", endpoint_, e.what());
        }
    }

    RealtimeTransportClientCB* typed_ = nullptr;
};

}  // namespace

// The context outlives the end that uses it: the end is destroyed first.
class RealtimeHightSpeedTransport::ContextImp {
public:
    ContextImp(bool server, std::unique_ptr<RealtimeTransportCB> callback, const std::string& address,
               std::uint16_t port) {
        if (server) {
            end_ = std::make_unique<ServerImp>(context_, std::move(callback), address, port);
        } else {
            end_ = std::make_unique<ClientImp>(context_, std::move(callback), address, port);
        }
        end_->Start();
    }
    ~ContextImp() {
        end_.reset();
        context_.close();
    }

    std::uint16_t BoundPort() const { return end_->BoundPort(); }

private:
    zmq::context_t context_;
    std::unique_ptr<RealtimeHightSpeedTransportImp> end_;
};

RealtimeHightSpeedTransport::~RealtimeHightSpeedTransport() { Uninit(); }

void RealtimeHightSpeedTransport::Init(bool server, const std::string& address, const std::uint16_t& port,
                                       std::unique_ptr<RealtimeTransportCB> callback) {
    context_ = std::make_shared<ContextImp>(server, std::move(callback), address, port);
}

std::uint16_t RealtimeHightSpeedTransport::BoundPort() const {
    return context_ ? context_->BoundPort() : 0;
}

void RealtimeHightSpeedTransport::Uninit() { context_.reset(); }

}  // namespace Quorvane
