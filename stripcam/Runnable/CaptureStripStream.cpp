/*
 * Runs the strip device through one cycle on the stream thread: set-up, then per round one
 * dequeued buffer that is walked, handed to the host and queued again. The per-series objects come
 * from the device manager and the series logic factory when the thread starts, so the host-side
 * calls cope with a null device before that. frame_mutex_ keeps clearing and closing away from a
 * buffer being walked, while held_index_ lets QV4l2Buf refuse that same buffer without taking the
 * lock.
 */
#include "stripcam/Runnable/CaptureStripStream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {
constexpr int kBufferWaitMs = 100;
}  // namespace

// The thread enters LoopRun through the vtable and uses this class's members, so the stop belongs
// in this body, before either is torn down.
CaptureStripStream::~CaptureStripStream() {
    StopBeforeDestruction();
}

bool CaptureStripStream::RegisterStripBufCallback(std::function<StripBufCallback> f) {
    strip_callback_.Set(std::move(f));
    return true;
}

bool CaptureStripStream::ResetStripReleaseCount() {
    strip_release_count_ = 0;
    return true;
}

bool CaptureStripStream::ResetCallbackLostCount() {
    callback_lost_count_ = 0;
    return true;
}

bool CaptureStripStream::ResetLastFrameId() {
    last_frame_key_ = 0;
    return true;
}

bool CaptureStripStream::StripBufClear() {
    ResetLastFrameId();
    std::lock_guard<std::mutex> frame(frame_mutex_);  // the buffer in flight is queued again first
    if (device_) {
        device_->ClearBuf();
    }
    return true;
}

// The IsOpen check makes a second call skip the device steps. Streaming is switched off before the
// device is closed.
bool CaptureStripStream::ReleaseResource() {
    std::lock_guard<std::mutex> frame(frame_mutex_);
    if (device_ && device_->IsOpen()) {
        device_->StreamOff();
        device_->Close();
    }
    device_ready_ = false;
    return true;
}

// The index is widened to 64 bits before the compare, so even 0xFFFFFFFF becomes 4294967295 and
// cannot match the -1 that stands for no held buffer.
bool CaptureStripStream::QV4l2Buf(unsigned int index) {
    // The buffer this thread is walking goes back to the driver when the walk is done.
    if (held_index_.load() == static_cast<int64_t>(index)) {
        log_error("strip buffer %u is in use and is queued by its stream", index);
        return false;
    }
    return device_ && device_->QBuf(index);
}

void CaptureStripStream::BeforeRun() {
    series_logic_ = SeriesLogicFactory::GetSeriesLogicInstance();
    DeviceManager* devices = Foundation::SingletonHolder<DeviceManager>::Instance();
    std::lock_guard<std::mutex> frame(frame_mutex_);
    sensor_ = devices->GetCmosSensor();
    device_ = devices->GetV4l2Device();
    // The chain stops at the first step that fails, so StreamOn is not reached without a format
    // and requested buffers. A failure leaves the device as that step left it; ReleaseResource
    // closes it if it is open.
    const bool ready = sensor_ && device_ && device_->Open(device_name_) &&
                       device_->SetFmt(sensor_->GetStripWidth(), sensor_->GetStripHeight()) &&
                       device_->ReqBufs(buffer_count_) && device_->StreamOn();
    device_ready_ = ready;
    if (ready) {
        log_info("initialize v4l2 succeffully");
    } else {
        log_error("initialize v4l2 error!");
    }
}

void CaptureStripStream::LoopRun() {
    if (!device_) {
        EndLoop();  // no capture device was built for this series
        return;
    }
    std::unique_lock<std::mutex> frame(frame_mutex_, std::defer_lock);  // held until the buffer is queued
    auto* buffer = static_cast<uint8_t*>(device_->AwaitFilledBuffer(device_ready_, kBufferWaitMs, frame));
    if (buffer == nullptr) {
        return;
    }
    const unsigned index = device_->Index();
    // Set before the callback runs, so a host that queues this index from inside its callback is
    // refused. It is reset after QBuf, which also runs when HandleBuffer returns early.
    held_index_ = index;
    HandleBuffer(buffer, device_->BufferLength(index));
    device_->QBuf();
    held_index_ = -1;
}

void CaptureStripStream::HandleBuffer(uint8_t* buffer, size_t mapped_bytes) {
    std::shared_ptr<StripParseProtocol> protocol =
        series_logic_ ? series_logic_->GetStripParseProtocol() : nullptr;
    const uint32_t sampled = write_mem_mode_ == kSampledWriteMemMode;
    // Sampled mode uses one fixed size for both the trailer and a point; otherwise the series
    // protocol gives them, with 8 bytes each when there is no protocol.
    const uint32_t trailer = sampled ? kSampledBytes : (protocol ? protocol->StripCountNumberOfBytes() : 8);
    const uint32_t point_bytes = sampled ? kSampledBytes : (protocol ? protocol->DataNumberOfBytes() : 8);
    const size_t size = sensor_ ? sensor_->GetStripBufferSize() : 0;
    // The lower bound keeps the trailer offset and the final memset from reaching before the
    // buffer's start; the upper bound keeps them inside the mapping.
    if (size > mapped_bytes || size < std::max<size_t>(trailer, kCountTrailerClearBytes)) {
        log_error("strip buffer of %zu bytes does not hold the %zu-byte layout", mapped_bytes, size);
        return;
    }
    const size_t limit = CountTrailerOffset(size, trailer);
    const uint32_t count = ReadLe32(buffer + limit);
    // Collected in a local and stored once after the walk; a buffer without records thus stores
    // back the key it started with.
    uint64_t last_frame_key = last_frame_key_;
    const ProfileWalk walk = WalkProfileRecords(
        buffer, limit, count, point_bytes, [&](uint32_t i, const ProfileRecordHeader& record) {
            log_debug("strip_index:%d, frameId: %lld, timeStamp: %lld, encoderstamp: %lld, pointCount: %lld ",
                      i + 1, static_cast<long long>(record.frame_key),
                      static_cast<long long>(record.time_key), static_cast<long long>(record.encoder_key),
                      static_cast<long long>(record.point_count));
            last_frame_key = record.frame_key;
        });
    last_frame_key_ = last_frame_key;
    if (walk.corrupt) {
        log_error("strip buffer count %u runs past the buffer; %u records kept", count, walk.records);
    }
    // The host may use the pointer only during the call, since the driver can refill the buffer
    // once it is queued. Without a callback the records are added to the release count instead.
    if (auto callback = strip_callback_.Get()) {
        (*callback)(walk.records, walk.length, buffer);
    } else {
        strip_release_count_ += walk.records;
    }
    // Clears the end of the layout so that an old count is not read again when this buffer comes
    // round.
    std::memset(buffer + size - kCountTrailerClearBytes, 0, kCountTrailerClearBytes);
}

}  // namespace QuorvaneSDK
