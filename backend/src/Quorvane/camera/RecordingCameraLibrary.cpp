// A stand-in camera library for the binding tests: exports the C functions
// the backend binds, writes down every call with its arguments and answers
// what the test sets. Built without GetOutDelay when
// RECORDING_LIBRARY_WITHOUT_GET_OUT_DELAY is defined.

#include <cstdint>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>

#define RECORDING_API extern "C" __attribute__((visibility("default")))

namespace {

// Guards g_log and g_answers together, so entries from several threads do not mix.
std::mutex g_mutex;
std::string g_log;
std::map<std::string, long long> g_answers;

// Pointers become a fixed word instead of their value, since an address differs from run to run
// and could not be compared with an expected log.
template <class T>
std::string Text(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return value == nullptr ? "null" : "address";
    } else {
        std::ostringstream out;
        // The unary plus promotes character-sized integers to int, so they would be written as
        // numbers and not as characters.
        out << +value;
        return out.str();
    }
}

// Shared body of the exported functions: appends one entry, then returns the answer set for name.
// SetROI1 called with 0, 8, 640 and 480 adds SetROI1(0,8,640,480); to the log.
template <class R, class... A>
R Call(const char* name, A... arguments) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log += name;
    g_log += "(";
    // Starts empty and becomes a comma after the first argument, so no comma leads or trails.
    // Without arguments the fold below does nothing and the entry reads OpenLaser();
    std::string separator;
    ((g_log += separator + Text(arguments), separator = ","), ...);
    g_log += ");";
    if constexpr (!std::is_void_v<R>) {
        const auto answer = g_answers.find(name);
        // A name without an answer gives zero. The cast converts the stored long long to R, so an
        // answer of -1 comes back as 4294967295 from a function returning u32, and a float result
        // can only be set to whole numbers.
        return answer == g_answers.end() ? R{} : static_cast<R>(answer->second);
    }
}

}  // namespace

// The pointer leads into g_log itself and stays valid only until the string next changes, so a
// caller copies the text before making another recorded call or clearing.
RECORDING_API const char* RecordingLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log.c_str();
}
// Drops the answers along with the log, so a test sets its answers after clearing, not before.
RECORDING_API void RecordingClear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
    g_answers.clear();
}
RECORDING_API void RecordingSetAnswer(const char* name, long long value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers[name] = value;
}

// #name turns the exported name into the string passed to Call, so symbol, log entry and answer
// key cannot drift apart. The digit in F0 to F5 is the number of parameters.
#define F0(name, R)            \
    RECORDING_API R name() {   \
        return Call<R>(#name); \
    }
#define F1(name, R, A)            \
    RECORDING_API R name(A a) {   \
        return Call<R>(#name, a); \
    }
#define F2(name, R, A, B)            \
    RECORDING_API R name(A a, B b) { \
        return Call<R>(#name, a, b); \
    }
#define F3(name, R, A, B, C)              \
    RECORDING_API R name(A a, B b, C c) { \
        return Call<R>(#name, a, b, c);   \
    }
#define F4(name, R, A, B, C, D)                \
    RECORDING_API R name(A a, B b, C c, D d) { \
        return Call<R>(#name, a, b, c, d);     \
    }
#define F5(name, R, A, B, C, D, E)                  \
    RECORDING_API R name(A a, B b, C c, D d, E e) { \
        return Call<R>(#name, a, b, c, d, e);       \
    }

using u32 = unsigned int;
using u64 = std::uint64_t;

F0(RegisterHardwareInit, int)
RECORDING_API int GetLibVersion(const char* model) {
    // Records the length of the text, because a pointer passed to Call would be logged only as
    // address; a model of "ABC" gives GetLibVersion(3);. model must point to a terminated string,
    // as std::string reads up to its end.
    return Call<int>("GetLibVersion", std::string(model).size());
}
F2(RegisterEventHandler, void, int, void*)
F1(SetDriveMode, int, u32)
F0(GetDriveMode, u32)
F4(SetROI1, int, u32, u32, u32, u32)
F1(SetReverseMode, int, u32)
F0(GetImageHeight, u32)
F0(GetImageWidth, u32)
F0(GetCmosMaxDrive, u32)
F1(SetTriMode, int, u32)
F0(TricontrolSWTrigger, int)
F1(SetTriSpacing, int, u32)
F0(GetTriSpacing, u32)
F1(SetDoorControlEn, int, u32)
F0(GetDoorControlEn, u32)
F1(SetTriDelayStandard, int, u32)
F0(GetTriDelayStandard, u32)
F1(SetDelayEn, int, u32)
F1(SetTriDelay, int, u32)
F0(GetTriDelay, u32)
F1(SetReverseMode_io, int, u32)
F0(GetReverseMode_io, u32)
F0(GetEncoderFreq, u32)
F1(SetReverseDistance, int, u32)
F0(GetReverseDistance, u32)
F0(TransferMaxFrameValue, u32)
F1(SetExtTriggerState, int, int)
F1(SetExposureNum, int, u32)
F0(GetExposureNum, u32)
F2(SetExposureTime, int, u32, u32)
F1(SetCmosGain, void, u32)
F0(GetMasterConctrolID, u32)
F1(SetMasterConctrolID, int, u32)
F1(SetMasterState, int, u32)
F0(GetMasterState, u32)
F1(SetGlobalControl, int, u32)
F0(GetGlobalControl, u32)
F1(SetRisThresholdValue, int, u32)
F0(GetRisThresholdValue, u32)
F1(SetStripWidthMin, int, u32)
F0(GetStripWidthMin, u32)
F1(SetStripWidthMax, int, u32)
F0(GetStripWidthMax, u32)
F1(SetStripDataMode, int, u32)
F0(GetStripDataMode, u32)
F1(SetCollectMode, int, u32)
F0(GetCollectMode, u32)
F1(SetStripRebuildValue, int, void*)
F2(SetMeasuringRange, int, u32, u32)
F2(SetRoiOffset, int, u32, u32)
F0(GetTimerCounter, u64)
F0(GetEncoderCounter, u64)
F0(ResetFrameID, int)
F1(LedControl, int, u32)
F0(GetSensorTemp, int)
F0(Temp18b20Read, int)
F0(GetCpuTemp, float)
F0(GetCallbackLostNum, u64)
F0(ResetCallbackLostNum, int)
F0(GetStripReleaseNum, u64)
F0(ResetStripReleaseNum, int)
F0(GetXtrigLostSta, u32)
F0(TriggerLostReset, int)
F0(OpenLaser, int)
F0(CloseLaser, int)
F1(SetLaserPower, int, float)
F0(GetDigitalPOTResolution, u32)
F1(SetLaserMode, int, u32)
F2(SetOutWidth, int, u32, u32)
F1(GetOutWidth, u32, u32)
F2(SetOutEvent, int, u32, u32)
F1(GetOutEvent, u32, u32)
F2(SetOutMode, int, u32, u32)
F1(GetOutMode, u32, u32)
F2(SetOutDelayEn, int, u32, u32)
F1(GetOutDelayEn, u32, u32)
F2(SetOutDelay, int, u32, u64)
#ifndef RECORDING_LIBRARY_WITHOUT_GET_OUT_DELAY
F1(GetOutDelay, u64, u32)
#endif
F1(OutputSWTrigger, int, u32)
F2(SetOutPolarity, int, u32, u32)
F1(WRFifo, int, u32)
F1(DAWrite, int, int)
F2(SetExtTriDelayStandard, int, u32, u32)
F2(SetDigitalOutputEnState, int, u32, u32)
F1(SetDADelayState, int, int)
F1(SetDAOutputDelay, int, u32)
F1(SetStripWriteMemMode, int, u32)
F5(SetSampleLightLineParam, int, int, int, int, int, int)
F1(SetSensingMode, int, u32)
F2(SetHDRParam, int, u32, u32)
F3(SetHDRParam24, void, double, double, double)
F1(SetExternSignalFilter, int, u32)
F1(SetBrFlag, void, u32)
F1(SetContinuousFlag, void, u32)
F1(SetFpgaContinuous, void, u32)
