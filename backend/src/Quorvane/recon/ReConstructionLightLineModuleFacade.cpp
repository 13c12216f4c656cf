// Single camera and reconstruction settings, forwarded unchanged; callers
// bracket groups of them with the camera batch.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane {
namespace {

// The manager is looked up on every call, not stored, so a forward after a restart reaches the
// current instance. If the manager has not been started, Instance throws and nothing is forwarded.
CamearManager& Camera() { return CamearManager::Instance(); }
scan::ReConstructionLightLineManager& Reconstruction() { return scan::ReConstructionLightLineManager::Instance(); }

}  // namespace

// Writes the field directly, with no setter in between, so the call itself triggers no
// recalculation.
void ReConstructionLightLineModule::SetScanSolution(double step) { Reconstruction().scan_solution_ = step; }
void ReConstructionLightLineModule::SetSampleMethod(std::int32_t method) { Reconstruction().SetSampleMethod(method); }
void ReConstructionLightLineModule::SetMultiExposureIndensitySelIndex(std::int32_t index) {
    Reconstruction().SetMultiExeIntensitySelIndex(index);
}
// The manager's own answer is passed back, so callers can see whether it accepted the change.
bool ReConstructionLightLineModule::SetReversed(bool reversed) { return Reconstruction().SetReversed(reversed); }
void ReConstructionLightLineModule::OpenLaser() { Camera().OpenLaser(); }
void ReConstructionLightLineModule::CloseLaser() { Camera().CloseLaser(); }
void ReConstructionLightLineModule::ResetProfileCallbackDrop() { Camera().ResetProfileCallbackDrop(); }
void ReConstructionLightLineModule::ResetStripReleaseNum() { Camera().ResetStripReleaseNum(); }
// Despite the different name, this is the camera's trigger-drop reset.
void ReConstructionLightLineModule::RestTriggerLost() { Camera().ResetTriggerDrop(); }
std::int32_t ReConstructionLightLineModule::GetCameraGlobalControlState() { return Camera().GetGlobalControlState(); }
// Keeps the low 8 bits before the cast to the enumeration, so 0x101 arrives as 1 and -1 as 255.
// The result is not checked against the named enumerators.
void ReConstructionLightLineModule::SetTraceModel(std::int32_t mode) {
    Camera().SetTraceMode(static_cast<CameraSDK::ETraceMode>(mode & 0xFF));
}
void ReConstructionLightLineModule::SetTriDoorControlEn(bool on) { Camera().SetDoorControlEn(on); }
// The same 8-bit cut as in SetTraceModel: 0x200 arrives as 0.
void ReConstructionLightLineModule::SetTriDelayStandard(std::int32_t standard) {
    Camera().SetTriDelayStandard(static_cast<CameraSDK::ETriDelayStandard>(standard & 0xFF));
}
void ReConstructionLightLineModule::SetLaserPower(float power) { Camera().SetLaserPower(power); }
void ReConstructionLightLineModule::SetLaserMode(std::uint32_t mode) { Camera().SetLaserMode(mode); }
std::uint32_t ReConstructionLightLineModule::GetDigitalPOTResolution() { return Camera().GetDigitalPOTResolution(); }
// Sends the trigger alone. DigitalAlignmentOutput shows the full sequence: event, mode, FIFO
// write, then this trigger.
void ReConstructionLightLineModule::OutputSWTrigger(std::uint32_t channel) { Camera().OutputSWTrigger(channel); }
void ReConstructionLightLineModule::WRFifo(std::uint32_t channel) { Camera().WRFifo(channel); }
void ReConstructionLightLineModule::DAWrite(std::int32_t value) { Camera().DAWrite(value); }
void ReConstructionLightLineModule::SetDADelayEnState(std::uint32_t state) { Camera().SetDADelayEnState(state); }
void ReConstructionLightLineModule::SetDAOutputDelay(std::uint32_t delay) { Camera().SetDAOutputDelay(delay); }
void ReConstructionLightLineModule::SetGain(std::uint32_t gain) { Camera().SetGain(gain); }
void ReConstructionLightLineModule::SetExternSignalFilter(std::uint32_t filter) {
    Camera().SetExternSignalFilter(filter);
}
// Cut to 8 bits as well, so 258 (0x102) selects source 2.
void ReConstructionLightLineModule::SetTriSource(std::int32_t source) {
    Camera().SetTriSource(static_cast<CameraSDK::ETriggerSource>(source & 0xFF));
}
// Spacing, trace-reverse distance and the delays set by SetTriDelayValue and SetOutDelay are 64
// bits wide; keep that width in callers, or large values are cut before they get here.
void ReConstructionLightLineModule::SetTriggerSpace(std::uint64_t spacing) { Camera().SetTriggerSpace(spacing); }
// Channel and event go on as given. The check against the number of output channels is made in
// DigitalAlignmentOutput, not in these single forwards.
void ReConstructionLightLineModule::SetOutEvent(std::uint32_t channel, std::uint32_t event) {
    Camera().SetOutEvent(channel, event);
}
void ReConstructionLightLineModule::SetOutWidth(std::uint32_t channel, std::uint32_t width) {
    Camera().SetOutWidth(channel, width);
}
void ReConstructionLightLineModule::SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t state) {
    Camera().SetDigitalOutputEnState(channel, state);
}
void ReConstructionLightLineModule::SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) {
    Camera().SetExtTriDelayStandard(channel, value);
}
// DigitalAlignmentOutput sets the same mode on the camera directly, so whichever call comes later
// decides the channel's mode.
void ReConstructionLightLineModule::SetOutMode(std::uint32_t channel, std::uint32_t mode) {
    Camera().SetOutMode(channel, mode);
}
void ReConstructionLightLineModule::SetOutDelayEn(std::uint32_t channel, std::uint32_t on) {
    Camera().SetOutDelayEn(channel, on);
}
void ReConstructionLightLineModule::SetOutPolarity(std::uint32_t channel, std::uint32_t polarity) {
    Camera().SetOutPolarity(channel, polarity);
}
void ReConstructionLightLineModule::SetTraceReverseDistance(std::uint64_t distance) {
    Camera().SetTraceReverseDistance(distance);
}
// Applies to the trigger as a whole and takes no channel, unlike SetOutDelay, which delays one
// output.
void ReConstructionLightLineModule::SetTriDelayValue(std::uint64_t delay) { Camera().SetTriDelay(delay); }
void ReConstructionLightLineModule::SetOutDelay(std::uint32_t channel, std::uint64_t delay) {
    Camera().SetOutDelay(channel, delay);
}
// The size the camera reports for its present settings, which SetCameraImageMode also reads after
// changing mode or window.
std::pair<std::int32_t, std::int32_t> ReConstructionLightLineModule::GetCameraImageSize() {
    return Camera().GetImageSize();
}
// The sensor's largest size, not the present window. SetCameraFullImageMode uses it as the full
// window when there is no reconstruction manager.
std::pair<std::int32_t, std::int32_t> ReConstructionLightLineModule::GetCmosMaxImageSize() {
    return Camera().GetCmosMaxImageSize();
}

}  // namespace Quorvane
