/*
 * Brings up the image device with buffers for a full frame, then turns each dequeued frame from
 * lane order into rows and offers it to the host. The stream thread holds frame_mutex_ from
 * dequeue to requeue, so clearing or closing waits for the frame in flight. The sensor is looked
 * up anew for each frame and supplies the region that the lane layout is built from.
 */
#include "stripcam/Runnable/CaptureVideoStream.h"

#include <unistd.h>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/ImageLaneLayout.h"
#include "stripcam/Runnable/ProfileBuffer.h"

namespace QuorvaneSDK {
namespace {
constexpr int kBufferWaitMs = 100;
}  // namespace

CaptureVideoStream::~CaptureVideoStream() {
    StopBeforeDestruction();
}

bool CaptureVideoStream::RegisterImageBufCallback(std::function<ImageBufCallback> f) {
    image_callback_.Set(std::move(f));
    return true;
}

bool CaptureVideoStream::RegisterCmos252SelfTestSuccessfullyCallback(std::function<void()> f) {
    self_test_callback_.Set(std::move(f));
    return true;
}

bool CaptureVideoStream::VideoBufClear() {
    std::lock_guard<std::mutex> frame(frame_mutex_);  // the frame in flight is queued again first
    device_.ClearBuf();
    return true;
}

bool CaptureVideoStream::SetV4l2Fmt(unsigned int width, unsigned int height) {
    return device_.SetFmt(width, height);
}

bool CaptureVideoStream::ReleaseResource() {
    std::lock_guard<std::mutex> frame(frame_mutex_);
    if (device_.IsOpen()) {
        device_.StreamOff();
        device_.Close();
    }
    device_ready_ = false;
    return true;
}

void CaptureVideoStream::BeforeRun() {
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    if (!sensor) {
        device_ready_ = false;
        log_error("initialize v4l2 error!");
        return;
    }
    std::lock_guard<std::mutex> frame(frame_mutex_);
    // Buffers are requested while the format is the full frame plus one row, which leaves room for
    // the key trailer: at a byte per pixel, 64 x 4 gives 320 bytes where 256 + 32 are needed.
    const bool ready = device_.Open(device_name_) &&
                       device_.SetFmt(sensor->GetMaxWidth(), sensor->GetMaxHeight() + 1) &&
                       device_.ReqBufs(buffer_count_) && device_.StreamOn();
    device_ready_ = ready;
    if (ready) {
        log_info("initialize v4l2 succeffully");
    } else {
        log_error("initialize v4l2 error!");
    }
    // The region format is applied whenever the device is open, even if a later set-up step
    // failed, and its result does not alter device_ready_.
    if (device_.IsOpen()) {
        device_.SetFmt(sensor->GetRoiWidth(), sensor->GetRoiHeight());
    }
}

void CaptureVideoStream::LoopRun() {
    std::unique_lock<std::mutex> frame(frame_mutex_, std::defer_lock);  // held until the frame is queued
    auto* buffer = static_cast<uint8_t*>(device_.AwaitFilledBuffer(device_ready_, kBufferWaitMs, frame));
    if (buffer == nullptr) {
        return;
    }
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    // Reported on the first frame from an IMX252, once per stream object. The flag is set even
    // when no callback is registered, so one registered later is not called.
    if (sensor && sensor->GetModel() == CmosSensorModel::IMX252 && !self_test_done_) {
        if (auto callback = self_test_callback_.Get()) {
            (*callback)();
        }
        self_test_done_ = true;
    }
    // Without a sensor the layout is unknown, so the frame is dropped, but it is still queued
    // below to keep the driver supplied.
    if (sensor) {
        HandleFrame(buffer, device_.BufferLength(device_.Index()), *sensor);
    }
    device_.QBuf();
}

void CaptureVideoStream::HandleFrame(uint8_t* buffer, size_t mapped_bytes, CmosSensor& sensor) {
    const ImageLaneLayout layout{sensor.GetMaxWidth(), sensor.GetMaxHeight(), sensor.GetRoiWidth(),
                                 sensor.GetRoiHeight()};
    if (!ReorderImageLanes(buffer, mapped_bytes, layout, scratch_)) {
        log_error("image buffer of %zu bytes does not hold a %ux%u frame", mapped_bytes, layout.width,
                  layout.height);
        return;
    }
    // Valid only after the reorder, which moves the trailer to directly behind the pixels. The
    // three keys take its first 24 bytes, little-endian.
    const uint8_t* keys = buffer + layout.PixelBytes();
    const uint64_t frame_key = ReadLe64(keys);
    const uint64_t time_key = ReadLe64(keys + 8);
    const int64_t encoder_key = static_cast<int64_t>(ReadLe64(keys + 16));
    log_debug("frameId: %lld, timeStamp: %lld, encoderStamp: %lld \n", static_cast<long long>(frame_key),
              static_cast<long long>(time_key), static_cast<long long>(encoder_key));
    auto callback = image_callback_.Get();
    // The compare is strict: with a threshold of 500, a frame stamped 500 is dropped and 501 is
    // delivered.
    if (callback && stale_frame_threshold_.load() < time_key) {
        (*callback)(layout.width, layout.height, buffer);
    }
}

}  // namespace QuorvaneSDK
