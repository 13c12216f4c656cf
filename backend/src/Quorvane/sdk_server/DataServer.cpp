/*
 * Carries scan output from producer threads to ZeroMQ subscribers through fixed-capacity queues,
 * and sends a periodic heartbeat to the TCP clients of the base class. The enqueue methods only
 * store shared pointers. Each service pass enters at BoardMessage, which refreshes the
 * subscription list, drains the queue of the selected data type through Publish, then checks the
 * heartbeat. Every Publish call ends in one CountSent, so sent plus dropped equals the messages
 * taken off the queues. InitServer must run before anything can be queued, and PreRunService
 * before anything can be published.
 */
#include "Quorvane/sdk_server/DataServer.h"

#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "common/utility/PreallocatedQueueTraits.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <spdlog/spdlog.h>
#include <zmq.hpp>

#include <array>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace Quorvane {
namespace {

template <std::size_t Block>
using DataQueueTraits = utility::PreallocatedQueueTraits<Block>;
struct CacheProfileTraits : DataQueueTraits<32> {};
struct CachePointCloudTraits : DataQueueTraits<2> {};
struct CacheImageTraits : DataQueueTraits<2> {};
struct BlockDataTraits : DataQueueTraits<2> {};

template <class T, class Traits>
using DataQueue = moodycamel::BlockingConcurrentQueue<std::shared_ptr<T>, Traits>;

constexpr std::size_t kProfileBulk = 1024;
constexpr std::size_t kBodyQueueCapacity = 2;
constexpr int kProfileHighWaterMark = 2048;
constexpr int kOtherHighWaterMark = 2;
constexpr auto kHeartbeatPeriod = std::chrono::microseconds(500000);
// The dequeue waits bound how long a pass can block before it reaches the heartbeat: 10 ms for
// profiles, 100 ms for images and point clouds.
constexpr std::int64_t kProfileWaitMicroseconds = 10000;
constexpr std::int64_t kBodyWaitMicroseconds = 100000;
// How long, after a re-bind, queued data waits for a subscriber of the old
// socket to come back (the transport reconnects every 100 ms).
constexpr auto kResubscribeWait = std::chrono::milliseconds(3000);

}  // namespace

struct DataServer::Queues {
    explicit Queues(std::size_t profileCapacity)
        : profiles(profileCapacity),
          point_clouds(kBodyQueueCapacity),
          images(kBodyQueueCapacity),
          block_data(kBodyQueueCapacity) {}
    DataQueue<KeyedProfileFrame, CacheProfileTraits> profiles;
    DataQueue<std::string, CachePointCloudTraits> point_clouds;
    DataQueue<std::string, CacheImageTraits> images;
    DataQueue<std::string, BlockDataTraits> block_data;
};

// An XPUB socket is a publisher that also reports subscriptions: the server
// knows whether anybody listens, and with no-drop set a subscriber at its
// high-water mark makes the send fail instead of losing the message quietly.
struct DataServer::Publisher {
    // Declared before the socket so that it is destroyed after it; terminating a context blocks
    // while one of its sockets is still open.
    zmq::context_t context{kPublishIoThreads};
    zmq::socket_t socket{context, zmq::socket_type::xpub};
    // A multiset, so equal topics are counted: after two inserts of "A" and one erase, "A" still
    // has a listener.
    std::multiset<std::string> topics;

    // Drains the pending subscription messages without blocking; recv returns an empty result once
    // none is left. The first byte is 1 for subscribe and 0 for unsubscribe, and the rest is the
    // topic: the bytes 1, 'A', 'B' insert "AB".
    void ReadSubscriptions() {
        zmq::message_t message;
        while (socket.recv(message, zmq::recv_flags::dontwait)) {
            // Without a type byte there is nothing to read, and size() - 1 below would wrap
            // around.
            if (message.size() == 0) {
                continue;
            }
            const auto* bytes = static_cast<const char*>(message.data());
            std::string topic(bytes + 1, message.size() - 1);
            if (bytes[0] == 1) {
                topics.insert(std::move(topic));
            } else if (bytes[0] == 0) {
                // Erasing by iterator removes one copy; erasing by value would remove all equal
                // topics.
                const auto found = topics.find(topic);
                if (found != topics.end()) {
                    topics.erase(found);
                }
            }
        }
    }

    // Applies ZeroMQ's prefix rule to the start of a message. Topic "AB" matches "ABC", an empty
    // topic matches everything, and a topic longer than the given start matches nothing because
    // compare clips the range.
    bool AnyoneListens(std::string_view start) const {
        for (const auto& topic : topics) {
            if (start.compare(0, topic.size(), topic) == 0) {
                return true;
            }
        }
        return false;
    }
};

DataServer::DataServer(int port) : TCPServiceBase(port) {}

DataServer::~DataServer() {
    // Shutdown has to run here, while the queues and publisher still exist; they are gone by the
    // time the base destructor runs.
    DataServer::UnInitServer();
}

bool DataServer::InitServer() {
    const std::uint32_t capacity =
        utility::Module<SeriesStrategyManager>::Instance().GetSeriesStrategy()->GetProfileQueueCapacity();
    queues_ = std::make_unique<Queues>(capacity);
    // The publisher sits 3 below the data port, so the lowest accepted data port is 4, which
    // publishes on 1.
    if (GetPublishPort() < 1 || GetPort() > 65535) {
        init_result_ = false;
        return false;
    }
    return TCPServiceBase::InitServer();
}

void DataServer::UnInitServer() {
    // The base shuts down first because the service pass reads queues_. The reset then discards
    // whatever is unsent, and later enqueue calls return false.
    TCPServiceBase::UnInitServer();
    queues_.reset();
}

void DataServer::PreRunService() {
    // The old socket must release the port before the new one binds to it.
    publisher_.reset();
    try {
        auto publisher = std::make_unique<Publisher>();
        // Socket options are set before bind, since the high-water mark applies only to
        // connections made afterwards.
        publisher->socket.set(zmq::sockopt::sndhwm, send_high_water_mark_.load());
        publisher->socket.set(zmq::sockopt::xpub_nodrop, 1);
        // Closing the socket drops unsent messages at once instead of holding up the context's
        // termination.
        publisher->socket.set(zmq::sockopt::linger, 0);
        publisher->socket.bind("tcp://" + GetHostAddress() + ":" + std::to_string(GetPublishPort()));
        // Assigned only after a successful bind, so a null publisher_ means that nothing can be
        // published.
        publisher_ = std::move(publisher);
    } catch (const zmq::error_t& e) {
        // The heartbeat still runs; every message is counted as dropped.
        spdlog::error("SDK data server: cannot publish on port {}: {}", GetPublishPort(), e.what());
    }
}

void DataServer::PostRunService() {
    publisher_.reset();
}

void DataServer::NetConfigChanged() {
    // Subscribers reconnect to the new socket by themselves, a reconnect
    // interval later: what was queued for them waits so long rather than
    // going out to nobody.
    const bool listened = publisher_ && !publisher_->topics.empty();
    publisher_.reset();
    PreRunService();
    // The default time point is the clock's epoch, so no wait takes place if nobody was
    // subscribed. Otherwise a re-bind at 10 s holds the data until the first subscription arrives
    // or 13 s is reached.
    resubscribe_until_ = listened ? std::chrono::steady_clock::now() + kResubscribeWait
                                  : std::chrono::steady_clock::time_point{};
}

void DataServer::SetDataType(ServerDataType type) {
    data_type_ = type;
    // PreRunService reads this value, so a new mark takes effect only when the publisher is
    // rebuilt. The flag is set last, after the values it announces.
    send_high_water_mark_ = type == Profile ? kProfileHighWaterMark : kOtherHighWaterMark;
    config_changed_ = true;
}

// Copies the frame, so the caller may reuse its own at once. try_enqueue does not allocate queue
// storage; it fails when the queue is full.
bool DataServer::EnaueProfile(const KeyedProfileFrame& frame) {
    return queues_ && queues_->profiles.try_enqueue(std::make_shared<KeyedProfileFrame>(frame));
}

namespace {

// The queue shares the body rather than copying it, so the producer must not change the string
// after handing it over.
template <class Queue>
bool OfferBody(Queue& queue, const std::shared_ptr<std::string>& body) {
    // A body longer than the packet's 32-bit length could not be framed.
    return body && body->size() <= std::numeric_limits<std::uint32_t>::max() && queue.try_enqueue(body);
}

}  // namespace

bool DataServer::EnqueuePointCloud(const std::shared_ptr<std::string>& body) {
    return queues_ && OfferBody(queues_->point_clouds, body);
}

bool DataServer::EnqueueImageData(const std::shared_ptr<std::string>& body) {
    return queues_ && OfferBody(queues_->images, body);
}

bool DataServer::EnqueueBlockData(const std::shared_ptr<std::string>& body) {
    return queues_ && OfferBody(queues_->block_data, body);
}

void DataServer::BoardMessage() {
    // While waiting, nothing is dequeued, so the queues may fill and refuse new items; the
    // heartbeat goes on regardless.
    if (queues_ && !WaitingForResubscription()) {
        SendQueued();
    }
    Heartbeat();
}

bool DataServer::WaitingForResubscription() {
    if (!publisher_) {
        return false;
    }
    // The only place where subscriptions are read. It must run on every sending pass, not just
    // after a re-bind, because Publish relies on the topics.
    publisher_->ReadSubscriptions();
    return publisher_->topics.empty() && std::chrono::steady_clock::now() < resubscribe_until_;
}

void DataServer::SendQueued() {
    switch (data_type_.load()) {
        case Profile: {
            std::array<std::shared_ptr<KeyedProfileFrame>, kProfileBulk> frames;
            // Returns as soon as frames are available, at most 1024 of them; the slots from count
            // onwards stay null.
            const std::size_t count = queues_->profiles.wait_dequeue_bulk_timed(frames.begin(), frames.size(),
                                                                                kProfileWaitMicroseconds);
            // Cleared for each frame; it keeps its room.
            rawc::com::Packet message;
            for (std::size_t i = 0; i < count; ++i) {
                message.clear();
                DataChannelMessage::WriteProfileMessage(*frames[i], message);
                // Read before the reset below, which gives up this reference to the frame so that
                // a large batch is released step by step.
                const std::uint64_t frameTime = std::get<1>(frames[i]->first);
                frames[i].reset();
                Publish({static_cast<const char*>(message.getData()), message.getDataSize()}, nullptr);
                RecordLatency(frameTime);
            }
            break;
        }
        case Image: {
            std::shared_ptr<std::string> body;
            if (queues_->images.wait_dequeue_timed(body, kBodyWaitMicroseconds)) {
                Publish(
                    DataChannelMessage::BodyMessageHeader(DataChannelMessage::kImageTypeGuid, body->size()),
                    body.get());
            }
            break;
        }
        case PointCloud: {
            std::shared_ptr<std::string> body;
            if (queues_->point_clouds.wait_dequeue_timed(body, kBodyWaitMicroseconds)) {
                Publish(DataChannelMessage::BodyMessageHeader(DataChannelMessage::kPointCloudTypeGuid,
                                                              body->size()),
                        body.get());
            }
            break;
        }
        default:
            break;
    }
    // Read again because the type may have changed during the wait above. Block data goes out only
    // alongside profiles or point clouds, one body per pass and without waiting.
    const ServerDataType now = data_type_;
    if (now == Profile || now == PointCloud) {
        std::shared_ptr<std::string> body;
        if (queues_->block_data.try_dequeue(body)) {
            Publish(
                DataChannelMessage::BodyMessageHeader(DataChannelMessage::kBlockDataTypeGuid, body->size()),
                body.get());
        }
    }
}

// Sends header and body as one message, so a 20-byte header and a 1000-byte body make 1020 bytes.
// A null body means the header view already holds the whole message.
void DataServer::Publish(std::string_view header, const std::string* body) {
    // A publisher socket accepts and discards a message that matches no subscription, so without
    // this check it would count as sent.
    if (!publisher_ || !publisher_->AnyoneListens(header)) {
        CountSent(false);
        return;
    }
    const std::size_t size = header.size() + (body ? body->size() : 0);
    try {
        zmq::message_t message(size);
        auto* bytes = static_cast<char*>(message.data());
        std::memcpy(bytes, header.data(), header.size());
        if (body && !body->empty()) {
            std::memcpy(bytes + header.size(), body->data(), body->size());
        }
        // With no-drop set, a subscriber at its high-water mark yields an empty result here, which
        // counts as dropped; the message is not retried.
        const auto result = publisher_->socket.send(message, zmq::send_flags::dontwait);
        CountSent(result.has_value() && *result == size);
    } catch (const zmq::error_t&) {
        CountSent(false);
    }
}

void DataServer::RecordLatency(std::uint64_t frameTime) {
    if (utility::Module<TrackStatisManager>::IsStartedUp() &&
        !utility::Module<TrackStatisManager>::IsDestroyed()) {
        utility::Module<TrackStatisManager>::Instance().end_to_end_latency.Record(frameTime);
    }
}

void DataServer::CountSent(bool sent) {
    (sent ? sent_count_ : dropped_count_)++;
    // The server's own counters advance even when the statistics module is not running.
    if (utility::Module<TrackStatisManager>::IsStartedUp() &&
        !utility::Module<TrackStatisManager>::IsDestroyed()) {
        auto& statistics = utility::Module<TrackStatisManager>::Instance();
        (sent ? statistics.sdk_real_time_send_success_count : statistics.sdk_real_time_send_dropp_count)++;
    }
}

void DataServer::Heartbeat() {
    const auto now = std::chrono::steady_clock::now();
    if (!heartbeat_armed_) {
        heartbeat_armed_ = true;
        heartbeat_start_ = now;
    }
    // The timer is re-armed by the pass after a send, so the real period exceeds 500 ms. With
    // passes every 100 ms from 0, packets leave at 600 and 1300 ms.
    if (now - heartbeat_start_ > kHeartbeatPeriod) {
        BroadMessageImp(DataChannelMessage::HeartbeatPacket(heartbeat_counter_));
        ++heartbeat_counter_;
        heartbeat_armed_ = false;
    }
}

}  // namespace Quorvane
