#include "stripcam/Runnable/CaptureStripStream.h"

#include <unistd.h>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Log.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {
namespace {
constexpr int kBufferWaitMs = 100;
}  // namespace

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
    if (device_) {
        device_->ClearBuf();
    }
    return true;
}

bool CaptureStripStream::ReleaseResource() {
    if (device_ && device_->IsOpen()) {
        device_->StreamOff();
        device_->Close();
    }
    device_ready_ = false;
    return true;
}

bool CaptureStripStream::QV4l2Buf(unsigned int index) {
    return device_ && device_->QBuf(index);
}

void CaptureStripStream::BeforeRun() {
    series_logic_ = SeriesLogicFactory::GetSeriesLogicInstance();
    DeviceManager* devices = Foundation::SingletonHolder<DeviceManager>::Instance();
    sensor_ = devices->GetCmosSensor();
    device_ = devices->GetV4l2Device();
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
    if (device_->AwaitFilledBuffer(device_ready_, kBufferWaitMs) == nullptr) {
        return;
    }
    device_->QBuf();
}

}  // namespace QuorvaneSDK
