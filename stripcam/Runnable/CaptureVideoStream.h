#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK {

class CmosSensor;

// The image capture device: on its own thread it dequeues one frame at a
// time, puts its pixels into row order in place, and hands it to the image
// callback unless it was captured before the last stop.
class CaptureVideoStream : public Utility::Runnable {
public:
    using ImageBufCallback = void(unsigned int, unsigned int, void*);

    ~CaptureVideoStream() override;

    bool RegisterImageBufCallback(std::function<ImageBufCallback> f);
    bool RegisterCmos252SelfTestSuccessfullyCallback(std::function<void()> f);
    bool VideoBufClear();
    bool SetV4l2Fmt(unsigned int width, unsigned int height);
    bool ReleaseResource();

    void SetStaleFrameThreshold(uint64_t threshold) { stale_frame_threshold_ = threshold; }
    uint64_t GetStaleFrameThreshold() const { return stale_frame_threshold_.load(); }
    void SetMasterFlag(bool master) { master_flag_ = master; }
    bool GetMasterFlag() const { return master_flag_.load(); }
    bool IsDeviceReady() const { return device_ready_.load(); }

protected:
    void BeforeRun() override;
    void LoopRun() override;

private:
    void HandleFrame(uint8_t* buffer, size_t mapped_bytes, CmosSensor& sensor);

    CallbackSlot<ImageBufCallback> image_callback_;
    // Held by the stream thread while it sets the device up and from dequeuing
    // a frame until it queues it again, and by VideoBufClear and
    // ReleaseResource, so no buffer is cleared or unmapped while it is read.
    // The image callback runs under it: it must not clear the buffers.
    std::mutex frame_mutex_;
    DevFOps::V4l2Fd device_;  // buffers and set-up guarded by frame_mutex_
    std::string device_name_ = "/dev/video0";
    uint32_t buffer_count_ = 10;
    CallbackSlot<void()> self_test_callback_;
    std::atomic<bool> self_test_done_{false};
    std::atomic<uint64_t> stale_frame_threshold_{0};
    std::atomic<bool> master_flag_{false};
    std::atomic<bool> device_ready_{false};
    std::vector<uint8_t> scratch_;  // reorder area, reused frame after frame; stream thread only
};

}  // namespace QuorvaneSDK
