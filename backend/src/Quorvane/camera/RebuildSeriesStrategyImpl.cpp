/*
 * Cuts a raw line buffer into records and groups them into packets of one multi-exposure cycle.
 * Both strategies run the same template and differ in the record parser and the queue they hand to
 * it. The half-filled packet and the exposure index belong to the strategy and outlive a call, so
 * a cycle may begin in one buffer and end in the next. The last frame number is kept in the camera
 * manager instead, and a parameter reset leaves it alone.
 */
#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"

#include <map>

namespace Quorvane {
namespace {

// Every exposure gets its slot at once, so records can be assigned by index.
template <class Point>
std::shared_ptr<scan::ParsedLightLinePacket<Point>> NewPacket(std::uint8_t exposureCount) {
    auto packet = std::make_shared<scan::ParsedLightLinePacket<Point>>();
    packet->first = true;
    packet->second.first = 1;
    packet->second.second.resize(exposureCount);
    return packet;
}

// The cycle state of a strategy, shared by both record types.
struct CycleState {
    std::uint8_t exposure_count;
    std::uint64_t min_time_stamp;
    // A reference, unlike the two copies above, so progress within a cycle is written back to the
    // strategy.
    std::uint8_t& exposure_index;
};

// Orders the buffer's records by frame number, drops stale ones, counts lost
// frame numbers and queues one packet per complete multi-exposure cycle.
// A record that does not fit in the bytes ends the walk of the buffer; it and
// the records behind it are dropped and counted.
template <class Point, class Parse, class Enqueue>
void ParseLightLine(const RawLineBufferPtr& held, CycleState state,
                    std::shared_ptr<scan::ParsedLightLinePacket<Point>>& current, Parse parse,
                    Enqueue enqueue) {
    TrackStatisManager& statistics = TrackStatisManager::Instance();
    CamearManager& camera = CamearManager::Instance();
    // These names refer into the buffer itself, so its read position stays where the walk ended.
    auto& [recordCount, position, bytes] = *held;

    // The map sorts by frame number, which lets the loop below find gaps by comparing neighbours.
    std::map<std::uint64_t, scan::LinePointPacket<Point>> records;
    for (std::uint32_t i = 0; i < recordCount; ++i) {
        scan::LinePointPacket<Point> record{};
        if (!parse(position, bytes, record)) {
            // Counts the failed record and all behind it: with 3 announced and the second failing,
            // i is 1 and 2 are added.
            statistics.camera_buffer_malformed_drop.fetch_add(recordCount - i);
            break;
        }
        // Copied first, because the record is moved from in the next statement.
        const std::uint64_t frame = std::get<0>(record);
        records.emplace(frame, std::move(record));  // a repeated frame number keeps the first record
    }

    const std::uint8_t cycle = state.exposure_count;
    std::uint8_t& index = state.exposure_index;
    for (auto& [frame, record] : records) {
        // A stale record leaves the last frame number as it is. If frame 1 is stale and frame 2 is
        // not, with a last number of 0, frame 1 is therefore counted as lost in transport.
        if (std::get<1>(record) < state.min_time_stamp) {
            index = 0;
            continue;
        }
        const std::uint64_t last = camera.last_frame_id_;
        if (frame != last + 1) {
            // Guards the unsigned subtraction, which would wrap when numbers go back. From 3 to 5
            // one frame is counted, from 10 to 5 none.
            if (frame > last) {
                statistics.camera_profile_transport_drop.fetch_add(frame - last - 1);
            }
            // A gap breaks the cycle. The records already in the packet stay there until the next
            // cycle overwrites them.
            index = 0;
        }
        // Set before the search for a cycle start, so frames skipped there do not count as lost
        // later.
        camera.last_frame_id_ = frame;

        // A cycle of one must not come in here: a remainder by 1 is 0, so no frame would ever be
        // accepted as a start.
        if (cycle >= 2 && index == 0) {
            // Packets begin at frame numbers 1, n + 1, 2n + 1, ...
            if (frame % cycle == 1) {
                current->second.second[0] = std::move(record);
                index = 1;
            }
            continue;
        }
        // Reached with index 0 just for single exposures, where the packet is complete at once.
        current->second.second[index] = std::move(record);
        if (index + 1 == cycle) {
            index = 0;
            if (!enqueue(current)) {
                // The whole packet is lost, so the count rises by its number of frames, not by
                // one.
                statistics.profile_reconstruction_trigger_drop.fetch_add(cycle);
            }
            // The queue shares ownership of the packet just handed over, so writing the next cycle
            // into it would change data the reader may be using.
            current = NewPacket<Point>(cycle);
        } else {
            ++index;
        }
    }
}

}  // namespace

RebuildSeriesStrategyImpl::~RebuildSeriesStrategyImpl() = default;

void RebuildSeriesStrategyImpl::StoreParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp,
                                           double xCodeResolution, double zCodeResolution) {
    // With a count of 0 the packet would have no slot to write to.
    exposure_count_ = exposureCount == 0 ? 1 : exposureCount;
    min_time_stamp_ = minTimeStamp;
    x_code_resolution_ = xCodeResolution;
    z_code_resolution_ = zCodeResolution;
    // Gives up a cycle in progress; the next one begins at slot 0.
    current_exposure_index_ = 0;
}

// The base class is built first, so the count already has its default of 1 here.
ArmRebuildSeriesStrategyImpl::ArmRebuildSeriesStrategyImpl()
    : current_packet_(NewPacket<scan::ImgLightPoint>(exposure_count_)) {}

void ArmRebuildSeriesStrategyImpl::ResetParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp,
                                              double xCodeResolution, double zCodeResolution) {
    StoreParam(exposureCount, minTimeStamp, xCodeResolution, zCodeResolution);
    // Must follow StoreParam(), which turns a count of 0 into 1. Old records may remain in the
    // slots, but a cycle fills all of them again before the packet is queued.
    current_packet_->second.second.resize(exposure_count_);
}

bool ArmRebuildSeriesStrategyImpl::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& bytes,
                                                      scan::ImgLinePointPacket& out) {
    return CameraUtility::ParseProfileBuffer(position, bytes, out);
}

void ArmRebuildSeriesStrategyImpl::ParseLightLineData(const RawLineBufferPtr& buffer) {
    if (!buffer) {
        return;
    }
    // An own share keeps the buffer alive during the walk, even if the caller's pointer is changed
    // meanwhile.
    const RawLineBufferPtr held = buffer;
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    ParseLightLine<scan::ImgLightPoint>(
        held, CycleState{exposure_count_, min_time_stamp_, current_exposure_index_}, current_packet_,
        [this](std::uint32_t& position, const std::vector<char>& bytes, scan::ImgLinePointPacket& record) {
            // Goes through the virtual method, so a derived class can replace the record format
            // and keep the cycle logic.
            return ParseProfileBuffer(position, bytes, record);
        },
        [&memory](const std::shared_ptr<scan::ImgParsedLightLinePacket>& packet) {
            return memory.parsed_light_line_queue_->try_enqueue(*memory.parsed_light_line_token_, packet);
        });
}

FpgaRebuildSeriesStrategyImpl::FpgaRebuildSeriesStrategyImpl()
    : current_packet_(NewPacket<scan::LightPointFPGA>(exposure_count_)) {}

void FpgaRebuildSeriesStrategyImpl::ResetParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp,
                                               double xCodeResolution, double zCodeResolution) {
    StoreParam(exposureCount, minTimeStamp, xCodeResolution, zCodeResolution);
    current_packet_->second.second.resize(exposure_count_);
}

void FpgaRebuildSeriesStrategyImpl::ParseLightLineData(const RawLineBufferPtr& buffer) {
    if (!buffer) {
        return;
    }
    const RawLineBufferPtr held = buffer;
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    // Copied so that the parser needs no access to the strategy. The processor strategy stores
    // these resolutions too but does not pass them to its parser.
    const double xResolution = x_code_resolution_;
    const double zResolution = z_code_resolution_;
    ParseLightLine<scan::LightPointFPGA>(
        held, CycleState{exposure_count_, min_time_stamp_, current_exposure_index_}, current_packet_,
        [xResolution, zResolution](std::uint32_t& position, const std::vector<char>& bytes,
                                   scan::FpgaLinePointPacket& record) {
            return CameraUtility::ParseProfileBuffer(position, bytes, record, xResolution, zResolution);
        },
        [&memory](const std::shared_ptr<scan::FpgaParsedLightLinePacket>& packet) {
            // A queue of its own, since the point type differs from that of the processor path.
            return memory.recon_parsed_light_line_queue_->try_enqueue(*memory.recon_parsed_light_line_token_,
                                                                      packet);
        });
}

}  // namespace Quorvane
