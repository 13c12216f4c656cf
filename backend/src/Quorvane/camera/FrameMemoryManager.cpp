/*
 * Creates, empties and destroys the queues that link the backend's stages. OnStartUp sizes part of
 * them from the series strategy and the rest with fixed numbers, and makes producer tokens from
 * queues that already exist. The Clear methods discard queued elements through Drain but leave
 * queues and tokens in place, so stages can go on using them. The strategy has to be in force
 * before start-up, because without it no queue is built.
 */
#include "Quorvane/camera/FrameMemoryManager.h"

#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/camera/SeriesStrategyManager.h"

#include <stdexcept>

// Matches the extern template declaration in the header: the module base is instantiated here,
// once for the program.
template class Quorvane::utility::Module<Quorvane::FrameMemoryManager>;

namespace Quorvane {
namespace {

// Recovers a queue's element type from its template arguments, so that Drain can declare its
// buffer. The blocking queue is not derived from the plain one and needs its own specialization.
template <class T>
struct QueueElement;
template <class T, class Traits>
struct QueueElement<moodycamel::ConcurrentQueue<T, Traits>> {
    using type = T;
};
template <class T, class Traits>
struct QueueElement<moodycamel::BlockingConcurrentQueue<T, Traits>> {
    using type = T;
};

// Bulks of 10 until one comes back short; elements added meanwhile may stay.
template <class Q>
void Drain(const std::unique_ptr<Q>& queue) {
    // Before start-up and after a reset the pointer is null, and clearing then does nothing.
    if (!queue) {
        return;
    }
    constexpr std::size_t kBulk = 10;
    // The dequeued shared pointers land here; the next bulk overwrites them and the return
    // destroys the rest, which drops the queue's references.
    typename QueueElement<Q>::type items[kBulk];
    // With 25 elements the bulks are 10, 10 and 5, and the 5 ends the loop. With exactly 10 a
    // second call returns 0 and ends it.
    while (queue->try_dequeue_bulk(items, kBulk) == kBulk) {
    }
}

// Passes its numbers on to the queue's constructor: one for the capacity, or three for capacity,
// explicit producers and implicit producers.
template <class Q, class... Args>
std::unique_ptr<Q> MakeQueue(Args... args) {
    return std::make_unique<Q>(args...);
}

}  // namespace

void FrameMemoryManager::OnStartUp() {
    // The shared pointer keeps the strategy alive while its capacity is read, even if another one
    // is put in force meanwhile.
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    if (!strategy) {
        throw std::runtime_error("FrameMemoryManager: no series strategy in force");
    }
    const std::size_t capacity = strategy->GetProfileQueueCapacity();

    profile_ser_queue_ = MakeQueue<decltype(profile_ser_queue_)::element_type>(capacity);
    // The per-sensor frame queues: no explicit producers, at most two implicit ones.
    own_frame_queue_ = MakeQueue<decltype(own_frame_queue_)::element_type>(capacity, 0, 2);
    // For a capacity of 1024 in blocks of 32 the three-number form allocates 31 + 2 * 2 = 35
    // blocks, so that a half-used block of one producer does not eat into the capacity.
    sensor_frame_queue_ = MakeQueue<decltype(sensor_frame_queue_)::element_type>(capacity, 0, 2);
    point_cloud_frame_queue_ = MakeQueue<decltype(point_cloud_frame_queue_)::element_type>(capacity);
    // The token's constructor registers a producer with the queue, so the queue has to exist
    // first. The same order holds for the other tokens below.
    point_cloud_frame_token_ = std::make_unique<ProducerToken>(*point_cloud_frame_queue_);
    sync_frame_queue_ = MakeQueue<decltype(sync_frame_queue_)::element_type>(capacity);
    modbus_queue_ = MakeQueue<decltype(modbus_queue_)::element_type>(1024);
    // A capacity of 4 in blocks of 2 gives two blocks; once they are taken, try_enqueue refuses.
    profinet_measurement_queue_ = MakeQueue<decltype(profinet_measurement_queue_)::element_type>(4);
    ethernet_ip_measurement_queue_ = MakeQueue<decltype(ethernet_ip_measurement_queue_)::element_type>(4);
    digital1_queue_ = MakeQueue<decltype(digital1_queue_)::element_type>(1024);
    digital2_queue_ = MakeQueue<decltype(digital2_queue_)::element_type>(1024);
    analog_queue_ = MakeQueue<decltype(analog_queue_)::element_type>(32);
    ascii_queue_ = MakeQueue<decltype(ascii_queue_)::element_type>(32);
    ethernet_ascii_queue_ = MakeQueue<decltype(ethernet_ascii_queue_)::element_type>(32);
    image_queue_ = MakeQueue<decltype(image_queue_)::element_type>(8);
    sampled_point_cloud_queue_ = MakeQueue<decltype(sampled_point_cloud_queue_)::element_type>(4);
    sampled_point_cloud_token_ = std::make_unique<ProducerToken>(*sampled_point_cloud_queue_);
    notify_msg_queue_ = MakeQueue<decltype(notify_msg_queue_)::element_type>(256);
    notify_msg_token_ = std::make_unique<ProducerToken>(*notify_msg_queue_);
    parsed_light_line_queue_ = MakeQueue<decltype(parsed_light_line_queue_)::element_type>(capacity);
    parsed_light_line_token_ = std::make_unique<ProducerToken>(*parsed_light_line_queue_);
    recon_parsed_light_line_queue_ =
        MakeQueue<decltype(recon_parsed_light_line_queue_)::element_type>(capacity);
    recon_parsed_light_line_token_ = std::make_unique<ProducerToken>(*recon_parsed_light_line_queue_);
    unparsed_light_line_queue_ = MakeQueue<decltype(unparsed_light_line_queue_)::element_type>(capacity);
    unparsed_light_line_token_ = std::make_unique<ProducerToken>(*unparsed_light_line_queue_);
    sampled_profile_queue_ = MakeQueue<decltype(sampled_profile_queue_)::element_type>(capacity);
    sampled_profile_token_ = std::make_unique<ProducerToken>(*sampled_profile_queue_);
    debug_external_signal_pulse_queue_ =
        MakeQueue<decltype(debug_external_signal_pulse_queue_)::element_type>(capacity);
}

// Destroying a queue also destroys the elements still in it, which releases their shared pointers.
// No stage may use a queue from here on, since its pointer becomes null.
void FrameMemoryManager::OnShutDown() {
    // Tokens left behind are detached by their queue; the destructor frees them.
    profile_ser_queue_.reset();
    own_frame_queue_.reset();
    sensor_frame_queue_.reset();
    sync_frame_queue_.reset();
    image_queue_.reset();
    point_cloud_frame_queue_.reset();
    sampled_point_cloud_queue_.reset();
    notify_msg_queue_.reset();
    digital1_queue_.reset();
    digital2_queue_.reset();
    analog_queue_.reset();
    ascii_queue_.reset();
    ethernet_ascii_queue_.reset();
    parsed_light_line_queue_.reset();
    recon_parsed_light_line_queue_.reset();
    unparsed_light_line_queue_.reset();
    debug_external_signal_pulse_queue_.reset();
}

// The queues are emptied one after another, not at one instant. A stage that still runs can move
// an element into a queue already drained, so callers that need them empty together have to stop
// the stages first.
void FrameMemoryManager::ClearCacheBuffer() {
    Drain(profile_ser_queue_);
    Drain(sync_frame_queue_);
    Drain(point_cloud_frame_queue_);
    Drain(modbus_queue_);
    Drain(profinet_measurement_queue_);
    Drain(ethernet_ip_measurement_queue_);
    Drain(ethernet_ascii_queue_);
    Drain(digital1_queue_);
    Drain(digital2_queue_);
    Drain(analog_queue_);
    Drain(ascii_queue_);
    Drain(image_queue_);
    Drain(sampled_point_cloud_queue_);
    // Dequeuing without a token also finds elements that were enqueued with one, so the producer
    // tokens play no part here.
    Drain(unparsed_light_line_queue_);
    Drain(sampled_profile_queue_);
    Drain(parsed_light_line_queue_);
    Drain(recon_parsed_light_line_queue_);
    Drain(debug_external_signal_pulse_queue_);
}

// Drops the waiting sync frames alone and leaves results further along untouched.
void FrameMemoryManager::ClearMultiSensorSyncFrameBuffer() {
    Drain(sync_frame_queue_);
}

// Empties the queues of the network protocols; ClearCacheBuffer drains these four as well.
void FrameMemoryManager::ClearEthernetCacheBuffer() {
    Drain(modbus_queue_);
    Drain(ethernet_ascii_queue_);
    Drain(profinet_measurement_queue_);
    Drain(ethernet_ip_measurement_queue_);
}

void FrameMemoryManager::ClearDigital2CacheBuffer() {
    Drain(digital2_queue_);
}

// These two queues are left alone by ClearCacheBuffer, so a full reset needs both calls.
void FrameMemoryManager::ClearSensorProfileFrameCacheBuffer() {
    Drain(own_frame_queue_);
    Drain(sensor_frame_queue_);
}

}  // namespace Quorvane
