/*
 * Stands in for a camera where none is present: settings are accepted without effect and readings
 * come back as fixed neutral values. The region of interest is the one setting that is kept, and
 * its width and height are reported as the image size. The sensor's size and frame limit come from
 * the series strategy chosen at the time of the call, so they can change when the series does.
 */
#include "Quorvane/camera/NonCameraSDK.h"

#include "Quorvane/camera/SeriesStrategyManager.h"
#include "common/runtime/Logger.h"

#include <limits>

namespace Quorvane {

// Reports success without touching a device, so a caller that checks the result carries on as with
// a camera.
bool NonCameraSDK::InitCameraSDK() {
    utility::LogInfo("NonCameraSDK::InitCameraSDK() succeffully!");
    return true;
}

// The values are stored as given, without a range check against the sensor size. Width and height
// come back through GetImageWidth() and GetImageHeight().
bool NonCameraSDK::SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    roi_x_ = x;
    roi_y_ = y;
    roi_width_ = width;
    roi_height_ = height;
    return true;
}

// Before a series is chosen there is no sensor size to report.
std::pair<std::int32_t, std::int32_t> NonCameraSDK::GetCmosMaxImageSize() {
    // The local shared pointer keeps the strategy alive while the size is read through a reference
    // below, even if another series is chosen meanwhile.
    const std::shared_ptr<SeriesStrategy> series = SeriesStrategyManager::Instance().GetSeriesStrategy();
    if (!series) {
        return {0, 0};
    }
    const SeriesStrategy::CmosSize& size = series->GetCmosMaxSize();
    return {static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
}

// A result of 0 can mean that no series is chosen yet, so a caller should not divide by it
// unchecked.
std::uint32_t NonCameraSDK::TransferMaxFrameValue() {
    const std::shared_ptr<SeriesStrategy> series = SeriesStrategyManager::Instance().GetSeriesStrategy();
    return series ? series->GetTransferMaxFrameValue() : 0;
}

bool NonCameraSDK::RegisterHardwareInit() {
    return true;
}

// The argument has no influence; the same number is returned for every name.
std::int32_t NonCameraSDK::GetLibVersion(const std::string&) {
    return 41915;
}

// The callback is neither stored nor called, so code waiting for an event from this class gets
// none.
void NonCameraSDK::RegisterEventHandler(ERigsterEventType, EventCallback) {}

void NonCameraSDK::SetReverseMode(EReverseMode) {}

std::int32_t NonCameraSDK::GetImageWidth() {
    return roi_width_;
}

std::int32_t NonCameraSDK::GetImageHeight() {
    return roi_height_;
}

// Returns true but does not remember the mode, so GetDriveMode() still answers FullResolution
// afterwards.
bool NonCameraSDK::SetDriveMode(EImageMode) {
    return true;
}

CameraSDK::EImageMode NonCameraSDK::GetDriveMode() {
    return FullResolution;
}

void NonCameraSDK::SetTriSource(ETriggerSource) {}

// No frame follows a trigger here; a caller must not wait for one.
void NonCameraSDK::VekSoftTrigger() {}

void NonCameraSDK::SetExtTriggerState(std::uint32_t) {}

void NonCameraSDK::SetDoorControlEn(bool) {}

void NonCameraSDK::SetTriDelayStandard(ETriDelayStandard) {}

void NonCameraSDK::SetTriDelay(std::uint64_t) {}

void NonCameraSDK::SetTriggerSpace(std::uint64_t) {}

void NonCameraSDK::SetTraceMode(ETraceMode) {}

void NonCameraSDK::SetTraceReverseDistance(std::uint64_t) {}

// Constant 0, whatever the encoder does, so a caller deriving a period from it has to handle zero.
std::uint32_t NonCameraSDK::GetEncoderHz() {
    return 0;
}

void NonCameraSDK::SetExposureNum(std::uint32_t) {}

void NonCameraSDK::SetExposureTime(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetMasterGroupId(std::uint32_t) {}

void NonCameraSDK::SetMasterState(bool) {}

void NonCameraSDK::SetGlobalControl(bool) {}

// Stays 0 even after SetGlobalControl(true), because that call keeps nothing.
std::int32_t NonCameraSDK::GetGlobalControlState() {
    return 0;
}

void NonCameraSDK::SetRisThresholdValue(std::uint32_t) {}

void NonCameraSDK::SetStripWidthMin(std::uint32_t) {}

void NonCameraSDK::SetStripWidthMax(std::uint32_t) {}

void NonCameraSDK::SetScanStrategy(std::int32_t) {}

void NonCameraSDK::ChangeCollectModel(ECollectType) {}

// Independent of ChangeCollectModel(), which discards its argument.
CameraSDK::ECollectType NonCameraSDK::GetCollectMode() {
    return ImageCollect;
}

// The pointer is neither read nor kept, so the array stays entirely with the caller.
void NonCameraSDK::SetStripRebuildValue(std::int32_t*) {}

void NonCameraSDK::SetMeasuringRange(const std::uint32_t&, const std::uint32_t&, const double&,
                                     const double&) {}

void NonCameraSDK::SetRoiOffset(const std::uint32_t&, const std::uint32_t&) {}

// The stamp does not advance, so the difference of two readings is 0 and cannot serve as a clock.
std::uint64_t NonCameraSDK::GetSensorTimeStamp() {
    return 0;
}

std::uint64_t NonCameraSDK::GetSensorEncoderStamp() {
    return 0;
}

void NonCameraSDK::ResetFrameID() {}

// An integer has no value for "no reading", so this 0 cannot be told from a measured 0.
// GetCpuTemperature() can make that difference because it returns a float.
std::int32_t NonCameraSDK::GetSensorTemperature() {
    return 0;
}

std::uint32_t NonCameraSDK::GetSensorDebugTemperature() {
    return 0;
}

// NaN compares false with every limit and is unequal even to itself, so a caller has to test for
// it with std::isnan.
float NonCameraSDK::GetCpuTemperature() {
    return std::numeric_limits<float>::quiet_NaN();  // no camera, no reading
}

std::uint64_t NonCameraSDK::GetStripReleaseNum() {
    return 0;
}

// Nothing to reset, as the matching getter returns a constant 0; the same holds for the two other
// drop counters below.
void NonCameraSDK::ResetStripReleaseNum() {}

std::uint64_t NonCameraSDK::GetTriggerDrop() {
    return 0;
}

void NonCameraSDK::ResetTriggerDrop() {}

std::uint64_t NonCameraSDK::GetProfileCallbackDrop() {
    return 0;
}

void NonCameraSDK::ResetProfileCallbackDrop() {}

// Neither the laser's state nor its power or mode is recorded in this class.
void NonCameraSDK::OpenLaser() {}

void NonCameraSDK::CloseLaser() {}

void NonCameraSDK::SetLaserPower(float) {}

void NonCameraSDK::SetLaserMode(std::uint32_t) {}

std::uint32_t NonCameraSDK::GetDigitalPOTResolution() {
    return 0;
}

void NonCameraSDK::SetOutEvent(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetOutWidth(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetOutputSWTrigger(std::uint32_t) {}

void NonCameraSDK::SetOutDelayEn(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetOutDelay(std::uint32_t, std::uint64_t) {}

void NonCameraSDK::SetOutMode(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetOutPolarity(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::WRFifo(std::uint32_t) {}

void NonCameraSDK::SetExtTriDelayStandard(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetDigitalOutputEnState(std::uint32_t, std::uint32_t) {}

void NonCameraSDK::SetDADelayEnState(std::uint32_t) {}

void NonCameraSDK::SetDAOutputDelay(std::uint32_t) {}

void NonCameraSDK::DAWrite(std::int32_t) {}

void NonCameraSDK::SetFpgaSampleStrategy(EFpgaSampleStrategy) {}

void NonCameraSDK::SetFpgaSampleParam(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void NonCameraSDK::UpdateLedState(bool) {}

void NonCameraSDK::SetGain(std::uint32_t) {}

void NonCameraSDK::SetSensingMode(ESensingMode) {}

void NonCameraSDK::SetHDRParam(EKPosition, std::uint16_t) {}

void NonCameraSDK::SetHDRParam24(double, double, double) {}

void NonCameraSDK::SetExternSignalFilter(std::uint32_t) {}

void NonCameraSDK::SetBrFlag(bool) {}

void NonCameraSDK::SetContinuousFlag(bool) {}

void NonCameraSDK::SetFpgaContinuous(EFpgaContinuousMode) {}

}  // namespace Quorvane
