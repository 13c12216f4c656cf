/*
 * Carries camera data over four ZeroMQ push/pull pipes, one per kind of data, each with its own
 * context, socket, worker thread and counters. On the client side the enqueue calls put items into
 * preallocated queues, and a sender thread per pipe packs them and pushes them out without
 * blocking. On the server side a receiver thread per pipe pulls messages, decodes them and calls
 * the sink's callbacks. Data that cannot be queued, sent or decoded is dropped and counted. Queues
 * and sockets are made before the threads start; from then on a socket belongs to its worker,
 * which closes it once stop_ is set.
 */
#include "Quorvane/accelerator/CameraDataChannel.h"

#include "Quorvane/accelerator/CameraSDKPacks.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "common/utility/PreallocatedQueueTraits.h"
#include "common/utility/SanitizerHandOff.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <spdlog/spdlog.h>
#include <asio/ip/address.hpp>
#include <zmq.hpp>
#include <zmq_addon.hpp>

#include <stdexcept>
#include <thread>
#include <variant>

namespace Quorvane {
namespace {

using Item =
    std::variant<std::shared_ptr<ICameraDataChannel::ImagePacket>, std::shared_ptr<std::vector<char>>,
                 std::shared_ptr<std::uint8_t>, std::shared_ptr<bool>>;

// Room pre-allocated per queue in items (blocks of 32); an enqueue never
// takes more.
constexpr std::size_t kImageRoom = 256;
// 1024 items are 32 blocks of 32; the 256 for images are 8 blocks.
constexpr std::size_t kEventRoom = 1024;
// High-water marks count messages, not bytes.
constexpr int kProfileSendHighWaterMark = 4096;
constexpr int kProfileReceiveHighWaterMark = 8192;
constexpr std::size_t kImageTrailerBytes = 24;
// Bounds how long a sender with an empty queue takes to notice stop_.
constexpr auto kSenderWait = std::chrono::milliseconds(100);
constexpr auto kZapPoll = std::chrono::milliseconds(100);
// ZeroMQ looks for its authentication handler at this fixed in-process name within the same
// context, so each pipe's context needs a handler of its own.
constexpr const char* kZapEndpoint = "inproc://zeromq.zap.01";
// Indexed by Kind, in the same order as the queue rooms and the receiver's delivery table.
constexpr const char* kKindNames[] = {"image", "profile", "DA", "pulse"};

// Returns null before start-up and after destruction, so a callback arriving then does not touch
// the singleton instance.
template <class Module>
Module* Running() {
    return Module::IsStartedUp() && !Module::IsDestroyed() ? &Module::Instance() : nullptr;
}

// Brings an address to one spelling, since the check compares text: an IPv6 address written out in
// full comes back in its short form. Text that does not parse is returned unchanged.
std::string NormalisedAddress(const std::string& text) {
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(text, error);
    return error ? text : address.to_string();
}

// The bytes that leave the head for one item.
using HeldProfile = std::shared_ptr<std::vector<char>>;

// The transport frees a sent message on its own I/O thread, through queues the
// thread sanitizer cannot see: the holder is marked over at both ends.
void ReleaseProfile(void*, void* hint) {
    utility::MarkTakenOver(hint);
    // The hint is the heap-allocated holder. Deleting it gives up one reference, and the bytes are
    // freed if it was the last.
    std::unique_ptr<HeldProfile> released(static_cast<HeldProfile*>(hint));
}

zmq::message_t Copied(const std::string& bytes) {
    return zmq::message_t(bytes.data(), bytes.size());
}

// The message one item goes out as: a profile message is sent as it was
// queued, its bytes held by the message until the transport is done with them.
zmq::message_t MessageOf(const Item& item) {
    // One overload per alternative of Item; std::visit does not compile if a new alternative has
    // none.
    struct Packer {
        zmq::message_t operator()(const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) const {
            return Copied(*CameraSDKImagePack::FastSerialization(image));
        }
        zmq::message_t operator()(const HeldProfile& profile) const {
            if (profile->empty()) {
                return zmq::message_t();
            }
            // The holder shares the vector and the message points straight into its bytes, so a
            // profile is not copied, and its contents must stay unchanged after it has been
            // queued.
            auto held = std::make_unique<HeldProfile>(profile);
            // Marked before the message exists, because once it is sent the transport may release
            // it on another thread.
            utility::MarkHandedOver(held.get());
            zmq::message_t message(profile->data(), profile->size(), &ReleaseProfile, held.get());
            // Ownership passes to ReleaseProfile only after the message has been built; if its
            // constructor throws, `held` still frees the holder.
            static_cast<void>(held.release());
            return message;
        }
        zmq::message_t operator()(const std::shared_ptr<std::uint8_t>& value) const {
            return Copied(*CameraSDKDaPack::FastSerialization(value));
        }
        zmq::message_t operator()(const std::shared_ptr<bool>& level) const {
            return Copied(*CameraSDKPulsePack::FastSerialization(level));
        }
    };
    return std::visit(Packer{}, item);
}

// Filled without a token and without allocating, up to the whole room.
using ItemQueue = moodycamel::BlockingConcurrentQueue<Item, utility::PreallocatedQueueTraits<32>>;

}  // namespace

// State of one kind of data. Both threads must be joined before a Pipe is destroyed, because
// destroying a joinable std::thread ends the process.
struct CameraDataChannel::Pipe {
    std::string port;
    std::string url;
    // Declared before the sockets, so that they close before it ends.
    zmq::context_t context{1};
    std::unique_ptr<zmq::socket_t> socket;
    // Stays null until the client side is initialised; the enqueue and clear calls test for that.
    std::unique_ptr<ItemQueue> queue;
    std::thread thread;
    std::thread zap_thread;
    // Atomic because enqueueing callers, the worker thread and readers of the counters may run on
    // different threads.
    std::atomic<std::uint64_t> passed{0};
    std::atomic<std::uint64_t> dropped{0};
};

// Binds the sink to the application's singletons. They are looked up at each call, not when the
// sink is made, so the sink may exist before they start and outlive them.
CameraDataSink CameraDataSink::CameraManager() {
    CameraDataSink sink;
    // Without a running manager this reports no space, which makes DeliverImage drop the frame.
    sink.has_image_space = [] {
        auto* manager = Running<CamearManager>();
        return manager != nullptr && manager->IsEnoughImageSpace();
    };
    sink.push_image = [](const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) {
        auto* manager = Running<CamearManager>();
        return manager != nullptr && manager->PushImage(image);
    };
    sink.push_profile = [](const RawLineBufferPtr& buffer) {
        auto* manager = Running<CamearManager>();
        return manager != nullptr && manager->PushProfile(buffer);
    };
    sink.da_event = [] {
        if (auto* statistics = Running<TrackStatisManager>()) {
            statistics->analog_output_ready.fetch_add(1);
        }
    };
    sink.pulse = [](bool level) {
        if (auto* manager = Running<CamearManager>()) {
            manager->ExecuteExtTriggerStateCallback(level);
        }
    };
    return sink;
}

CameraDataChannel::CameraDataChannel(const std::string& ip, const std::vector<std::string>& ports,
                                     CameraDataChannelOptions options)
    : options_(std::move(options)) {
    // A list longer than kKinds is logged and its first entries are used; a shorter one is logged
    // and then refused with an exception, since each pipe needs a port to build its URL.
    if (ports.size() != kKinds) {
        spdlog::error("accelerator port list error!!!");
    }
    if (ports.size() < kKinds) {
        throw std::invalid_argument("the camera data channel needs four ports");
    }
    static const char* kDefaultPorts[] = {"18991", "18992", "18993", "18994"};
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        pipes_[kind] = std::make_unique<Pipe>();
        pipes_[kind]->port = kDefaultPorts[kind];
        pipes_[kind]->url = tcp_prefix_ + ip + ":" + ports[kind];
    }
}

// Stops and joins the threads before the contexts go. Closing a context waits until its sockets
// are closed, and the workers and address handlers close theirs on the way out. The wait is
// bounded by the 100 ms polls and the receive time-out.
CameraDataChannel::~CameraDataChannel() {
    stop_.store(true);
    for (auto& pipe : pipes_) {
        if (pipe->thread.joinable()) {
            pipe->thread.join();
        }
        if (pipe->zap_thread.joinable()) {
            pipe->zap_thread.join();
        }
    }
    // Queued items go unsent; linger 0 lets each context end at once.
    for (std::size_t kind = kKinds; kind-- > 0;) {
        pipes_[kind].reset();
    }
}

const std::string& CameraDataChannel::Url(Kind kind) const {
    return pipes_[kind]->url;
}
// On the sending side this counts messages ZeroMQ accepted, which does not prove arrival; on the
// receiving side, messages a delivery step accepted.
std::uint64_t CameraDataChannel::Passed(Kind kind) const {
    return pipes_[kind]->passed.load();
}
// Includes refused enqueues as well as failed sends and deliveries. Items removed by the clear
// calls or left in a queue at shutdown are not counted.
std::uint64_t CameraDataChannel::Dropped(Kind kind) const {
    return pipes_[kind]->dropped.load();
}

// Makes the queues, then the sockets, then the threads. Sender uses the queue and socket without
// testing them, so this order must hold. When false is returned no sender has been started.
bool CameraDataChannel::InitCameraDataClientChannel() {
    std::uint32_t profileRoom = 0;
    // A capacity given in the options takes precedence, and the strategy manager is then not
    // consulted.
    if (options_.profile_capacity) {
        profileRoom = *options_.profile_capacity;
    } else {
        profileRoom = SeriesStrategyManager::Instance().GetSeriesStrategy()->GetProfileQueueCapacity();
    }
    const std::size_t rooms[kKinds] = {kImageRoom, profileRoom, kEventRoom, kEventRoom};
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        pipes_[kind]->queue = std::make_unique<ItemQueue>(rooms[kind]);
    }
    queues_made_ = true;
    if (!InitNetClient()) {
        return false;
    }
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        pipes_[kind]->thread = std::thread([this, kind] { Sender(static_cast<Kind>(kind)); });
    }
    spdlog::info("CameraDataChannel::InitCameraDataClientChannel() succeffully!");
    spdlog::info("image_url_={}, profile_url_={}, da_url_={}, pulse_url_={}", Url(Image), Url(Profile),
                 Url(Da), Url(Pulse));
    return true;
}

bool CameraDataChannel::InitNetClient() {
    try {
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            Pipe& pipe = *pipes_[kind];
            // Closing an earlier socket first lets the call be repeated after a failure.
            pipe.socket.reset();
            pipe.socket = std::make_unique<zmq::socket_t>(pipe.context, zmq::socket_type::push);
            pipe.socket->set(zmq::sockopt::linger, 0);
            // DA and pulse keep ZeroMQ's default limit. The limits are set before connect because
            // they apply to connections made afterwards.
            if (kind == Image) {
                pipe.socket->set(zmq::sockopt::sndhwm, options_.image_send_high_water_mark);
            } else if (kind == Profile) {
                pipe.socket->set(zmq::sockopt::sndhwm, kProfileSendHighWaterMark);
            }
            // Connect does not wait for the peer, so success here means the URL was accepted, not
            // that the accelerator is reachable.
            pipe.socket->connect(pipe.url);
        }
    } catch (const zmq::error_t&) {
        return false;
    }
    return true;
}

// The receiving side makes no queues, so enqueue calls on such a channel are refused. Threads
// start once the four sockets are bound.
bool CameraDataChannel::InitCameraDataServerChannel() {
    if (!InitNetServer()) {
        return false;
    }
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        pipes_[kind]->thread = std::thread([this, kind] { Receiver(static_cast<Kind>(kind)); });
    }
    spdlog::info("CameraDataChannel::InitCameraDataServerChannel() succeffully!");
    spdlog::info("image_url_={}, profile_url_={}, da_url_={}, pulse_url_={}", Url(Image), Url(Profile),
                 Url(Da), Url(Pulse));
    return true;
}

namespace {

// Answers the context's address checks: only the allowed sender's pipes
// are accepted.
void ServeAddressChecks(std::unique_ptr<zmq::socket_t> handler, const std::string& allowed,
                        const std::atomic<bool>& stop) {
    // The time-out makes an idle handler return to the loop and test `stop`.
    handler->set(zmq::sockopt::rcvtimeo, static_cast<int>(kZapPoll.count()));
    while (!stop.load()) {
        std::vector<zmq::message_t> request;
        try {
            if (!zmq::recv_multipart(*handler, std::back_inserter(request))) {
                continue;
            }
        } catch (const zmq::error_t&) {
            break;
        }
        // A request always gets its answer (the reply socket expects one);
        // one that is not well formed is refused.
        const std::string address = request.size() >= 6 ? request[3].to_string() : std::string();
        // An exact text comparison, which is why the allowed address was normalised beforehand.
        const bool accepted = request.size() >= 6 && address == allowed;
        if (!accepted) {
            spdlog::warn("camera data channel: a pipe from {} refused", address);
        }
        // The reply repeats the request's id so that ZeroMQ can match the two. This is a view into
        // `request`, which must live until the reply has been sent.
        const zmq::const_buffer requestId =
            request.size() >= 2 ? zmq::buffer(request[1].data(), request[1].size()) : zmq::str_buffer("");
        std::array<zmq::const_buffer, 6> reply{
            zmq::str_buffer("1.0"),
            requestId,
            accepted ? zmq::str_buffer("200") : zmq::str_buffer("400"),
            accepted ? zmq::str_buffer("OK") : zmq::str_buffer("address refused"),
            zmq::str_buffer(""),
            zmq::str_buffer("")};
        try {
            zmq::send_multipart(*handler, reply);
        } catch (const zmq::error_t&) {
            break;
        }
    }
    handler.reset();
}

}  // namespace

bool CameraDataChannel::InitNetServer() {
    // An empty allowed_sender switches the check off: no handler is started and no domain is set.
    const std::string allowed =
        options_.allowed_sender.empty() ? std::string() : NormalisedAddress(options_.allowed_sender);
    try {
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            Pipe& pipe = *pipes_[kind];
            pipe.socket.reset();
            // A handler left from an earlier call is kept, because its endpoint is still bound in
            // this context and a second bind would fail.
            if (!allowed.empty() && !pipe.zap_thread.joinable()) {
                auto handler = std::make_unique<zmq::socket_t>(pipe.context, zmq::socket_type::rep);
                handler->set(zmq::sockopt::linger, 0);
                // Bound before the pull socket, so that the first incoming connection already
                // finds a handler.
                handler->bind(kZapEndpoint);
                // The handler socket moves into its thread, which then alone uses and closes it;
                // `mutable` allows moving it out of the capture. stop_ outlives the thread because
                // the destructor joins it.
                pipe.zap_thread = std::thread([allowed, this, owned = std::move(handler)]() mutable {
                    ServeAddressChecks(std::move(owned), allowed, stop_);
                });
            }
            pipe.socket = std::make_unique<zmq::socket_t>(pipe.context, zmq::socket_type::pull);
            pipe.socket->set(zmq::sockopt::linger, 0);
            // Without a time-out a receiver on a quiet pipe would block in recv and not see stop_.
            pipe.socket->set(zmq::sockopt::rcvtimeo, static_cast<int>(options_.receive_timeout.count()));
            if (kind == Profile) {
                pipe.socket->set(zmq::sockopt::rcvhwm, kProfileReceiveHighWaterMark);
            }
            if (!allowed.empty()) {
                // With no security mechanism configured, ZeroMQ consults the handler only for
                // sockets that have a domain.
                pipe.socket->set(zmq::sockopt::zap_domain, "accelerator");
            }
            pipe.socket->bind(pipe.url);
        }
    } catch (const zmq::error_t& error) {
        // Handlers already started keep running after a failure, until the destructor stops them
        // or a repeated call reuses them.
        spdlog::error("{}:{}  {},{},{},{}", "InitNetServer", error.what(), Url(Image), Url(Profile), Url(Da),
                      Url(Pulse));
        return false;
    }
    return true;
}

void CameraDataChannel::Sender(Kind kind) {
    Pipe& pipe = *pipes_[kind];
    while (!stop_.load()) {
        // Declared inside the loop so that the item's reference is given up at the end of each
        // round, not held while waiting for the next one.
        Item item;
        if (!pipe.queue->wait_dequeue_timed(item, kSenderWait)) {
            continue;
        }
        try {
            zmq::message_t message = MessageOf(item);
            // Does not wait, so a stalled peer costs messages instead of blocking the queue. A
            // refused message is destroyed here, which also releases a profile's holder.
            if (pipe.socket->send(message, zmq::send_flags::dontwait)) {
                pipe.passed.fetch_add(1);
            } else {
                pipe.dropped.fetch_add(1);  // at the high-water mark: the accelerator is slow or gone
            }
        } catch (const std::exception& error) {
            // Packing can throw as well as sending; the item is lost and the thread carries on
            // with the next.
            pipe.dropped.fetch_add(1);
            spdlog::warn("camera data channel: {} send failed: {}", kKindNames[kind], error.what());
        }
    }
    // Closed on the thread that used it, as ZeroMQ sockets must not be shared between threads.
    pipe.socket.reset();
}

void CameraDataChannel::Receiver(Kind kind) {
    Pipe& pipe = *pipes_[kind];
    using Step = bool (*)(const CameraDataSink&, const char*, std::size_t);
    // Indexed by Kind, so the order must match the enum.
    static constexpr Step kSteps[kKinds] = {&DeliverImage, &DeliverProfile, &DeliverDa, &DeliverPulse};
    while (!stop_.load()) {
        zmq::message_t message;
        try {
            if (!pipe.socket->recv(message, zmq::recv_flags::none)) {
                continue;  // the receive time-out
            }
        } catch (const zmq::error_t& error) {
            // ETERM means the context is ending and no message can follow; after other errors,
            // such as an interrupted call, receiving is tried again.
            if (error.num() == ETERM) {
                break;
            }
            continue;
        }
        if (kSteps[kind](options_.sink, static_cast<const char*>(message.data()), message.size())) {
            pipe.passed.fetch_add(1);
        } else {
            pipe.dropped.fetch_add(1);
        }
    }
    pipe.socket.reset();
}

// Decoding errors become false, so a malformed message costs one count and not the receiver
// thread.
bool CameraDataChannel::DeliverImage(const CameraDataSink& sink, const char* data, std::size_t size) {
    std::shared_ptr<ImagePacket> image;
    try {
        image = CameraSDKImagePack::FastDeserialization(data, static_cast<unsigned>(size));
    } catch (const std::exception&) {
        return false;
    }
    if (!image) {
        return false;
    }
    // The frame memory reads the 24-byte key right after the pixels.
    const auto& [width, height, bytes] = *image;
    // Computed in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and let a short buffer
    // pass. An image of 640 x 480 needs 307200 + 24 = 307224 bytes.
    if (bytes.size() < std::uint64_t{width} * height + kImageTrailerBytes) {
        return false;
    }
    if (!sink.has_image_space || !sink.has_image_space() || !sink.push_image) {
        return false;
    }
    // The result is not looked at, so the frame counts as passed once it has been handed over.
    sink.push_image(image);
    return true;
}

bool CameraDataChannel::DeliverProfile(const CameraDataSink& sink, const char* data, std::size_t size) {
    RawLineBufferPtr buffer = SplitProfileMessage(data, size);
    if (!buffer || !sink.push_profile) {
        return false;
    }
    sink.push_profile(buffer);  // a full profile path drops it there
    return true;
}

bool CameraDataChannel::DeliverDa(const CameraDataSink& sink, const char* data, std::size_t size) {
    try {
        // The value is decoded just to check the message; the callback receives the event without
        // it.
        if (!CameraSDKDaPack::FastDeserialization(data, static_cast<unsigned>(size))) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    // A missing callback still counts as passed here and for pulses, whereas images and profiles
    // are dropped without theirs.
    if (sink.da_event) {
        sink.da_event();
    }
    return true;
}

bool CameraDataChannel::DeliverPulse(const CameraDataSink& sink, const char* data, std::size_t size) {
    std::shared_ptr<bool> level;
    try {
        level = CameraSDKPulsePack::FastDeserialization(data, static_cast<unsigned>(size));
    } catch (const std::exception&) {
        return false;
    }
    // Tests the pointer, not the level: a decoded false is a valid pulse state.
    if (!level) {
        return false;
    }
    if (sink.pulse) {
        sink.pulse(*level);
    }
    return true;
}

namespace {

// Takes items out in batches of up to ten until a try finds none; overwriting the array releases
// the batch before. Null, meaning no queue was made, does nothing.
template <class Queue>
void Drain(Queue* queue) {
    if (queue == nullptr) {
        return;
    }
    Item items[10];
    while (queue->try_dequeue_bulk(items, 10) != 0) {
    }
}

}  // namespace

bool CameraDataChannel::EnqueueCameraImage(std::shared_ptr<ImagePacket> image) {
    Pipe& pipe = *pipes_[Image];
    // The tests run left to right, so the image is moved from only once the queue and pointer are
    // known to exist. try_enqueue does not allocate: when the room is used up the new item is
    // refused and the older ones stay.
    if (!pipe.queue || !image || !pipe.queue->try_enqueue(Item(std::move(image)))) {
        pipe.dropped.fetch_add(1);
        return false;
    }
    return true;
}

// The message shares the caller's vector until the transport has finished with it, so the caller
// must not alter it after a successful call.
bool CameraDataChannel::EnqueueCameraProfile(std::shared_ptr<std::vector<char>> message) {
    Pipe& pipe = *pipes_[Profile];
    if (!pipe.queue || !message || !pipe.queue->try_enqueue(Item(std::move(message)))) {
        pipe.dropped.fetch_add(1);
        return false;
    }
    return true;
}

bool CameraDataChannel::EnqueueCameraDa(std::shared_ptr<std::uint8_t> value) {
    Pipe& pipe = *pipes_[Da];
    if (!pipe.queue || !value || !pipe.queue->try_enqueue(Item(std::move(value)))) {
        pipe.dropped.fetch_add(1);
        return false;
    }
    return true;
}

bool CameraDataChannel::EnqueueCameraPulse(std::shared_ptr<bool> level) {
    Pipe& pipe = *pipes_[Pulse];
    // `level` is tested as a pointer, so a pulse of false is queued like one of true.
    if (!pipe.queue || !level || !pipe.queue->try_enqueue(Item(std::move(level)))) {
        pipe.dropped.fetch_add(1);
        return false;
    }
    return true;
}

// An item the sender has already taken out is not affected and may still be sent.
void CameraDataChannel::ClearCameraImageQueue() {
    Drain(pipes_[Image]->queue.get());
}
void CameraDataChannel::ClearCameraProfileQueue() {
    Drain(pipes_[Profile]->queue.get());
}
void CameraDataChannel::ClearCameraDaQueue() {
    Drain(pipes_[Da]->queue.get());
}
void CameraDataChannel::ClearCameraPulseQueue() {
    Drain(pipes_[Pulse]->queue.get());
}

void CameraDataChannel::ClearAllQueue() {
    // Set when the client side makes its queues; on a receiving channel there is nothing to clear.
    if (!queues_made_) {
        return;
    }
    ClearCameraImageQueue();
    ClearCameraProfileQueue();
    ClearCameraDaQueue();
    ClearCameraPulseQueue();
}

}  // namespace Quorvane
