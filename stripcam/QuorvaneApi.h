#pragma once

// The camera library's C interface: plain C functions with unmangled names
// that the host resolves one by one, and four callbacks that the library
// calls from its own threads.

#include <stdint.h>

#define STRIPCAM_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Event types of RegisterEventHandler.
enum {
    STRIPCAM_EVENT_IMAGE = 0,  // void(unsigned int width, unsigned int height, void* buffer)
    STRIPCAM_EVENT_STRIP_BUFFER =
        1,  // void(unsigned int record_count, unsigned int byte_count, void* buffer)
    STRIPCAM_EVENT_PULSE_SIGNAL = 2,  // void(unsigned int level)
    STRIPCAM_EVENT_DA_ARRIVED = 3,    // void(void)
};

// Start-up and events.
STRIPCAM_API int GetLibVersion(const char* model);
STRIPCAM_API int RegisterHardwareInit(void);
STRIPCAM_API void RegisterEventHandler(int type, void* function);

// Trigger.
STRIPCAM_API int SetTriMode(unsigned int mode);
STRIPCAM_API int TricontrolSWTrigger(void);
STRIPCAM_API int SetTriSpacing(unsigned int spacing);
STRIPCAM_API unsigned int GetTriSpacing(void);
STRIPCAM_API int SetTriDelayStandard(unsigned int standard);
STRIPCAM_API unsigned int GetTriDelayStandard(void);
STRIPCAM_API int SetDelayEn(unsigned int state);
STRIPCAM_API int SetTriDelay(unsigned int delay);
STRIPCAM_API unsigned int GetTriDelay(void);
STRIPCAM_API int SetExtTriggerState(int state);

// Exposure.
STRIPCAM_API int SetExposureNum(unsigned int count);
STRIPCAM_API unsigned int GetExposureNum(void);
STRIPCAM_API int SetExposureTime(unsigned int number, unsigned int time);

// Counters and temperature.
STRIPCAM_API uint64_t GetTimerCounter(void);
STRIPCAM_API uint64_t GetEncoderCounter(void);
STRIPCAM_API float GetCpuTemp(void);

// Laser, LEDs and the DA path.
STRIPCAM_API int OpenLaser(void);
STRIPCAM_API int CloseLaser(void);
STRIPCAM_API int SetLaserPower(float percent);
STRIPCAM_API unsigned int GetDigitalPOTResolution(void);
STRIPCAM_API int SetLaserMode(unsigned int mode);
STRIPCAM_API int LedControl(unsigned int color);
STRIPCAM_API int SetDADelayState(int state);

#ifdef __cplusplus
}
#endif
