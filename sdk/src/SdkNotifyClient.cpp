#include "SdkNotifyClient.h"

#include "ClientThread.h"
#include "ControlInfo.h"
#include "StopSignal.h"
#include "TcpSocket.h"
#include "UdpBroadCast/AnnouncedSensorList.h"
#include "UdpBroadCast/UdpListen.h"

#include "ByteReader.h"
#include "common/utility/MsgPackSequence.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace velnor {

struct SdkNotifyClientPrivate {
    SdkNotifyClient::NotifyClientOptions options;
    std::string sdk_version = get_version();
    std::shared_ptr<com::TcpSocket> tcp_socket;  // used by the notify thread while it runs
    StopSignal stop_requested;
    std::atomic<bool> connected{false};
    std::thread notify_thread;
    std::function<void(bool)> connect_state_handler;  // set before the thread starts, cleared after it ends
    std::atomic<std::uint64_t> malformed{0};
};

std::optional<ContorlRetInfo> DecodeControlResult(const std::string& body, const std::string& version) {
    // A result is three flat objects.
    constexpr std::size_t kMaxDepth = 1;
    ContorlRetInfo result;
    try {
        Quorvane::utility::MsgPackSequence objects(body.data(), body.size(), kMaxDepth);
        if (objects.Read<std::string>() != version) {
            return std::nullopt;
        }
        result.control_guid = objects.Read<std::string>();
        result.result_code = objects.Read<std::uint16_t>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return result;
}

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::microseconds kPassPause{250};
constexpr std::uint16_t kAnnouncementPort = 6005;
constexpr std::chrono::milliseconds kReadableWait{10};
constexpr std::chrono::milliseconds kSizeRetry{1};

struct ListenerState {
    std::unique_ptr<UdpListen> listener;
    bool bound = false;
    std::unique_ptr<AnnouncedSensorList> devices;
};

void DeviceListen(SdkNotifyClientPrivate& d, ListenerState& state) {
    if (!state.listener) {
        state.listener = std::make_unique<UdpListen>();
        state.devices = std::make_unique<AnnouncedSensorList>(d.sdk_version);
    }
    if (!state.bound) {
        state.bound = state.listener->listen(kAnnouncementPort);
        if (!state.bound) {
            d.stop_requested.SleepFor(std::chrono::seconds(1));
            return;
        }
    }
    const auto datagram = state.listener->receive();
    if (!datagram || datagram->text.empty()) {
        return;
    }
    const auto now = AnnouncedSensorList::Clock::now();
    if (state.devices->RemoveStale(now)) {
        d.options.notify_callback->device_list_notify(state.devices->Devices());
    }
    const auto outcome = state.devices->Accept(datagram->text, now);
    if (outcome == AnnouncedSensorList::Outcome::Malformed) {
        ++d.malformed;
    } else if (outcome == AnnouncedSensorList::Outcome::Added) {
        d.options.notify_callback->device_list_notify(state.devices->Devices());
    }
}

// Waits for bytes instead of spinning; a stop is seen within this wait.
void WaitForBytes(com::TcpSocket& socket, com::SocketStatus status) {
    if (status == com::SocketStatus::Partial) {
        // Part of a size field keeps the socket readable: look again soon.
        std::this_thread::sleep_for(kSizeRetry);
        return;
    }
    com::SocketSelector selector;
    selector.add(socket);
    selector.wait(sf::milliseconds(kReadableWait.count()));
}

// One pass of the TCP side; false when the pass is to go on without its pause.
bool ReceiveResult(SdkNotifyClientPrivate& d) {
    if (!d.connected) {
        d.connected =
            d.tcp_socket->ConnectTo(d.options.ip, d.options.port, sf::milliseconds(kConnectTimeout.count()));
        if (!d.connected) {
            d.stop_requested.SleepFor(std::chrono::seconds(1));
            return false;
        }
        if (d.connect_state_handler) {
            d.connect_state_handler(true);
        }
    }
    com::Packet packet;
    const com::SocketStatus status = d.tcp_socket->ReceiveBounded(packet);
    switch (status) {
        case com::SocketStatus::Done: {
            com::ByteReader reader(packet.getData(), packet.getDataSize());
            std::string body;
            std::optional<ContorlRetInfo> result;
            if (reader.ReadText(body) && !body.empty()) {
                result = DecodeControlResult(body, d.sdk_version);
            }
            if (!result) {
                ++d.malformed;
                return false;
            }
            d.options.notify_callback->control_ret_notify(
                std::make_shared<ContorlRetInfo>(std::move(*result)));
            return true;
        }
        case com::SocketStatus::Error:
            // An oversized packet: the stream cannot be trusted any further.
            ++d.malformed;
            [[fallthrough]];
        case com::SocketStatus::Disconnected:
            d.connected = false;
            if (d.connect_state_handler) {
                d.connect_state_handler(false);
            }
            return true;
        default:
            WaitForBytes(*d.tcp_socket, status);
            return true;
    }
}

void RunLoop(SdkNotifyClientPrivate& d) {
    ListenerState listener;
    while (!d.stop_requested.Requested() && d.options.notify_callback) {
        if (d.options.notify_mode & 2u) {
            DeviceListen(d, listener);
        } else {
            listener = ListenerState{};
        }
        if ((d.options.notify_mode & 4u) && !ReceiveResult(d)) {
            continue;
        }
        d.stop_requested.SleepFor(kPassPause);
    }
    if (d.tcp_socket) {
        d.tcp_socket->Disconnect();
    }
}

}  // namespace

SdkNotifyClient::SdkNotifyClient(const NotifyClientOptions& options)
    : d_(std::make_shared<SdkNotifyClientPrivate>()) {
    d_->options = options;
}

SdkNotifyClient::~SdkNotifyClient() {
    // The thread's connection reports reach this object: it must end first.
    unit_client();
}

bool SdkNotifyClient::init_client() {
    d_->connect_state_handler = [this](bool connected) { connect_state_notify(connected); };
    d_->tcp_socket = std::make_shared<com::TcpSocket>();
    return true;
}

void SdkNotifyClient::run_client() {
    auto d = d_;
    d_->notify_thread = StartClientThread("notify client", [d] { RunLoop(*d); });
}

void SdkNotifyClient::unit_client() {
    d_->stop_requested.Request();
    if (d_->notify_thread.joinable()) {
        d_->notify_thread.join();
    }
    d_->tcp_socket.reset();
    d_->connect_state_handler = nullptr;
}

bool SdkNotifyClient::is_running() const {
    return d_->notify_thread.joinable();
}

void SdkNotifyClient::connect_state_notify(bool) {}

std::uint64_t SdkNotifyClient::malformed_message_count() const {
    return d_->malformed;
}

}  // namespace velnor
