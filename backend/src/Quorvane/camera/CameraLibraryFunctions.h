#pragma once

// The camera library's C functions that the backend binds, in binding order,
// each with its C signature: X(name, result, (parameters)). Every one is
// required; a library that lacks one is not bound.

#include <cstdint>

#define QUORVANE_CAMERA_LIBRARY_FUNCTIONS(X)                                  \
    X(RegisterHardwareInit, int, (void))                                      \
    X(GetLibVersion, int, (const char*))                                      \
    X(RegisterEventHandler, void, (int, void*))                               \
    X(SetDriveMode, int, (unsigned int))                                      \
    X(GetDriveMode, unsigned int, (void))                                     \
    X(SetROI1, int, (unsigned int, unsigned int, unsigned int, unsigned int)) \
    X(SetReverseMode, int, (unsigned int))                                    \
    X(GetImageHeight, unsigned int, (void))                                   \
    X(GetImageWidth, unsigned int, (void))                                    \
    X(GetCmosMaxDrive, unsigned int, (void))                                  \
    X(SetTriMode, int, (unsigned int))                                        \
    X(TricontrolSWTrigger, int, (void))                                       \
    X(SetTriSpacing, int, (unsigned int))                                     \
    X(GetTriSpacing, unsigned int, (void))                                    \
    X(SetDoorControlEn, int, (unsigned int))                                  \
    X(GetDoorControlEn, unsigned int, (void))                                 \
    X(SetTriDelayStandard, int, (unsigned int))                               \
    X(GetTriDelayStandard, unsigned int, (void))                              \
    X(SetDelayEn, int, (unsigned int))                                        \
    X(SetTriDelay, int, (unsigned int))                                       \
    X(GetTriDelay, unsigned int, (void))                                      \
    X(SetReverseMode_io, int, (unsigned int))                                 \
    X(GetReverseMode_io, unsigned int, (void))                                \
    X(GetEncoderFreq, unsigned int, (void))                                   \
    X(SetReverseDistance, int, (unsigned int))                                \
    X(GetReverseDistance, unsigned int, (void))                               \
    X(TransferMaxFrameValue, unsigned int, (void))                            \
    X(SetExtTriggerState, int, (int))                                         \
    X(SetExposureNum, int, (unsigned int))                                    \
    X(GetExposureNum, unsigned int, (void))                                   \
    X(SetExposureTime, int, (unsigned int, unsigned int))                     \
    X(SetCmosGain, void, (unsigned int))                                      \
    X(GetMasterConctrolID, unsigned int, (void))                              \
    X(SetMasterConctrolID, int, (unsigned int))                               \
    X(SetMasterState, int, (unsigned int))                                    \
    X(GetMasterState, unsigned int, (void))                                   \
    X(SetGlobalControl, int, (unsigned int))                                  \
    X(GetGlobalControl, unsigned int, (void))                                 \
    X(SetRisThresholdValue, int, (unsigned int))                              \
    X(GetRisThresholdValue, unsigned int, (void))                             \
    X(SetStripWidthMin, int, (unsigned int))                                  \
    X(GetStripWidthMin, unsigned int, (void))                                 \
    X(SetStripWidthMax, int, (unsigned int))                                  \
    X(GetStripWidthMax, unsigned int, (void))                                 \
    X(SetStripDataMode, int, (unsigned int))                                  \
    X(GetStripDataMode, unsigned int, (void))                                 \
    X(SetCollectMode, int, (unsigned int))                                    \
    X(GetCollectMode, unsigned int, (void))                                   \
    X(SetStripRebuildValue, int, (void*))                                     \
    X(SetMeasuringRange, int, (unsigned int, unsigned int))                   \
    X(SetRoiOffset, int, (unsigned int, unsigned int))                        \
    X(GetTimerCounter, std::uint64_t, (void))                                 \
    X(GetEncoderCounter, std::uint64_t, (void))                               \
    X(ResetFrameID, int, (void))                                              \
    X(LedControl, int, (unsigned int))                                        \
    X(GetSensorTemp, int, (void))                                             \
    X(Temp18b20Read, int, (void))                                             \
    X(GetCpuTemp, float, (void))                                              \
    X(GetCallbackLostNum, std::uint64_t, (void))                              \
    X(ResetCallbackLostNum, int, (void))                                      \
    X(GetStripReleaseNum, std::uint64_t, (void))                              \
    X(ResetStripReleaseNum, int, (void))                                      \
    X(GetXtrigLostSta, unsigned int, (void))                                  \
    X(TriggerLostReset, int, (void))                                          \
    X(OpenLaser, int, (void))                                                 \
    X(CloseLaser, int, (void))                                                \
    X(SetLaserPower, int, (float))                                            \
    X(GetDigitalPOTResolution, unsigned int, (void))                          \
    X(SetLaserMode, int, (unsigned int))                                      \
    X(SetOutWidth, int, (unsigned int, unsigned int))                         \
    X(GetOutWidth, unsigned int, (unsigned int))                              \
    X(SetOutEvent, int, (unsigned int, unsigned int))                         \
    X(GetOutEvent, unsigned int, (unsigned int))                              \
    X(SetOutMode, int, (unsigned int, unsigned int))                          \
    X(GetOutMode, unsigned int, (unsigned int))                               \
    X(SetOutDelayEn, int, (unsigned int, unsigned int))                       \
    X(GetOutDelayEn, unsigned int, (unsigned int))                            \
    X(SetOutDelay, int, (unsigned int, std::uint64_t))                        \
    X(GetOutDelay, std::uint64_t, (unsigned int))                             \
    X(OutputSWTrigger, int, (unsigned int))                                   \
    X(SetOutPolarity, int, (unsigned int, unsigned int))                      \
    X(WRFifo, int, (unsigned int))                                            \
    X(DAWrite, int, (int))                                                    \
    X(SetExtTriDelayStandard, int, (unsigned int, unsigned int))              \
    X(SetDigitalOutputEnState, int, (unsigned int, unsigned int))             \
    X(SetDADelayState, int, (int))                                            \
    X(SetDAOutputDelay, int, (unsigned int))                                  \
    X(SetStripWriteMemMode, int, (unsigned int))                              \
    X(SetSampleLightLineParam, int, (int, int, int, int, int))                \
    X(SetSensingMode, int, (unsigned int))                                    \
    X(SetHDRParam, int, (unsigned int, unsigned int))                         \
    X(SetHDRParam24, void, (double, double, double))                          \
    X(SetExternSignalFilter, int, (unsigned int))                             \
    X(SetBrFlag, void, (unsigned int))                                        \
    X(SetContinuousFlag, void, (unsigned int))                                \
    X(SetFpgaContinuous, void, (unsigned int))
