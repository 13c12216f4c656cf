/*
 * Drives the local sensor head through a camera library that is loaded at run time. InitCameraSDK
 * loads the library and fills one function pointer per library function, the members whose names
 * end in an underscore. The other methods translate the interface's types into the library's plain
 * integers, call the matching pointer and convert the answer back. They call the pointers without
 * a check, so InitCameraSDK has to run before them. The destructor takes the event handlers out
 * before it lets the library go.
 */
#include "Quorvane/camera/LocalCameraSDK.h"

#include "Quorvane/camera/DynLib.h"
#include "common/runtime/Logger.h"

#include <unistd.h>

#include <array>
#include <utility>

namespace Quorvane {

// Finds the folder of the running executable through /proc/self/exe, so the result does not depend
// on the working directory. If the link cannot be read, the working directory is used instead.
std::string DefaultCameraLibraryFolder() {
    std::array<char, 4096> path{};
    // readlink writes no terminating zero, which is why the string below is built from the
    // returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return "./";
    }
    std::string executable(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    // Keeps the trailing slash, as "./" does: "/opt/app/bin/server" gives "/opt/app/bin/".
    return slash == std::string::npos ? std::string("./") : executable.substr(0, slash + 1);
}

// Stores the folder and name; nothing is loaded until InitCameraSDK.
LocalCameraSDK::LocalCameraSDK(std::string libraryFolder, std::string libraryName)
    : library_folder_(std::move(libraryFolder)), library_name_(std::move(libraryName)) {}

LocalCameraSDK::~LocalCameraSDK() {
    // Without a loaded library there is no handler to remove, and the function pointers must not
    // be called.
    if (!dyn_lib_ || !dyn_lib_->IsLoaded()) {
        return;
    }
    if (RegisterEventHandler_ != nullptr) {
        // Clears the handlers before the library goes, so that it does not call back into an
        // object being destroyed. The loop relies on the event types being consecutive from Image
        // to DAArrived; a type outside that range would keep its handler.
        for (int type = Image; type <= DAArrived; ++type) {
            RegisterEventHandler_(type, nullptr);
        }
    }
    // Once RegisterHardwareInit has been called, the library is let go through Release and no
    // longer through Unload.
    if (hardware_started_) {
        dyn_lib_->Release();
    } else {
        dyn_lib_->Unload();
    }
}

bool LocalCameraSDK::InitCameraSDK() {
    dyn_lib_ = std::make_shared<DynLib>(library_folder_, library_name_);
    if (!dyn_lib_->Load()) {
        utility::LogError("{}", dyn_lib_->DynlibError());
    }
// For GetImageWidth this looks up the symbol "GetImageWidth", casts it to the listed signature and
// stores it in GetImageWidth_. A missing symbol is logged by name and its pointer stays null,
// while the remaining ones are still resolved.
#define QUORVANE_RESOLVE_CAMERA_FUNCTION(name, result, parameters)                \
    name##_ = reinterpret_cast<result(*) parameters>(dyn_lib_->GetSymbol(#name)); \
    if (name##_ == nullptr) {                                                     \
        utility::LogError("GetSymbol \"{}\"  failed!", #name);                    \
    }
    // Expands the macro once per entry of the function list, so a function added to the list is
    // resolved without a change here. The signature in the list has to match the library, because
    // the cast checks nothing.
    QUORVANE_CAMERA_LIBRARY_FUNCTIONS(QUORVANE_RESOLVE_CAMERA_FUNCTION)
#undef QUORVANE_RESOLVE_CAMERA_FUNCTION
    utility::LogInfo("LocalCameraSDK::InitCameraSDK() succeffully!");
    return true;
}

bool LocalCameraSDK::RegisterHardwareInit() {
    const int code = RegisterHardwareInit_();
    // Set before the code is examined, so a failed start also counts as started when the
    // destructor chooses how to let the library go.
    hardware_started_ = true;
    if (code != 0) {
        utility::LogWarning("RegisterHardwareInit failed return code {}", code);
        return false;
    }
    return true;
}

std::int32_t LocalCameraSDK::GetLibVersion(const std::string& serialNumber) {
    return GetLibVersion_(serialNumber.c_str());
}

// A null callback removes the handler of that type, which is how the destructor uses the same
// library function.
void LocalCameraSDK::RegisterEventHandler(ERigsterEventType type, EventCallback callback) {
    RegisterEventHandler_(static_cast<int>(type), callback);
}

void LocalCameraSDK::SetReverseMode(EReverseMode mode) {
    SetReverseMode_(mode);
}

// The library packs both sizes into one word, the first in the upper 16 bits and the second in the
// lower: 0x0A000800 gives 2560 and 2048.
std::pair<std::int32_t, std::int32_t> LocalCameraSDK::GetCmosMaxImageSize() {
    const unsigned int packed = GetCmosMaxDrive_();
    return {static_cast<std::int32_t>(packed >> 16), static_cast<std::int32_t>(packed & 0xFFFFu)};
}

std::int32_t LocalCameraSDK::GetImageWidth() {
    return static_cast<std::int32_t>(GetImageWidth_());
}

std::int32_t LocalCameraSDK::GetImageHeight() {
    return static_cast<std::int32_t>(GetImageHeight_());
}

// The library answers 0 for success, which becomes true here, as in SetROIValues.
bool LocalCameraSDK::SetDriveMode(EImageMode mode) {
    return SetDriveMode_(mode) == 0;
}

// The casts do not check the sign: -1 would go out as 4294967295, so the caller has to pass values
// of zero or more.
bool LocalCameraSDK::SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return SetROI1_(static_cast<unsigned int>(x), static_cast<unsigned int>(y),
                    static_cast<unsigned int>(width), static_cast<unsigned int>(height)) == 0;
}

// Keeps the low byte of the answer and drops the higher bits before the cast, so 0x0102 would read
// as mode 2.
CameraSDK::EImageMode LocalCameraSDK::GetDriveMode() {
    return static_cast<EImageMode>(GetDriveMode_() & 0xFFu);
}

void LocalCameraSDK::SetTriSource(ETriggerSource source) {
    SetTriMode_(source);
}

void LocalCameraSDK::VekSoftTrigger() {
    TricontrolSWTrigger_();
}

// Returns nothing, so a failure shows up in the log alone.
void LocalCameraSDK::SetExtTriggerState(std::uint32_t state) {
    const int answer = SetExtTriggerState_(static_cast<int>(state));
    // -2: the trigger watcher already runs.
    if (answer != 0 && answer != -2) {
        utility::LogError("set_ext_trigger_state_ failed return code {}", answer);
    }
}

void LocalCameraSDK::SetDoorControlEn(bool enable) {
    SetDoorControlEn_(enable ? 1u : 0u);
}

void LocalCameraSDK::SetTriDelayStandard(ETriDelayStandard standard) {
    SetTriDelayStandard_(standard);
}

// A delay of 0 switches the delay off; another value switches it on first and is then written.
void LocalCameraSDK::SetTriDelay(std::uint64_t delay) {
    SetDelayEn_(delay != 0 ? 1u : 0u);
    SetTriDelay_(static_cast<unsigned int>(delay & 0xFFFFFFFFu));
}

// The library takes 32 bits, so the value has to stay below 4294967296; higher bits are cut off.
void LocalCameraSDK::SetTriggerSpace(std::uint64_t space) {
    SetTriSpacing_(static_cast<unsigned int>(space & 0xFFFFFFFFu));
}

// Calls SetReverseMode_io_, a different library function from the SetReverseMode_ behind
// SetReverseMode. The two names are easily confused.
void LocalCameraSDK::SetTraceMode(ETraceMode mode) {
    SetReverseMode_io_(mode);
}

// Limited to 32 bits in the same way as SetTriggerSpace.
void LocalCameraSDK::SetTraceReverseDistance(std::uint64_t distance) {
    SetReverseDistance_(static_cast<unsigned int>(distance & 0xFFFFFFFFu));
}

std::uint32_t LocalCameraSDK::TransferMaxFrameValue() {
    return TransferMaxFrameValue_();
}

std::uint32_t LocalCameraSDK::GetEncoderHz() {
    return GetEncoderFreq_();
}

void LocalCameraSDK::SetExposureNum(std::uint32_t count) {
    SetExposureNum_(count);
}

void LocalCameraSDK::SetExposureTime(std::uint32_t index, std::uint32_t time) {
    SetExposureTime_(index, time);
}

void LocalCameraSDK::SetMasterGroupId(std::uint32_t groupId) {
    // The spelling is that of the library's symbol, which is looked up by this very name;
    // correcting it would make the lookup fail.
    SetMasterConctrolID_(groupId);
}

void LocalCameraSDK::SetMasterState(bool master) {
    SetMasterState_(master ? 1u : 0u);
}

void LocalCameraSDK::SetGlobalControl(bool run) {
    SetGlobalControl_(run ? 1u : 0u);
}

// Reads the state back from the library and not from the last SetGlobalControl call.
std::int32_t LocalCameraSDK::GetGlobalControlState() {
    return static_cast<std::int32_t>(GetGlobalControl_());
}

void LocalCameraSDK::SetRisThresholdValue(std::uint32_t value) {
    SetRisThresholdValue_(value);
}

void LocalCameraSDK::SetStripWidthMin(std::uint32_t value) {
    SetStripWidthMin_(value);
}

void LocalCameraSDK::SetStripWidthMax(std::uint32_t value) {
    SetStripWidthMax_(value);
}

// The strategy is what the library calls the strip data mode; the number passes through unchanged.
void LocalCameraSDK::SetScanStrategy(std::int32_t strategy) {
    SetStripDataMode_(static_cast<unsigned int>(strategy));
}

void LocalCameraSDK::ChangeCollectModel(ECollectType type) {
    SetCollectMode_(type);
}

// Reads back what ChangeCollectModel sets, again from the low byte alone.
CameraSDK::ECollectType LocalCameraSDK::GetCollectMode() {
    return static_cast<ECollectType>(GetCollectMode_() & 0xFFu);
}

// Hands over the bare pointer without a length, so the array has to hold as many values as the
// library reads.
void LocalCameraSDK::SetStripRebuildValue(std::int32_t* values) {
    SetStripRebuildValue_(values);
}

// The interface also passes two doubles, which this implementation ignores; the two integer limits
// alone reach the library.
void LocalCameraSDK::SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper, const double&,
                                       const double&) {
    SetMeasuringRange_(lower, upper);
}

void LocalCameraSDK::SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) {
    SetRoiOffset_(x, y);
}

std::uint64_t LocalCameraSDK::GetSensorTimeStamp() {
    return GetTimerCounter_();
}

std::uint64_t LocalCameraSDK::GetSensorEncoderStamp() {
    return GetEncoderCounter_();
}

void LocalCameraSDK::ResetFrameID() {
    ResetFrameID_();
}

std::int32_t LocalCameraSDK::GetSensorTemperature() {
    return GetSensorTemp_();
}

// A second temperature source beside GetSensorTemperature, read through a library function of its
// own and passed on without scaling.
std::uint32_t LocalCameraSDK::GetSensorDebugTemperature() {
    return static_cast<std::uint32_t>(Temp18b20Read_());
}

float LocalCameraSDK::GetCpuTemperature() {
    return GetCpuTemp_();
}

std::uint64_t LocalCameraSDK::GetStripReleaseNum() {
    return GetStripReleaseNum_();
}

void LocalCameraSDK::ResetStripReleaseNum() {
    ResetStripReleaseNum_();
}

// Counts lost triggers, while GetProfileCallbackDrop counts lost callbacks. Each counter has its
// own reset, so clearing one leaves the other.
std::uint64_t LocalCameraSDK::GetTriggerDrop() {
    return static_cast<std::uint64_t>(GetXtrigLostSta_());
}

void LocalCameraSDK::ResetTriggerDrop() {
    TriggerLostReset_();
}

std::uint64_t LocalCameraSDK::GetProfileCallbackDrop() {
    return GetCallbackLostNum_();
}

void LocalCameraSDK::ResetProfileCallbackDrop() {
    ResetCallbackLostNum_();
}

void LocalCameraSDK::OpenLaser() {
    OpenLaser_();
}

void LocalCameraSDK::CloseLaser() {
    CloseLaser_();
}

void LocalCameraSDK::SetLaserPower(float power) {
    SetLaserPower_(power);
}

void LocalCameraSDK::SetLaserMode(std::uint32_t mode) {
    SetLaserMode_(mode);
}

std::uint32_t LocalCameraSDK::GetDigitalPOTResolution() {
    return GetDigitalPOTResolution_();
}

void LocalCameraSDK::SetOutEvent(std::uint32_t channel, std::uint32_t value) {
    SetOutEvent_(channel, value);
}

void LocalCameraSDK::SetOutWidth(std::uint32_t channel, std::uint32_t value) {
    SetOutWidth_(channel, value);
}

void LocalCameraSDK::SetOutputSWTrigger(std::uint32_t channel) {
    OutputSWTrigger_(channel);
}

void LocalCameraSDK::SetOutDelayEn(std::uint32_t channel, std::uint32_t value) {
    SetOutDelayEn_(channel, value);
}

// Passes the delay on in 64 bits, unlike SetTriDelay. It does not touch the enable state, which
// SetOutDelayEn sets separately.
void LocalCameraSDK::SetOutDelay(std::uint32_t channel, std::uint64_t delay) {
    SetOutDelay_(channel, delay);
}

void LocalCameraSDK::SetOutMode(std::uint32_t channel, std::uint32_t value) {
    SetOutMode_(channel, value);
}

void LocalCameraSDK::SetOutPolarity(std::uint32_t channel, std::uint32_t value) {
    SetOutPolarity_(channel, value);
}

void LocalCameraSDK::WRFifo(std::uint32_t channel) {
    WRFifo_(channel);
}

void LocalCameraSDK::SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) {
    SetExtTriDelayStandard_(channel, value);
}

void LocalCameraSDK::SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) {
    SetDigitalOutputEnState_(channel, value);
}

// Sets just the state; the length of the delay goes through SetDAOutputDelay.
void LocalCameraSDK::SetDADelayEnState(std::uint32_t state) {
    SetDADelayState_(static_cast<int>(state));
}

void LocalCameraSDK::SetDAOutputDelay(std::uint32_t delay) {
    SetDAOutputDelay_(delay);
}

void LocalCameraSDK::DAWrite(std::int32_t value) {
    DAWrite_(value);
}

// Goes to the library's strip write mode; the sampling grid itself is set by SetFpgaSampleParam.
void LocalCameraSDK::SetFpgaSampleStrategy(EFpgaSampleStrategy strategy) {
    SetStripWriteMemMode_(strategy);
}

void LocalCameraSDK::SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX,
                                        std::int32_t step2, std::int32_t count2) {
    SetSampleLightLineParam_(startX, stepX, countX, step2, count2);
}

// The library takes a code here and not a flag: 5 for on and 7 for off.
void LocalCameraSDK::UpdateLedState(bool on) {
    LedControl_(on ? 5u : 7u);
}

void LocalCameraSDK::SetGain(std::uint32_t gain) {
    SetCmosGain_(gain);
}

void LocalCameraSDK::SetSensingMode(ESensingMode mode) {
    SetSensingMode_(mode);
}

// Sets one value at one position per call, whereas SetHDRParam24 passes three ratios at once.
void LocalCameraSDK::SetHDRParam(EKPosition position, std::uint16_t value) {
    SetHDRParam_(position, value);
}

void LocalCameraSDK::SetHDRParam24(double ratio1, double ratio2, double ratio3) {
    SetHDRParam24_(ratio1, ratio2, ratio3);
}

void LocalCameraSDK::SetExternSignalFilter(std::uint32_t width) {
    SetExternSignalFilter_(width);
}

void LocalCameraSDK::SetBrFlag(bool on) {
    SetBrFlag_(on ? 1u : 0u);
}

// Separate from SetFpgaContinuous below, which passes a mode and not a flag; neither call implies
// the other.
void LocalCameraSDK::SetContinuousFlag(bool on) {
    SetContinuousFlag_(on ? 1u : 0u);
}

void LocalCameraSDK::SetFpgaContinuous(EFpgaContinuousMode mode) {
    SetFpgaContinuous_(mode);
}

}  // namespace Quorvane
