/*
 * Receives a sensor's frame stream and hands the decoded frames to the callback. Two threads share
 * one state object: HeartbeatLoop keeps a TCP connection and reports on it, and DataLoop receives
 * while that connection stands. DataLoop passes a message to HandleMessage, which reads the header
 * and decodes on the spot, except for point clouds, which go to worker tasks shared by the
 * process. init_client must come before run_client; unit_client requests the stop and joins both
 * threads. Threads and tasks hold shares of the state, so it lasts as long as they run.
 */
#include "SdkDataClient.h"

#include "ByteReader.h"
#include "ClientThread.h"
#include "ControlInfo.h"
#include "StopSignal.h"
#include "TcpSocket.h"
#include "common/utility/SanitizerHandOff.h"

#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <zmq.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace velnor {

struct SdkDataClientImpPrivate {
    SdkDataClient::DataClientOptions options;
    std::shared_ptr<com::TcpSocket> heartbeat_socket;  // used by the heartbeat thread while it runs
    StopSignal stop_requested;
    std::atomic<bool> heartbeat_connected{false};
    std::thread data_thread;
    std::thread heartbeat_thread;
    std::function<void(bool)> connect_state_handler;  // set before the threads start, cleared after they end
    std::atomic<bool> subscriber_connected{false};
    // True after a received message, false after a receive that timed out. A silent heartbeat is
    // reported with this value.
    std::atomic<bool> data_received{false};
    std::atomic<std::uint8_t> heartbeat_interval{1};
    std::atomic<std::uint64_t> malformed{0};
};

namespace {

const char* const kProfileType = "AB7AB0CB-75CB-47B6-8F5F-842A4F964621";
const char* const kImageType = "EBAFC1D4-94A1-4CBF-9E8D-517081FBB581";
const char* const kPointCloudType = "DD5DDA31-A4BA-47E1-AC40-13C76C0C030B";
const char* const kBlockDataType = "4612934F-F5D0-44DA-8360-7EE3DB6C2DCB";

// The process's point-cloud workers; waited for before the library goes.
class SharedTaskExecutor {
public:
    static SharedTaskExecutor& Instance() {
        static SharedTaskExecutor executor;
        return executor;
    }
    ~SharedTaskExecutor() { Wait(); }

    // The threading library is not built with the thread sanitizer, so the
    // hand-off of a task to a worker and the end of the wait are marked: a
    // task on its own record, its end on the task group, which the wait
    // waits for as a whole.
    void Submit(std::function<void()> task) {
        tbb::task_handle handle =
            group_.defer(Quorvane::utility::HandedOverTask([task = std::move(task), this] {
                task();
                Quorvane::utility::MarkHandedOver(&group_);
            }));
        arena_.enqueue(std::move(handle));
    }
    void Wait() {
        // Waiting inside the arena lets the calling thread help with the queued tasks. The wait
        // covers the clouds of all clients in the process.
        arena_.execute([&] { group_.wait(); });
        Quorvane::utility::MarkTakenOver(&group_);
    }

private:
    tbb::task_arena arena_;
    tbb::task_group group_;
};

enum class MessageType { Unknown, Profile, Image, PointCloud, BlockData };

// Leaves the reader at the first byte of the body, where the decoders go on. A header cut short,
// another version and an unlisted type all give Unknown.
MessageType ReadHeader(com::ByteReader& reader) {
    std::string version;
    std::string type;
    if (!reader.ReadText(version) || version != get_version() || !reader.ReadText(type)) {
        return MessageType::Unknown;
    }
    if (type == kProfileType)
        return MessageType::Profile;
    if (type == kImageType)
        return MessageType::Image;
    if (type == kPointCloudType)
        return MessageType::PointCloud;
    if (type == kBlockDataType)
        return MessageType::BlockData;
    return MessageType::Unknown;
}

// Returns false when the decoder yields nothing. One point-cloud message can hold several clouds:
// the options are applied to a cloud before its callback, and an empty list of them still counts
// as delivered.
bool DeliverBody(MessageType type, com::ByteReader& reader, IFrameCallbackInterface& callback,
                 int pointCloudOptions) {
    switch (type) {
        case MessageType::Profile:
            if (auto frame = FrameDecoding::DecodeProfile(reader)) {
                callback.profile_notify(std::move(frame));
                return true;
            }
            return false;
        case MessageType::Image:
            if (auto frame = FrameDecoding::DecodeImage(reader)) {
                callback.image_notify(std::move(frame));
                return true;
            }
            return false;
        case MessageType::BlockData:
            if (auto frame = FrameDecoding::DecodeToolsBlockData(reader)) {
                callback.tools_block_data_notify(std::move(frame));
                return true;
            }
            return false;
        case MessageType::PointCloud:
            if (auto clouds = FrameDecoding::DecodePointCloud(reader)) {
                for (auto& cloud : *clouds) {
                    FrameDecoding::ApplyPointCloudOptions(*cloud, pointCloudOptions);
                    callback.point_cloud_notify(cloud);
                }
                return true;
            }
            return false;
        default:
            return false;
    }
}

void Notify(SdkDataClientImpPrivate& d, bool connected) {
    if (d.connect_state_handler) {
        d.connect_state_handler(connected);
    }
}

void HeartbeatLoop(SdkDataClientImpPrivate& d) {
    bool silentOnce = false;
    while (!d.stop_requested.Requested()) {
        if (!d.heartbeat_connected) {
            d.heartbeat_connected =
                d.heartbeat_socket->ConnectTo(d.options.ip, d.options.port, sf::seconds(1));
            if (d.heartbeat_connected) {
                Notify(d, true);
            }
            d.stop_requested.SleepFor(std::chrono::seconds(1));
            continue;
        }
        com::Packet packet;
        switch (d.heartbeat_socket->ReceiveBounded(packet)) {
            case com::SocketStatus::Disconnected:
            case com::SocketStatus::Error:
                d.heartbeat_connected = false;
                Notify(d, false);
                break;
            case com::SocketStatus::NotReady:
                if (!silentOnce) {
                    // The first silent poll waits one interval and polls again; a second in a row
                    // reports. With an interval of 3, reports during silence come at least 3
                    // seconds apart.
                    silentOnce = true;
                    d.stop_requested.SleepFor(std::chrono::seconds(d.heartbeat_interval.load()));
                    continue;
                }
                silentOnce = false;
                // A silent heartbeat reports whether the data stream still delivers.
                Notify(d, d.data_received.load());
                break;
            case com::SocketStatus::Done:
                silentOnce = false;
                Notify(d, true);
                break;
            default:
                break;
        }
        d.stop_requested.SleepFor(std::chrono::milliseconds(10));
    }
    d.heartbeat_socket->Disconnect();
}

void HandleMessage(const std::shared_ptr<SdkDataClientImpPrivate>& d, const zmq::message_t& message) {
    auto callback = d->options.frame_callback;
    if (message.size() == 0 || !callback) {
        return;
    }
    com::ByteReader reader(message.data(), message.size());
    const MessageType type = ReadHeader(reader);
    // Dropped without being counted: malformed covers messages with a readable header whose body
    // does not decode.
    if (type == MessageType::Unknown) {
        return;
    }
    if (type != MessageType::PointCloud) {
        if (!DeliverBody(type, reader, *callback, 0)) {
            ++d->malformed;
        }
        return;
    }
    // Large clouds are decoded off the data thread; the task keeps its own
    // copy of the bytes and a share of the state it reports to.
    const std::size_t offset = message.size() - reader.Remaining();
    // The header is left out: with 30 of 100 bytes unread, offset is 70 and the copy holds the
    // last 30. The message itself is gone once the data loop moves on.
    auto body =
        std::make_shared<std::string>(static_cast<const char*>(message.data()) + offset, reader.Remaining());
    const int options = d->options.point_cloud_opt;
    // Clouds are delivered on a worker thread, perhaps two at once, out of order, or after
    // unit_client has returned; the captured shares keep callback and state alive until then.
    SharedTaskExecutor::Instance().Submit([d, callback, body, options] {
        // An exception that left the task would come out of the executor's wait, far from its
        // cause; here it counts as a malformed message.
        try {
            com::ByteReader bodyReader(body->data(), body->size());
            if (!DeliverBody(MessageType::PointCloud, bodyReader, *callback, options)) {
                ++d->malformed;
            }
        } catch (const std::exception&) {
            ++d->malformed;
        }
    });
}

void DataLoop(const std::shared_ptr<SdkDataClientImpPrivate>& d) {
    zmq::context_t context;
    zmq::socket_t socket(context, zmq::socket_type::sub);
    socket.set(zmq::sockopt::rcvhwm, 10240);
    socket.set(zmq::sockopt::linger, 0);
    // Bounds a receive to 1000 ms, which is how long a stop may have to wait for it, and lets
    // data_received fall back to false.
    socket.set(zmq::sockopt::rcvtimeo, 1000);
    socket.set(zmq::sockopt::subscribe, "");
    while (!d->stop_requested.Requested()) {
        if (!d->heartbeat_connected) {
            d->stop_requested.SleepFor(std::chrono::seconds(1));
            continue;
        }
        if (!d->subscriber_connected) {
            // ZeroMQ connects in the background, so success here does not mean that the publisher
            // is up. The port is 3 below the heartbeat's: 9003 gives 9000.
            try {
                socket.connect("tcp://" + d->options.ip + ":" + std::to_string(d->options.port - 3));
                d->subscriber_connected = true;
            } catch (const zmq::error_t&) {
            }
        }
        zmq::message_t message;
        try {
            if (!socket.recv(message)) {
                d->data_received = false;
                continue;
            }
        } catch (const zmq::error_t&) {
            d->subscriber_connected = false;
            continue;
        }
        d->data_received = true;
        HandleMessage(d, message);
    }
}

}  // namespace

// Unlike HandleMessage it decodes point clouds on the calling thread, answers false for an unknown
// header too, and touches no counter.
bool SdkDataClient::DeliverMessage(const void* data, std::size_t size, IFrameCallbackInterface& callback,
                                   int point_cloud_options) {
    if (size == 0) {
        return false;
    }
    com::ByteReader reader(data, size);
    const MessageType type = ReadHeader(reader);
    return type != MessageType::Unknown && DeliverBody(type, reader, callback, point_cloud_options);
}

void StartSharedTasks() {
    SharedTaskExecutor::Instance();
}

void WaitForSharedTasks() {
    SharedTaskExecutor::Instance().Wait();
}

SdkDataClient::SdkDataClient(const DataClientOptions& options)
    : d_(std::make_shared<SdkDataClientImpPrivate>()) {
    d_->options = options;
}

SdkDataClient::SdkDataClient(DataClientOptions&& options) : d_(std::make_shared<SdkDataClientImpPrivate>()) {
    d_->options = std::move(options);
}

SdkDataClient::~SdkDataClient() {
    // The heartbeat thread's connection reports reach this object: it must end first.
    if (!unit_client()) {
        // Destroyed on one of its own threads (a callback dropped the last
        // owner): the other thread, which reports to this object, is joined;
        // the calling one ends on its own after the callback, holding its own
        // share of the state.
        const auto self = std::this_thread::get_id();
        for (std::thread* thread : {&d_->data_thread, &d_->heartbeat_thread}) {
            if (!thread->joinable()) {
                continue;
            }
            if (thread->get_id() == self) {
                // A thread cannot join itself, and destroying a std::thread that is still joinable
                // ends the process, so it is let go.
                thread->detach();
            } else {
                thread->join();
            }
        }
    }
}

bool SdkDataClient::init_client() {
    SharedTaskExecutor::Instance();
    // unit_client leaves the stop requested and drops the socket and handler, so a further run
    // needs init_client again; without the reset both loops would end at once.
    d_->stop_requested.Reset();
    d_->heartbeat_socket = std::make_shared<com::TcpSocket>();
    d_->connect_state_handler = [this](bool connected) { connect_state_notify(connected); };
    return true;
}

void SdkDataClient::run_client() {
    // A client may be run again after unit_client: it starts from a fresh stop signal.
    auto d = d_;
    // Not to be called while running: assigning to a std::thread that is still joinable ends the
    // process. The lambdas take shares of the state, not this object.
    d_->data_thread = StartClientThread("data client", [d] { DataLoop(d); });
    d_->heartbeat_thread = StartClientThread("data heartbeat", [d] { HeartbeatLoop(*d); });
}

bool SdkDataClient::unit_client() {
    // From inside a callback the thread would join itself.
    const auto self = std::this_thread::get_id();
    // A std::thread with no thread behind it has the empty id, which matches no caller, so a
    // client that was never run goes on to the normal stop.
    if (self == d_->data_thread.get_id() || self == d_->heartbeat_thread.get_id()) {
        d_->stop_requested.Request();
        return false;
    }
    d_->subscriber_connected = false;
    d_->stop_requested.Request();
    if (d_->data_thread.joinable()) {
        d_->data_thread.join();
    }
    if (d_->heartbeat_thread.joinable()) {
        d_->heartbeat_thread.join();
    }
    // After the joins no client thread uses these, so they can go; before them the loops could
    // still reach the socket or the handler.
    d_->heartbeat_socket.reset();
    d_->heartbeat_connected = false;
    d_->connect_state_handler = nullptr;
    return true;
}

// Stays true after a refused unit_client, even when the loops have ended, until another thread
// joins them.
bool SdkDataClient::is_running() const {
    return d_->data_thread.joinable() || d_->heartbeat_thread.joinable();
}

void SdkDataClient::connect_state_notify(bool) {}

std::uint8_t SdkDataClient::get_heartbeat_interval() const {
    return d_->heartbeat_interval;
}

void SdkDataClient::set_heartbeat_interval(std::uint8_t seconds) {
    // Zero would remove the pause between the two silent polls in HeartbeatLoop.
    d_->heartbeat_interval = seconds == 0 ? 1 : seconds;
}

std::uint64_t SdkDataClient::malformed_message_count() const {
    // Workers add to this too, so it can still rise after unit_client.
    return d_->malformed;
}

}  // namespace velnor
