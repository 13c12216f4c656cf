#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/Runnable.h"

namespace QuorvaneSDK {

// The image capture device: opens it, then dequeues and re-queues its
// buffers on its own thread.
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
    CallbackSlot<ImageBufCallback> image_callback_;
    DevFOps::V4l2Fd device_;
    std::string device_name_ = "/dev/video0";
    uint32_t buffer_count_ = 10;
    CallbackSlot<void()> self_test_callback_;
    std::atomic<bool> self_test_done_{false};
    std::atomic<uint64_t> stale_frame_threshold_{0};
    std::atomic<bool> master_flag_{false};
    std::atomic<bool> device_ready_{false};
};

}  // namespace QuorvaneSDK
