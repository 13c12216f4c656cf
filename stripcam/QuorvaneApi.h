/*
 * Declares the functions through which a host starts the camera, registers callbacks, changes
 * settings and reads values back. A host calls GetLibVersion with the model first, then
 * RegisterHardwareInit, and after that registers its handlers and sets up acquisition. Since
 * functions are looked up by name at run time, the host's own declarations must match these
 * exactly; a wrong parameter or return type is not reported.
 */
#pragma once

// The camera library's C interface: plain C functions with unmangled names
// that the host resolves one by one, and four callbacks that the library
// calls from its own threads.

#include <stdint.h>

// Keeps these symbols visible to dlsym even when the library is built with hidden visibility as
// the default.
#define STRIPCAM_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Event types of RegisterEventHandler.
enum {
    // The buffer holds width times height 8-bit pixels followed by 24 more bytes, with the time
    // key at offset 8 of that tail and the encoder key at offset 16. For 2048 by 1536 pixels the
    // tail starts at byte 3145728.
    STRIPCAM_EVENT_IMAGE = 0,  // void(unsigned int width, unsigned int height, void* buffer)
    // The buffer packs the records one after another, each a header followed by point_count 16-bit
    // rows. A reader has to step by each record's own point count and stay within byte_count. Rows
    // are in 1/64 pixel, so 6400 means row 100, and values from 63936 up mean that no line was
    // found.
    STRIPCAM_EVENT_STRIP_BUFFER =
        1,  // void(unsigned int record_count, unsigned int byte_count, void* buffer)
    // Comes from the notifier that SetExtTriggerState switches on; registering the handler alone
    // does not start it.
    STRIPCAM_EVENT_PULSE_SIGNAL = 2,  // void(unsigned int level)
    // Likewise needs SetDADelayState(1) before it can arrive.
    STRIPCAM_EVENT_DA_ARRIVED = 3,    // void(void)
};

// Start-up and events.
STRIPCAM_API int GetLibVersion(const char* model);
// Returns 0 on success and -1 on failure, and also -1 when the hardware is already running. It
// blocks while the capture threads set up, by default for up to about 10 seconds.
STRIPCAM_API int RegisterHardwareInit(void);
// Can be called again to replace a handler, or with null to remove it. The handler's signature
// must be the one noted at its event type.
STRIPCAM_API void RegisterEventHandler(int type, void* function);

// CMOS readout, region of interest and image size.
STRIPCAM_API int SetDriveMode(unsigned int mode);
STRIPCAM_API unsigned int GetDriveMode(void);
STRIPCAM_API int SetROI1(unsigned int left, unsigned int top, unsigned int width, unsigned int height);
STRIPCAM_API int SetReverseMode(unsigned int direction);
STRIPCAM_API unsigned int GetImageWidth(void);
STRIPCAM_API unsigned int GetImageHeight(void);
STRIPCAM_API unsigned int GetCmosMaxDrive(void);
STRIPCAM_API unsigned int TransferMaxFrameValue(void);

// Trigger.
STRIPCAM_API int SetTriMode(unsigned int mode);
// The host test fires this in trigger mode 3, after SetGlobalControl(1), to get a single image.
STRIPCAM_API int TricontrolSWTrigger(void);
// Given in microseconds for the timer trigger: 1000 gives one frame per millisecond, or 50000
// ticks between the time keys of neighbouring frames. Start-up sets 4000.
STRIPCAM_API int SetTriSpacing(unsigned int spacing);
STRIPCAM_API unsigned int GetTriSpacing(void);
STRIPCAM_API int SetDoorControlEn(unsigned int state);
STRIPCAM_API unsigned int GetDoorControlEn(void);
STRIPCAM_API int SetTriDelayStandard(unsigned int standard);
STRIPCAM_API unsigned int GetTriDelayStandard(void);
STRIPCAM_API int SetDelayEn(unsigned int state);
STRIPCAM_API int SetTriDelay(unsigned int delay);
STRIPCAM_API unsigned int GetTriDelay(void);
STRIPCAM_API int SetExternSignalFilter(unsigned int width);
STRIPCAM_API unsigned int GetXtrigLostSta(void);
STRIPCAM_API int TriggerLostReset(void);
// Takes 1 for on and 0 for off. Returns -2 if it is already on, and -1 for another state or when
// the FPGA does not accept the change.
STRIPCAM_API int SetExtTriggerState(int state);

// Encoder and reverse motion.
STRIPCAM_API int SetReverseMode_io(unsigned int mode);
STRIPCAM_API unsigned int GetReverseMode_io(void);
STRIPCAM_API int SetReverseDistance(unsigned int distance);
STRIPCAM_API unsigned int GetReverseDistance(void);
STRIPCAM_API unsigned int GetEncoderFreq(void);
STRIPCAM_API uint64_t GetEncoderCounter(void);

// Exposure, gain and HDR.
STRIPCAM_API int SetExposureNum(unsigned int count);
STRIPCAM_API unsigned int GetExposureNum(void);
// The number runs from 1 to 5; anything else returns -1 and writes nothing.
STRIPCAM_API int SetExposureTime(unsigned int number, unsigned int time);
STRIPCAM_API void SetCmosGain(unsigned int gain);
// Returns 0 even when the fitted sensor has no such mode, so the result does not show whether the
// mode took effect.
STRIPCAM_API int SetSensingMode(unsigned int mode);
STRIPCAM_API int SetHDRParam(unsigned int knee_position, unsigned int knee_value);
STRIPCAM_API void SetHDRParam24(double ratio1, double ratio2, double ratio3);

// Multi-sensor control and acquisition.
STRIPCAM_API int SetMasterConctrolID(unsigned int id);
STRIPCAM_API unsigned int GetMasterConctrolID(void);
STRIPCAM_API int SetMasterState(unsigned int state);
STRIPCAM_API unsigned int GetMasterState(void);
// Start-up leaves this at 0. The host test sets mode, trigger and spacing first, then 1 to let
// frames come and 0 to stop them.
STRIPCAM_API int SetGlobalControl(unsigned int state);
STRIPCAM_API unsigned int GetGlobalControl(void);
// 0 delivers strip records and 1 delivers images, each through its own callback.
STRIPCAM_API int SetCollectMode(unsigned int mode);
STRIPCAM_API unsigned int GetCollectMode(void);
STRIPCAM_API int ResetFrameID(void);
// Runs on the same clock as the time keys, at 50 ticks per microsecond. Reading it before a
// trigger lets a host discard images that were taken earlier but arrive late.
STRIPCAM_API uint64_t GetTimerCounter(void);

// Strip (laser line) extraction.
STRIPCAM_API int SetRisThresholdValue(unsigned int value);
STRIPCAM_API unsigned int GetRisThresholdValue(void);
STRIPCAM_API int SetStripWidthMin(unsigned int width);
STRIPCAM_API unsigned int GetStripWidthMin(void);
STRIPCAM_API int SetStripWidthMax(unsigned int width);
STRIPCAM_API unsigned int GetStripWidthMax(void);
STRIPCAM_API int SetStripDataMode(unsigned int mode);
STRIPCAM_API unsigned int GetStripDataMode(void);
STRIPCAM_API int SetStripRebuildValue(void* record);
STRIPCAM_API int SetMeasuringRange(unsigned int lower, unsigned int upper);
STRIPCAM_API int SetRoiOffset(unsigned int x, unsigned int y);
STRIPCAM_API int SetSampleLightLineParam(int start_x, int step_x, int count_x, int step2, int count2);
STRIPCAM_API int SetStripWriteMemMode(unsigned int mode);
STRIPCAM_API void SetBrFlag(unsigned int value);
STRIPCAM_API void SetContinuousFlag(unsigned int value);
STRIPCAM_API void SetFpgaContinuous(unsigned int value);

// Image filters of the FPGA.
STRIPCAM_API void SetBinEnable(unsigned int value);
STRIPCAM_API void SetHotpixelEnable(unsigned int value);
STRIPCAM_API void SetObOffset(unsigned int value);
STRIPCAM_API void SetBriThresMax(unsigned int value);
STRIPCAM_API void SetBriThresMin(unsigned int value);
STRIPCAM_API void SetEnhanceEnable(unsigned int value);
STRIPCAM_API void SetEnhanceThresMax(unsigned int value);
STRIPCAM_API void SetEnhanceThresMin(unsigned int value);
STRIPCAM_API void SetEnhanceThresNum(unsigned int value);
STRIPCAM_API void SetEnhanceGain(unsigned int value);
STRIPCAM_API void SetMedianFilterEnable(unsigned int value);
STRIPCAM_API void SetErosionFilterEnable(unsigned int value);
STRIPCAM_API void SetErosionThresMax(unsigned int value);
STRIPCAM_API void SetErosionThresMin(unsigned int value);
STRIPCAM_API void SetErosionThresNum(unsigned int value);
STRIPCAM_API void SetErosionFilterStrategy(unsigned int value);

// Digital outputs and the DA path.
STRIPCAM_API int SetOutWidth(unsigned int channel, unsigned int width);
STRIPCAM_API unsigned int GetOutWidth(unsigned int channel);
STRIPCAM_API int SetOutEvent(unsigned int channel, unsigned int event);
STRIPCAM_API unsigned int GetOutEvent(unsigned int channel);
STRIPCAM_API int SetOutMode(unsigned int channel, unsigned int mode);
STRIPCAM_API unsigned int GetOutMode(unsigned int channel);
STRIPCAM_API int SetOutDelayEn(unsigned int channel, unsigned int state);
STRIPCAM_API unsigned int GetOutDelayEn(unsigned int channel);
// The delay is 64 bits wide here and in GetOutDelay, unlike the other output settings, so a host
// that declares it as 32 bits passes or reads a wrong value.
STRIPCAM_API int SetOutDelay(unsigned int channel, uint64_t delay);
STRIPCAM_API uint64_t GetOutDelay(unsigned int channel);
STRIPCAM_API int OutputSWTrigger(unsigned int channel);
STRIPCAM_API int SetOutPolarity(unsigned int channel, unsigned int polarity);
STRIPCAM_API int WRFifo(unsigned int channel);
STRIPCAM_API int SetDigitalOutputEnState(unsigned int channel, unsigned int state);
STRIPCAM_API int SetExtTriDelayStandard(unsigned int channel, unsigned int standard);
STRIPCAM_API int DAWrite(int value);
STRIPCAM_API int SetDAOutputDelay(unsigned int delay);
// Follows the same rules as SetExtTriggerState, including -2 when already on.
STRIPCAM_API int SetDADelayState(int state);

// Laser and LEDs.
STRIPCAM_API int OpenLaser(void);
STRIPCAM_API int CloseLaser(void);
STRIPCAM_API int SetLaserPower(float percent);
STRIPCAM_API unsigned int GetDigitalPOTResolution(void);
// RegisterHardwareInit sets mode 0, so a host that needs another mode must set it after start-up.
STRIPCAM_API int SetLaserMode(unsigned int mode);
STRIPCAM_API int SetLasTriPolarity(unsigned int polarity);
STRIPCAM_API int LedControl(unsigned int color);

// Temperatures and counters.
STRIPCAM_API int GetSensorTemp(void);
STRIPCAM_API float GetCpuTemp(void);
STRIPCAM_API int Temp18b20Read(void);
STRIPCAM_API uint64_t GetCallbackLostNum(void);
STRIPCAM_API int ResetCallbackLostNum(void);
STRIPCAM_API uint64_t GetStripReleaseNum(void);
STRIPCAM_API int ResetStripReleaseNum(void);

// Capture buffers.
STRIPCAM_API int QV4l2Buf(unsigned int index);

#ifdef __cplusplus
}
#endif
