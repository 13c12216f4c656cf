/*
 * Declares the queues as public members, which the stages reach through the module instance and
 * use directly. Elements travel as shared pointers, so handing one on copies a pointer and not the
 * frame. A traits type fixes the block size at compile time, while the capacity is given when the
 * queue is built at start-up. Where a queue has a producer token beside it, its producer passes
 * that token to try_enqueue. The Clear methods empty groups of queues without replacing them.
 */
#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/records/LightPoint.h"
#include "common/utility/Module.h"
#include "common/utility/PreallocatedQueueTraits.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <concurrentqueue/concurrentqueue.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Quorvane {

// Every queue through which frames and per-frame results travel between the
// backend's threads. It owns the queues and never looks inside an element.
// Blocks are allocated once in OnStartUp; producers use the non-allocating
// enqueue, so a full queue refuses the element and the producer counts it.
// The members are written only by OnStartUp, OnShutDown and the destructor,
// while no stage runs; the queues themselves are safe for any threads, each
// producer token for one thread at a time.
class FrameMemoryManager : public utility::Module<FrameMemoryManager> {
    // Block is the number of elements per block. A block serves one producer at a time, so small
    // queues use small blocks, or a single producer could occupy the whole queue with a few
    // elements.
    template <std::size_t Block>
    using QueueTraits = utility::PreallocatedQueueTraits<Block>;

public:
    // Place of a cloud in its group: the first, a later one, a group of one,
    // the closing one after only the first, the closing one after two or more.
    enum PointCloudSequenceType : std::int32_t {
        // A group of one is marked 16, a group of two 1 and 32, and a group of four 1, 4, 4 and
        // 48. The closing mark thus tells whether there were middle clouds.
        kSequenceFirst = 1,
        kSequenceMiddle = 4,
        kSequenceSingle = 16,
        kSequenceLastAfterFirst = 32,
        kSequenceLast = 48,
    };

    // Separate traits types make queues distinct types even where the block size is equal, so
    // assigning one to another does not compile.
    struct CacheProfileSerTraits : QueueTraits<32> {};
    struct CacheFrameTraits : QueueTraits<32> {};
    struct CacheSyncFrameTraits : QueueTraits<32> {};
    struct PointCloudFrameTraits : QueueTraits<32> {};
    // The 1024 places of this queue make 16 blocks of 64.
    struct CacheModbusTraits : QueueTraits<64> {};
    struct CacheProfinetMeasurementTraits : QueueTraits<2> {};
    struct CacheEthernetIpMeasurementTraits : QueueTraits<2> {};
    struct CacheDigital1Traits : QueueTraits<32> {};
    struct CacheDigital2Traits : QueueTraits<32> {};
    struct CacheAnalogTraits : QueueTraits<2> {};
    // A capacity of 32 in blocks of 4 makes 8 blocks.
    struct CacheAsciiTraits : QueueTraits<4> {};
    struct CacheEthernetAsciiTraits : QueueTraits<2> {};
    struct CacheImageTraits : QueueTraits<2> {};
    struct CacheSampledPointCloudTraits : QueueTraits<2> {};
    struct CacheNotifyMsgTraits : QueueTraits<32> {};
    struct CacheParsedLightLineTraits : QueueTraits<32> {};
    struct CacheReconParsedLightLineTraits : QueueTraits<32> {};
    struct CacheSampledProfileTraits : QueueTraits<32> {};
    struct CacheUnparsedLightLineTraits : QueueTraits<32> {};
    struct DebugExternalSignalPulseTraits : QueueTraits<32> {};

    // Does not block: try_dequeue returns at once when the queue is empty, so its consumer has to
    // poll.
    template <class T, class Traits>
    using Queue = moodycamel::ConcurrentQueue<std::shared_ptr<T>, Traits>;
    // Adds a semaphore to the queue, so that a consumer can sleep in wait_dequeue or
    // wait_dequeue_timed until an element arrives.
    template <class T, class Traits>
    using WaitingQueue = moodycamel::BlockingConcurrentQueue<std::shared_ptr<T>, Traits>;
    using ProducerToken = moodycamel::ProducerToken;

    using MeshEntry = std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<scan::ScanPointCloudMesh>>;
    using RawCloudEntry = std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<scan::ScanProPointCloud>>;
    using PointCloudFrame = std::tuple<
        std::pair<std::tuple<std::string, PointCloudSequenceType, std::uint64_t>, std::uint64_t>,
        std::map<std::string, MeshEntry>, std::map<std::string, RawCloudEntry>, std::shared_ptr<std::string>,
        FrameKey,
        std::pair<std::shared_ptr<scan::ScanPointCloudMesh>, std::shared_ptr<scan::ScanPointCloudMesh>>,
        std::pair<std::shared_ptr<scan::ScanProPointCloud>, std::shared_ptr<scan::ScanProPointCloud>>>;
    using ModbusRecord = std::tuple<std::array<std::uint16_t, 1500>, FrameKey>;
    using ProfinetRecord = std::tuple<std::array<std::uint8_t, 800>, FrameKey>;
    using EthernetIpRecord = std::array<std::uint8_t, 420>;
    using AnalogRecord = std::tuple<std::uint32_t, std::int64_t>;
    using ExternalSignalPulse = std::tuple<std::uint64_t, bool>;

    // Drains every stage queue except the notification and the per-sensor
    // frame queues.
    void ClearCacheBuffer();
    // Empties sync_frame_queue_ alone.
    void ClearMultiSensorSyncFrameBuffer();
    // Empties the Modbus, Profinet, EtherNet/IP and Ethernet ASCII queues and leaves the serial
    // stages of the pipeline as they are.
    void ClearEthernetCacheBuffer();
    void ClearDigital2CacheBuffer();
    // Empties own_frame_queue_ and sensor_frame_queue_, which ClearCacheBuffer does not touch.
    void ClearSensorProfileFrameCacheBuffer();

    std::unique_ptr<WaitingQueue<std::string, CacheProfileSerTraits>> profile_ser_queue_;
    // This queue and the next have the same type, so the compiler does not notice when the two are
    // mixed up.
    std::unique_ptr<Queue<SensorFrameProfileData, CacheFrameTraits>> own_frame_queue_;
    std::unique_ptr<Queue<SensorFrameProfileData, CacheFrameTraits>> sensor_frame_queue_;
    std::unique_ptr<Queue<MatchedProfileType, CacheSyncFrameTraits>> sync_frame_queue_;
    // Carries matched profiles, not clouds; PointCloudFrame elements travel in
    // sampled_point_cloud_queue_.
    std::unique_ptr<Queue<MatchedProfileType, PointCloudFrameTraits>> point_cloud_frame_queue_;
    // Made from point_cloud_frame_queue_ and valid for that queue alone. Elements enqueued with
    // one token leave the queue in the order they went in.
    std::unique_ptr<ProducerToken> point_cloud_frame_token_;
    std::unique_ptr<Queue<ModbusRecord, CacheModbusTraits>> modbus_queue_;
    std::unique_ptr<Queue<ProfinetRecord, CacheProfinetMeasurementTraits>> profinet_measurement_queue_;
    std::unique_ptr<Queue<EthernetIpRecord, CacheEthernetIpMeasurementTraits>> ethernet_ip_measurement_queue_;
    // The two digital queues block their consumers, so an output thread can sleep until a value
    // arrives.
    std::unique_ptr<WaitingQueue<std::int64_t, CacheDigital1Traits>> digital1_queue_;
    std::unique_ptr<WaitingQueue<std::int64_t, CacheDigital2Traits>> digital2_queue_;
    std::unique_ptr<Queue<AnalogRecord, CacheAnalogTraits>> analog_queue_;
    std::unique_ptr<Queue<std::string, CacheAsciiTraits>> ascii_queue_;
    std::unique_ptr<Queue<std::string, CacheEthernetAsciiTraits>> ethernet_ascii_queue_;
    std::unique_ptr<Queue<ImageFrame, CacheImageTraits>> image_queue_;
    // Holds just 4 elements, since one frame can carry whole meshes and raw clouds by shared
    // pointer.
    std::unique_ptr<Queue<PointCloudFrame, CacheSampledPointCloudTraits>> sampled_point_cloud_queue_;
    std::unique_ptr<ProducerToken> sampled_point_cloud_token_;
    // Not drained by ClearCacheBuffer, so messages queued before a clear are still delivered.
    std::unique_ptr<Queue<std::string, CacheNotifyMsgTraits>> notify_msg_queue_;
    std::unique_ptr<ProducerToken> notify_msg_token_;
    std::unique_ptr<Queue<scan::ImgParsedLightLinePacket, CacheParsedLightLineTraits>>
        parsed_light_line_queue_;
    std::unique_ptr<ProducerToken> parsed_light_line_token_;
    // Takes the FPGA's parsed lines, while parsed_light_line_queue_ takes those parsed from
    // images; the packet types differ.
    std::unique_ptr<Queue<scan::FpgaParsedLightLinePacket, CacheReconParsedLightLineTraits>>
        recon_parsed_light_line_queue_;
    std::unique_ptr<ProducerToken> recon_parsed_light_line_token_;
    std::unique_ptr<Queue<scan::SampledProfilePacket, CacheSampledProfileTraits>> sampled_profile_queue_;
    std::unique_ptr<ProducerToken> sampled_profile_token_;
    // A waiting queue, so the thread that parses raw lines can sleep while no buffer is there.
    std::unique_ptr<WaitingQueue<RawLineBuffer, CacheUnparsedLightLineTraits>> unparsed_light_line_queue_;
    std::unique_ptr<ProducerToken> unparsed_light_line_token_;
    std::unique_ptr<Queue<ExternalSignalPulse, DebugExternalSignalPulseTraits>>
        debug_external_signal_pulse_queue_;

protected:
    // Throws std::runtime_error when no series strategy is in force, before a queue has been made.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    // Lets the module base call the private constructor; other code cannot create a second set of
    // queues.
    friend class utility::Module<FrameMemoryManager>;
    FrameMemoryManager() = default;
};

}  // namespace Quorvane

// Keeps including files from instantiating the module base themselves; the one instantiation is in
// the .cpp.
extern template class Quorvane::utility::Module<Quorvane::FrameMemoryManager>;
