#include "SdkControlClient.h"

#include "ClientThread.h"
#include "StopSignal.h"
#include "TcpSocket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace velnor {

struct SdkControlClientImpPrivate {
    SdkControlClient::ControlClientOptions options;
    std::shared_ptr<com::TcpSocket> tcp_socket;  // used by the control thread while it runs
    StopSignal stop_requested;
    std::atomic<bool> connected{false};
    std::thread control_thread;
    std::function<void(bool)> connect_state_handler;  // set before the thread starts, cleared after it ends
};

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::microseconds kPassPause{250};
// SFML offers no wait for a writable socket: the rest of a packet cut by a
// full send buffer is retried this often until the time-out.
constexpr std::chrono::milliseconds kSendRetry{1};

// Sends the packet; one that does not go at all (NotReady, Error) is
// dropped with the connection kept. Once part of it went out, the rest is
// sent within the time-out (SFML keeps in the packet how much of it is
// sent); a rest that cannot go closes the connection, since the sensor
// could no longer tell where the next packet starts.
com::SocketStatus SendWithin(com::TcpSocket& socket, com::Packet& packet, std::chrono::milliseconds timeout) {
    com::SocketStatus status = socket.send(packet);
    if (status != com::SocketStatus::Partial) {
        return status;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        status = socket.send(packet);
        if (status == com::SocketStatus::Done) {
            return status;
        }
        const bool full = status == com::SocketStatus::NotReady || status == com::SocketStatus::Partial;
        if (!full || std::chrono::steady_clock::now() >= deadline) {
            socket.Disconnect();
            return com::SocketStatus::Disconnected;
        }
        std::this_thread::sleep_for(kSendRetry);
    }
}

void SendOne(SdkControlClientImpPrivate& d, IControlInfoMakerInterface& maker, bool fresh) {
    std::unique_ptr<IControlInfoBase> control =
        fresh ? maker.make_connected_control_info() : maker.make_control_info();
    if (!control) {
        return;
    }
    const std::string body = EncodeControlMessage(*control);
    com::Packet packet;
    packet << body;
    const com::SocketStatus status = SendWithin(*d.tcp_socket, packet, kConnectTimeout);
    if (status == com::SocketStatus::Disconnected) {
        d.connected = false;
        if (d.connect_state_handler) {
            d.connect_state_handler(false);
        }
    }
    maker.control_send_result(status == com::SocketStatus::Done);
}

void RunLoop(SdkControlClientImpPrivate& d) {
    while (!d.stop_requested.Requested()) {
        bool fresh = false;
        if (!d.connected) {
            d.connected = d.tcp_socket->ConnectTo(d.options.ip, d.options.port,
                                                  sf::milliseconds(kConnectTimeout.count()));
            if (!d.connected) {
                d.stop_requested.SleepFor(std::chrono::seconds(1));
                continue;
            }
            if (d.connect_state_handler) {
                d.connect_state_handler(true);
            }
            fresh = true;
        }
        if (d.options.control_info_maker) {
            SendOne(d, *d.options.control_info_maker, fresh);
        }
        d.stop_requested.SleepFor(kPassPause);
    }
    d.tcp_socket->Disconnect();
}

}  // namespace

SdkControlClient::SdkControlClient(const ControlClientOptions& options)
    : d_(std::make_shared<SdkControlClientImpPrivate>()) {
    d_->options = options;
}

SdkControlClient::SdkControlClient(ControlClientOptions&& options)
    : d_(std::make_shared<SdkControlClientImpPrivate>()) {
    d_->options = std::move(options);
}

SdkControlClient::~SdkControlClient() {
    // The thread's connection reports reach this object: it must end first.
    unit_client();
}

bool SdkControlClient::init_client() {
    d_->tcp_socket = std::make_shared<com::TcpSocket>();
    d_->connect_state_handler = [this](bool connected) { connect_state_notify(connected); };
    return true;
}

void SdkControlClient::run_client() {
    auto d = d_;
    d_->control_thread = StartClientThread("control client", [d] { RunLoop(*d); });
}

void SdkControlClient::unit_client() {
    d_->stop_requested.Request();
    if (d_->control_thread.joinable()) {
        d_->control_thread.join();
    }
    d_->tcp_socket.reset();
    d_->connect_state_handler = nullptr;
}

bool SdkControlClient::is_running() const {
    return d_->control_thread.joinable();
}

void SdkControlClient::connect_state_notify(bool) {}

}  // namespace velnor
