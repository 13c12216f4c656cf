#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK {

class CmosSensor;
class SeriesLogic;
namespace DevFOps {
class V4l2Base;
}

// The strip (line-centre) capture device: on its own thread it dequeues one
// filled profile buffer at a time, walks its records within the buffer,
// hands it to the strip callback and gives it back to the driver.
class CaptureStripStream : public Utility::Runnable {
public:
    using StripBufCallback = void(unsigned int, unsigned int, void*);

    ~CaptureStripStream() override;

    bool RegisterStripBufCallback(std::function<StripBufCallback> f);
    bool ResetStripReleaseCount();
    bool ResetCallbackLostCount();
    bool ResetLastFrameId();
    bool StripBufClear();
    bool ReleaseResource();
    bool QV4l2Buf(unsigned int index);

    uint64_t GetStripReleaseCount() const { return strip_release_count_.load(); }
    uint64_t GetCallbackLostCount() const { return callback_lost_count_.load(); }
    uint64_t GetLastFrameKey() const { return last_frame_key_.load(); }
    void SetWriteMemMode(uint32_t mode) { write_mem_mode_ = mode; }
    void SetStaleFrameThreshold(uint64_t threshold) { stale_frame_threshold_ = threshold; }
    void SetMasterFlag(bool master) { master_flag_ = master; }
    bool GetMasterFlag() const { return master_flag_.load(); }
    // Whether BeforeRun opened, formatted and started the device.
    bool IsDeviceReady() const { return device_ready_.load(); }

protected:
    void BeforeRun() override;
    void LoopRun() override;

private:
    // Walks one filled buffer, hands it to the host and clears its count.
    void HandleBuffer(uint8_t* buffer, size_t mapped_bytes);

    CallbackSlot<StripBufCallback> strip_callback_;
    std::string device_name_ = "/dev/video1";
    uint32_t buffer_count_ = 18;
    std::atomic<uint64_t> strip_release_count_{0};
    std::atomic<uint64_t> callback_lost_count_{0};
    std::atomic<uint64_t> last_frame_key_{0};
    std::atomic<uint32_t> write_mem_mode_{0};
    std::atomic<uint64_t> stale_frame_threshold_{0};
    // Held by the stream thread while it sets the device up and from dequeuing
    // a buffer until it queues it again, and by StripBufClear and
    // ReleaseResource, so no buffer is cleared or unmapped while it is walked.
    // The strip callback runs under it: it must not clear the buffers.
    std::mutex frame_mutex_;
    // Set in BeforeRun on the stream thread, used by it and, once it has
    // stopped, by ReleaseResource.
    std::shared_ptr<CmosSensor> sensor_;
    std::shared_ptr<DevFOps::V4l2Base> device_;  // guarded by frame_mutex_ outside the stream thread
    std::shared_ptr<SeriesLogic> series_logic_;
    std::atomic<bool> master_flag_{false};
    std::atomic<bool> device_ready_{false};
    std::atomic<int64_t> held_index_{-1};  // the buffer the stream thread holds, -1 for none
};

}  // namespace QuorvaneSDK
