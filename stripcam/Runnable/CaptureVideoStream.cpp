#include "stripcam/Runnable/CaptureVideoStream.h"

#include <unistd.h>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Log.h"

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
    device_.ClearBuf();
    return true;
}

bool CaptureVideoStream::SetV4l2Fmt(unsigned int width, unsigned int height) {
    return device_.SetFmt(width, height);
}

bool CaptureVideoStream::ReleaseResource() {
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
    const bool ready = device_.Open(device_name_) &&
                       device_.SetFmt(sensor->GetMaxWidth(), sensor->GetMaxHeight() + 1) &&
                       device_.ReqBufs(buffer_count_) && device_.StreamOn();
    device_ready_ = ready;
    if (ready) {
        log_info("initialize v4l2 succeffully");
    } else {
        log_error("initialize v4l2 error!");
    }
    if (device_.IsOpen()) {
        device_.SetFmt(sensor->GetRoiWidth(), sensor->GetRoiHeight());
    }
}

void CaptureVideoStream::LoopRun() {
    if (device_.AwaitFilledBuffer(device_ready_, kBufferWaitMs) == nullptr) {
        return;
    }
    std::shared_ptr<CmosSensor> sensor = CurrentCmosSensor();
    if (sensor && sensor->GetModel() == CmosSensorModel::IMX252 && !self_test_done_) {
        if (auto callback = self_test_callback_.Get()) {
            (*callback)();
        }
        self_test_done_ = true;
    }
    device_.QBuf();
}

}  // namespace QuorvaneSDK
