// The exported operations besides start-up and events: almost all pass one
// call on to one device; the few with logic of their own say so.

#include <unistd.h>

#include <atomic>
#include <cmath>

#include "stripcam/Devices/DaChip.h"
#include "stripcam/Devices/DigitalPOT.h"
#include "stripcam/Devices/Laser.h"
#include "stripcam/Devices/RangeLed.h"
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"
#include "stripcam/Log.h"
#include "stripcam/QuorvaneApi.h"
#include "stripcam/QuorvaneApiSupport.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"

using namespace QuorvaneSDK;
using namespace QuorvaneSDK::Api;

namespace {

// Turns a flat C interface into calls on the devices, the FPGA logic and the two capture streams.
// Status functions answer 0 or -1, value getters mark failure with kErrorValue or its 64-bit
// counterpart, and void functions give the caller no sign of a dropped call. Where a setting
// concerns both the FPGA and the host side, the FPGA is written first, and the parser, stream or
// notification follows. SetGlobalControl keeps one atomic flag between start and stop, and the
// master flags left by SetMasterState decide how its stop marks stale frames.
constexpr useconds_t kLaserSettleUs = 50000;
constexpr useconds_t kAcquisitionDrainUs = 1000000;

// Set by SetGlobalControl(1) until the next SetGlobalControl(0).
std::atomic<bool> is_enable_status{false};

// Holds its own shared pointer, so the sensor cannot go away between the null test and the model
// query. Without a sensor the answer is false, which makes the model-specific setters below do
// nothing.
bool SensorIs(CmosSensorModel model) {
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    return sensor && sensor->GetModel() == model;
}

}  // namespace

extern "C" {

// ---- CMOS readout, region of interest and image size -----------------------

int SetDriveMode(unsigned int mode) {
    log_trace_function();
    return SensorStatus([&](CmosSensor& sensor) { return sensor.SetReadoutDriveMode(mode); });
}

unsigned int GetDriveMode(void) {
    log_trace_function();
    return SensorValue([](CmosSensor& sensor) { return sensor.GetReadoutDriveMode(); });
}

int SetROI1(unsigned int left, unsigned int top, unsigned int width, unsigned int height) {
    log_trace_function();
    return SensorStatus([&](CmosSensor& sensor) { return sensor.SetROI(left, top, width, height); });
}

int SetReverseMode(unsigned int direction) {
    log_trace_function();
    return SensorStatus([&](CmosSensor& sensor) { return sensor.SetReadoutDriveDirection(direction); });
}

unsigned int GetImageWidth(void) {
    log_trace_function();
    return SensorValue([](CmosSensor& sensor) { return sensor.GetRoiWidth(); });
}

unsigned int GetImageHeight(void) {
    log_trace_function();
    return SensorValue([](CmosSensor& sensor) { return sensor.GetRoiHeight(); });
}

// Packs both limits into one word, width in the upper 16 bits and height in the lower. A sensor of
// 2048 x 1024 gives 0x08000400; the caller gets the width with a shift by 16 and the height with a
// mask of 0xFFFF. The height must stay below 65536, or it would run into the width bits.
unsigned int GetCmosMaxDrive(void) {
    log_trace_function();
    return SensorValue(
        [](CmosSensor& sensor) { return (sensor.GetMaxWidth() << 16) | sensor.GetMaxHeight(); });
}

unsigned int TransferMaxFrameValue(void) {
    log_trace_function();
    return SensorValue([](CmosSensor& sensor) { return sensor.TransferMaxFrameValue(); });
}

// ---- trigger ---------------------------------------------------------------

int SetTriMode(unsigned int mode) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetTriMode(mode); });
}

int TricontrolSWTrigger(void) {
    log_trace_function();
    return FpgaStatus([](FpgaLogic& fpga) { return fpga.ControlSoftwareTrigger(); });
}

int SetTriSpacing(unsigned int spacing) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetTriSpacing(spacing); });
}

// Not the inverse of SetTriSpacing: the host test sets 100 microseconds and reads 5000 ticks of 20
// ns. Feeding the result back into the setter would make the spacing 50 times longer.
unsigned int GetTriSpacing(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetTriSpacing(); }, kErrorValue);
}

int SetDoorControlEn(unsigned int state) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetDoorControlEn(state); });
}

unsigned int GetDoorControlEn(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetDoorControlEn(); }, kErrorValue);
}

int SetTriDelayStandard(unsigned int standard) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetTriDelayStandard(standard); });
}

unsigned int GetTriDelayStandard(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetTriDelayStandard(); }, kErrorValue);
}

int SetDelayEn(unsigned int state) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetDelayEn(state); });
}

int SetTriDelay(unsigned int delay) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetTriDelay(delay); });
}

unsigned int GetTriDelay(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetTriDelay(); }, kErrorValue);
}

int SetExternSignalFilter(unsigned int width) {
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetExtinWidth(width); });
}

unsigned int GetXtrigLostSta(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetXtrigLostSta(); }, kErrorValue);
}

int TriggerLostReset(void) {
    log_trace_function();
    return FpgaStatus([](FpgaLogic& fpga) { return fpga.TriggerLostReset(); });
}

// ---- encoder and reverse motion --------------------------------------------

int SetReverseMode_io(unsigned int mode) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetReverseMode(mode); });
}

unsigned int GetReverseMode_io(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetReverseMode(); }, kErrorValue);
}

int SetReverseDistance(unsigned int distance) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetReverseDistance(distance); });
}

// There are two ways to fail, and the caller sees the same marker for both: the lambda returns
// kErrorValue when the pair's first member is false, and the last argument gives FpgaValue the
// same value to fall back on.
unsigned int GetReverseDistance(void) {
    log_trace_function();
    return FpgaValue(
        [](FpgaLogic& fpga) {
            const std::pair<bool, uint32_t> distance = fpga.GetReverseDistance();
            return distance.first ? distance.second : kErrorValue;
        },
        kErrorValue);
}

unsigned int GetEncoderFreq(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetEncoderFreq(); }, kErrorValue);
}

// The counter is 64 bits wide, so it has an error marker of its own width. A caller must compare
// with the 64-bit marker, not the one that the 32-bit getters use.
uint64_t GetEncoderCounter(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetEncoderCounter(); }, kErrorValue64);
}

// ---- exposure, gain and HDR --------------------------------------------------

int SetExposureNum(unsigned int count) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetExposureNum(count); });
}

unsigned int GetExposureNum(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetExpNum(); }, kErrorValue);
}

// Has no return value, so a call made while no sensor exists changes nothing and the caller is not
// told.
void SetCmosGain(unsigned int gain) {
    if (std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor()) {
        sensor->SetGain(gain);
    }
}

// The ratios reach the FPGA only when the fitted sensor is the GSPRINT6502BSI. For other models,
// or with no sensor, the call is dropped silently, so a host must not take its return as proof
// that the ratios are in force.
void SetHDRParam24(double ratio1, double ratio2, double ratio3) {
    if (SensorIs(CmosSensorModel::GSPRINT6502BSI)) {
        FpgaDo([&](FpgaLogic& fpga) { fpga.SetHDRParam(ratio1, ratio2, ratio3); });
    }
}

// ---- multi-sensor control and acquisition ------------------------------------

int SetMasterConctrolID(unsigned int id) {
    log_trace_function();
    // FpgaDo hands back no status here, so the 0 below says only that the call was made.
    // GetMasterConctrolID shows what the FPGA holds.
    FpgaDo([&](FpgaLogic& fpga) { fpga.SetMasterConctrolID(id); });
    return 0;
}

unsigned int GetMasterConctrolID(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetMasterConctrolID(); }, kErrorValue);
}

// The FPGA receives the number as given, while both streams get it reduced to a flag, so 1 and 2
// look the same to them. SetGlobalControl reads those flags when it stops, so the role must be set
// before the stop it is meant to affect.
int SetMasterState(unsigned int state) {
    log_trace_function();
    FpgaDo([&](FpgaLogic& fpga) { fpga.SetMasterState(state); });
    Runnables()->GetStripStream()->SetMasterFlag(state != 0);
    Runnables()->GetVideoStream()->SetMasterFlag(state != 0);
    return 0;
}

unsigned int GetMasterState(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetMasterState(); }, kErrorValue);
}

// Starts with 1 and stops with 0; other values go to the FPGA and have no further effect here. A
// stop that follows a start blocks its caller for about one second, so it does not belong on a
// thread that has to stay responsive. The result is 0 in each case.
int SetGlobalControl(unsigned int state) {
    log_trace_function();
    if (state == 1) {
        // Raised before the FPGA is told to start, so that a stop from another thread just after
        // the start already finds the flag and waits.
        is_enable_status = true;
    }
    // On a stop this must come before the wait below: the source is switched off first, and only
    // then can the remaining frames run out.
    FpgaDo([&](FpgaLogic& fpga) { fpga.SetGlobalControl(state); });
    if (state == 0) {
        // Frames already on their way are let through before the cut.
        if (is_enable_status.exchange(false)) {
            // The exchange clears the flag in the same step that reads it. Of two stops after one
            // start, only the first sleeps; the second goes straight on to set the thresholds
            // again.
            usleep(kAcquisitionDrainUs);
        }
        // Read after the wait, so the mark lies behind the frames that came in during it. Read
        // earlier, it would be a full drain period too low.
        const uint64_t now = GetTimerCounter();
        std::shared_ptr<CaptureStripStream> strip = Runnables()->GetStripStream();
        std::shared_ptr<CaptureVideoStream> video = Runnables()->GetVideoStream();
        // Each stream decides by its own master flag. With the counter at 8000, a stream without
        // the flag gets 8000 as its threshold and a master stream gets 0.
        strip->SetStaleFrameThreshold(strip->GetMasterFlag() ? 0 : now);
        video->SetStaleFrameThreshold(video->GetMasterFlag() ? 0 : now);
    }
    return 0;
}

unsigned int GetGlobalControl(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetGlobalControl(); }, kErrorValue);
}

int SetCollectMode(unsigned int mode) {
    log_trace_function();
    // A mode that the FPGA refuses ends the call here, so listeners never hear of a change that
    // did not happen.
    if (FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetCollectMode(mode); }) != 0) {
        return -1;
    }
    Notify(Notification::CollectModeChanged);
    // Mode 1 sends a second notification, always after the general one, so listeners learn of the
    // new mode before they are told about the exposure. Other modes send just the first.
    if (mode == 1) {
        Notify(Notification::ExposureConfigured);
    }
    return 0;
}

unsigned int GetCollectMode(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetCollectMode(); }, kErrorValue);
}

int ResetFrameID(void) {
    log_trace_function();
    // The FPGA restarts its numbering before the buffers are emptied. In the opposite order,
    // frames with old numbers could arrive after the clearing and stay among the new ones. If the
    // reset fails, both buffers keep their content, which still matches the old numbering.
    if (FpgaStatus([](FpgaLogic& fpga) { return fpga.ResetFrameID(); }) != 0) {
        return -1;
    }
    Runnables()->GetStripStream()->StripBufClear();
    Runnables()->GetVideoStream()->VideoBufClear();
    return 0;
}

// Also used by SetGlobalControl to get the time mark for its stale-frame thresholds.
uint64_t GetTimerCounter(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetTimerCounter(); }, kErrorValue64);
}

// ---- strip extraction --------------------------------------------------------

int SetRisThresholdValue(unsigned int value) {
    log_trace_function();
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    // Without a series the factor is 1, so the caller's value goes through unscaled.
    const float coefficient = series ? series->GetRisingEdgeThresholdCoeff() : 1.0f;
    // The product is cut to a whole number, not rounded: 33 with a factor of 0.5 gives 16.5 and is
    // written as 16. The bound used next is the largest float below 2^32, and the test is needed
    // because converting a float outside the range of uint32_t is undefined in C++.
    const float scaled = static_cast<float>(value) * coefficient;
    // The FPGA keeps at most 255; a product beyond 32 bits is clamped, not converted.
    const uint32_t written = scaled < 4294967040.0f ? static_cast<uint32_t>(scaled) : 0xFFFFFFFFu;
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetRisThresholdValue(written); });
}

// Does not undo the series factor. If 40 was set with a factor of 0.5, the FPGA was given 20, so
// the number read here need not equal the one the host passed in.
unsigned int GetRisThresholdValue(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetRisThresholdValue(); }, kErrorValue);
}

int SetStripWidthMin(unsigned int width) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetStripWidthMin(width); });
}

unsigned int GetStripWidthMin(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetStripWidthMin(); }, kErrorValue);
}

int SetStripWidthMax(unsigned int width) {
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetStripWidthMax(width); });
}

unsigned int GetStripWidthMax(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetStripWidthMax(); }, kErrorValue);
}

// The notification goes out only after the FPGA has accepted the mode, so a listener that reads
// the mode back finds the new one in place.
int SetStripDataMode(unsigned int mode) {
    log_trace_function();
    if (FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetStripDataMode(mode); }) != 0) {
        return -1;
    }
    Notify(Notification::StripDataModeChanged);
    return 0;
}

unsigned int GetStripDataMode(void) {
    log_trace_function();
    return FpgaValue([](FpgaLogic& fpga) { return fpga.GetStripDataMode(); }, kErrorValue);
}

// The pointer is passed on as it came, with no size and no look at its content. The caller must
// supply a record in the layout that FpgaLogic expects and keep it valid for the duration of the
// call.
int SetStripRebuildValue(void* record) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetStripRebuildValue(record); });
}

int SetMeasuringRange(unsigned int lower, unsigned int upper) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetMeasuringRange(lower, upper); });
}

int SetRoiOffset(unsigned int x, unsigned int y) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetRoiOffset(x, y); });
}

int SetSampleLightLineParam(int start_x, int step_x, int count_x, int step2, int count2) {
    return FpgaStatus([&](FpgaLogic& fpga) {
        return fpga.SetSampleLightLineParam(start_x, step_x, count_x, step2, count2);
    });
}

// The FPGA and the strip stream have to work in the same mode. The stream is switched second and
// only on success, because after a refusal it would otherwise follow a mode that the FPGA is not
// using.
int SetStripWriteMemMode(unsigned int mode) {
    if (FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetStripWriteMemMode(mode); }) != 0) {
        return -1;
    }
    Runnables()->GetStripStream()->SetWriteMemMode(mode);
    return 0;
}

// The same value goes to the FPGA and to the parser that reads its strips, since the two must
// agree on it. While no series exists there is no parser to tell, and only the FPGA is set; a
// series created later is not caught up by this function.
void SetBrFlag(unsigned int value) {
    FpgaDo([&](FpgaLogic& fpga) { fpga.SetBrFlag(value); });
    if (std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance()) {
        series->GetStripParseProtocol()->SetBrFlag(value);
    }
}

// Works in two places like SetBrFlag; on the parser the matching setter is called SetCFlag.
void SetContinuousFlag(unsigned int value) {
    FpgaDo([&](FpgaLogic& fpga) { fpga.SetContinuousFlag(value); });
    if (std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance()) {
        series->GetStripParseProtocol()->SetCFlag(value);
    }
}

// Unlike SetContinuousFlag, this touches the FPGA alone and leaves the parser as it is, and it
// acts only with the GSPRINT6502BSI sensor.
void SetFpgaContinuous(unsigned int value) {
    if (SensorIs(CmosSensorModel::GSPRINT6502BSI)) {
        FpgaDo([&](FpgaLogic& fpga) { fpga.SetFpgaContinuous(value); });
    }
}

// ---- image filters -------------------------------------------------------------

#define QUORVANE_IMAGE_FILTER(Name)                         \
    void Name(unsigned int value) {                         \
        FpgaDo([&](FpgaLogic& fpga) { fpga.Name(value); }); \
    }

// Each line defines a whole exported function, which is why no semicolon follows. The name serves
// twice, as the exported symbol and as the FpgaLogic method it calls, so renaming the method
// changes the interface that hosts look up by name. The functions return nothing, so a host cannot
// learn from them whether a value took effect.
QUORVANE_IMAGE_FILTER(SetBinEnable)
QUORVANE_IMAGE_FILTER(SetHotpixelEnable)
QUORVANE_IMAGE_FILTER(SetObOffset)
QUORVANE_IMAGE_FILTER(SetBriThresMax)
QUORVANE_IMAGE_FILTER(SetBriThresMin)
QUORVANE_IMAGE_FILTER(SetEnhanceEnable)
QUORVANE_IMAGE_FILTER(SetEnhanceThresMax)
QUORVANE_IMAGE_FILTER(SetEnhanceThresMin)
QUORVANE_IMAGE_FILTER(SetEnhanceThresNum)
QUORVANE_IMAGE_FILTER(SetEnhanceGain)
QUORVANE_IMAGE_FILTER(SetMedianFilterEnable)
QUORVANE_IMAGE_FILTER(SetErosionFilterEnable)
QUORVANE_IMAGE_FILTER(SetErosionThresMax)
QUORVANE_IMAGE_FILTER(SetErosionThresMin)
QUORVANE_IMAGE_FILTER(SetErosionThresNum)
QUORVANE_IMAGE_FILTER(SetErosionFilterStrategy)
#undef QUORVANE_IMAGE_FILTER

// ---- digital outputs and the DA path -------------------------------------------

int SetOutWidth(unsigned int channel, unsigned int width) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutWidth(channel, width); });
}

unsigned int GetOutWidth(unsigned int channel) {
    log_trace_function();
    return FpgaValue([&](FpgaLogic& fpga) { return fpga.GetOutWidth(channel); }, kErrorValue);
}

int SetOutEvent(unsigned int channel, unsigned int event) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutEvent(channel, event); });
}

unsigned int GetOutEvent(unsigned int channel) {
    log_trace_function();
    return FpgaValue([&](FpgaLogic& fpga) { return fpga.GetOutEvent(channel); }, kErrorValue);
}

int SetOutMode(unsigned int channel, unsigned int mode) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutMode(channel, mode); });
}

unsigned int GetOutMode(unsigned int channel) {
    log_trace_function();
    return FpgaValue([&](FpgaLogic& fpga) { return fpga.GetOutMode(channel); }, kErrorValue);
}

int SetOutDelayEn(unsigned int channel, unsigned int state) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutDelayEn(channel, state); });
}

unsigned int GetOutDelayEn(unsigned int channel) {
    log_trace_function();
    return FpgaValue([&](FpgaLogic& fpga) { return fpga.GetOutDelayEn(channel); }, kErrorValue);
}

// The delay is 64 bits wide, unlike the other output settings, so GetOutDelay reports failure with
// the 64-bit marker.
int SetOutDelay(unsigned int channel, uint64_t delay) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutDelay(channel, delay); });
}

uint64_t GetOutDelay(unsigned int channel) {
    log_trace_function();
    return FpgaValue([&](FpgaLogic& fpga) { return fpga.GetOutDelay(channel); }, kErrorValue64);
}

int OutputSWTrigger(unsigned int channel) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.DigitalOutputSWTrigger(channel); });
}

int SetOutPolarity(unsigned int channel, unsigned int polarity) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetOutPolarity(channel, polarity); });
}

int WRFifo(unsigned int channel) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.WRFifo(channel); });
}

int SetDigitalOutputEnState(unsigned int channel, unsigned int state) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetDigitalOutputEnState(channel, state); });
}

int SetExtTriDelayStandard(unsigned int channel, unsigned int standard) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetExtTriDelayStandard(channel, standard); });
}

// The value goes straight to the DA chip, whereas SetDAOutputDelay sets its delay in the FPGA. A
// missing chip and a failed write both come back as failure.
int DAWrite(int value) {
    log_trace_function();
    std::shared_ptr<DaChip> da = Devices()->GetDaChip();
    return Status(da && da->Write(value));
}

int SetDAOutputDelay(unsigned int delay) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetDAOutputDelay(delay); });
}

// ---- laser and LEDs --------------------------------------------------------------

int OpenLaser(void) {
    log_trace_function();
    std::shared_ptr<Laser> laser = Devices()->GetLaser();
    const bool ok = laser && laser->Open();
    // The wait of 50 ms comes after the result is stored and runs even when opening failed or no
    // laser exists, so each call takes at least that long. On success the beam has had this time
    // before the host goes on. CloseLaser has no such wait.
    usleep(kLaserSettleUs);
    return Status(ok);
}

int CloseLaser(void) {
    log_trace_function();
    std::shared_ptr<Laser> laser = Devices()->GetLaser();
    return Status(laser && laser->Close());
}

// A percentage, not a step number. As the host test shows, -1 is refused while 150 is accepted and
// ends at the top step, so success does not prove that the exact power asked for was set.
int SetLaserPower(float percent) {
    log_trace_function();
    std::shared_ptr<DigitalPOT> pot = Devices()->GetDigitalPOT();
    return Status(pot && pot->SetPosition(percent));
}

// The potentiometer is not reached through the FPGA helpers, so the missing-device case is handled
// here with the same marker that they are given.
unsigned int GetDigitalPOTResolution(void) {
    log_trace_function();
    std::shared_ptr<DigitalPOT> pot = Devices()->GetDigitalPOT();
    return pot ? pot->GetResolution() : kErrorValue;
}

int SetLaserMode(unsigned int mode) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetLaserMode(mode); });
}

int SetLasTriPolarity(unsigned int polarity) {
    log_trace_function();
    return FpgaStatus([&](FpgaLogic& fpga) { return fpga.SetLasTriPolarity(polarity); });
}

int LedControl(unsigned int color) {
    log_trace_function();
    std::shared_ptr<RangeLed> led = Devices()->GetRangeLed();
    return Status(led && led->SetColor(color));
}

// ---- temperatures and counters --------------------------------------------------

int GetSensorTemp(void) {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    if (!sensor) {
        return -1;
    }
    const CmosSensor::TemperatureReading reading = sensor->GetSensorTemp();
    // Only tells whether a reading could be had; the temperature itself is not returned. A raw
    // value of 0 counts as no reading even when marked valid: valid with raw 1200 gives 0, valid
    // with raw 0 gives -1.
    return reading.valid && reading.raw != 0 ? 0 : -1;
}

float GetCpuTemp(void) {
    log_trace_function();
    std::shared_ptr<XSysMonTemperatureOnChip> temperature = Devices()->GetTemperatureOnChip();
    // Absolute zero stands for no reading. An error value such as -1 would not do, because it is
    // also a possible temperature in degrees Celsius.
    return temperature ? temperature->GetTemp() : -273.15f;
}

int Temp18b20Read(void) {
    log_trace_function();
    return ReadTemperatureSensor18b20();
}

uint64_t GetCallbackLostNum(void) {
    log_trace_function();
    // Widened inside the lambda, so that the count and the 64-bit error marker have the same type.
    return FpgaValue([](FpgaLogic& fpga) { return static_cast<uint64_t>(fpga.GetCallbackLostNum()); },
                     kErrorValue64);
}

int ResetCallbackLostNum(void) {
    log_trace_function();
    // Answers 0 whatever happens in the FPGA; reading GetCallbackLostNum afterwards shows whether
    // the count went back.
    FpgaDo([](FpgaLogic& fpga) { fpga.ResetCallbackLostNum(); });
    return 0;
}

// Counted on the host by the strip stream, not in the FPGA, so there is no error marker to test
// for. Its reset, unlike that of the lost callbacks, does report failure.
uint64_t GetStripReleaseNum(void) {
    log_trace_function();
    return Runnables()->GetStripStream()->GetStripReleaseCount();
}

int ResetStripReleaseNum(void) {
    log_trace_function();
    return Status(Runnables()->GetStripStream()->ResetStripReleaseCount());
}

// ---- capture buffers --------------------------------------------------------------

int QV4l2Buf(unsigned int index) {
    // Concerns the strip stream's buffers only, not those of the video stream. The index is not
    // checked here, and the stream's answer becomes the status.
    return Status(Runnables()->GetStripStream()->QV4l2Buf(index));
}

}  // extern "C"
