/*
 * Implements the start-up, event and sensor-dependent part of the C interface on top of the shared
 * device and runnable managers. GetLibVersion has to come first, because it selects the series
 * logic and model that RegisterHardwareInit builds on. Start-up then configures the FPGA, the
 * sensor and both capture threads in that order. Later calls fetch the current devices from the
 * manager and choose their path by the concrete sensor type.
 */
#include "stripcam/QuorvaneApi.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "common/series/SeriesModelTable.h"
#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/E2vFlash4k.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/GSPRINT6502BSI.h"
#include "stripcam/Log.h"
#include "stripcam/Platform.h"
#include "stripcam/QuorvaneApiSupport.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/DAArrivedNotifier.h"
#include "stripcam/Runnable/ExternalTriggerGuard.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SignalHandler.h"
#include "stripcam/SingletonHolder.h"

using namespace QuorvaneSDK;
using namespace QuorvaneSDK::Api;

namespace {

constexpr int kLibVersion = 41915;
#ifndef QUORVANE_DEADLINE_SCALE
#define QUORVANE_DEADLINE_SCALE 1
#endif
// The scale stretches the deadline for slow builds: at the default 1 it is 10 seconds, at 3 it
// would be 30.
constexpr auto kCaptureStartTimeout = std::chrono::seconds(10) * QUORVANE_DEADLINE_SCALE;

// Held for the whole of RegisterHardwareInit, so a second caller waits for the first result
// instead of starting the capture threads again.
std::mutex g_init_mutex;
// Becomes true only after a successful start, so a failed RegisterHardwareInit may be called
// again.
std::atomic<bool> g_hardware_running{false};

// Starts both capture threads and waits until both have finished their set-up.
bool StartCaptureStreams(const std::shared_ptr<CaptureVideoStream>& video,
                         const std::shared_ptr<CaptureStripStream>& strip) {
    // Shared with the threads: one that was given up on may still report later.
    auto started = std::make_shared<std::atomic<uint8_t>>(0);
    auto count = [started] { started->fetch_add(1, std::memory_order_acq_rel); };
    // Both hooks are registered before either thread starts; otherwise a fast thread could finish
    // its set-up uncounted and the wait would run into the deadline.
    video->RegisterBeforeRunFinishFunc(count);
    strip->RegisterBeforeRunFinishFunc(count);
    video->Start();
    strip->Start();
    const auto deadline = std::chrono::steady_clock::now() + kCaptureStartTimeout;
    while (started->load(std::memory_order_acquire) < 2) {
        if (std::chrono::steady_clock::now() > deadline) {
            puts("RegisterHardwareInit capture streams did not start");
            return false;
        }
        usleep(10);
    }
    // The count says only that both set-ups have ended, not that they succeeded, so the devices
    // are checked separately.
    if (!video->IsDeviceReady() || !strip->IsDeviceReady()) {
        puts("RegisterHardwareInit capture device failed to open");
        return false;
    }
    return true;
}

// Both streams are stopped before either releases its resources. This also runs after a timeout or
// when just one device opened, so it must cope with streams that are only partly started.
void StopCaptureStreams(const std::shared_ptr<CaptureVideoStream>& video,
                        const std::shared_ptr<CaptureStripStream>& strip) {
    video->Stop();
    strip->Stop();
    video->ReleaseResource();
    strip->ReleaseResource();
}

// Runs the start-up steps in order and returns -1 at the first one that fails. The capture threads
// come last, after the FPGA and sensor are configured, so only a failure there needs
// StopCaptureStreams. The notifications mark the stages passed, and HardwareInitFinished is sent
// only when everything has started.
int HardwareInit() {
    DeviceManager* devices = Devices();
    if (!devices->Init()) {
        puts("RegisterHardwareInit no series logic");
        return -1;
    }
    std::shared_ptr<FpgaLogic> fpga = devices->GetFpgaLogic();
    std::shared_ptr<CmosSensor> sensor = devices->GetCmosSensor();
    std::shared_ptr<CaptureVideoStream> video = Runnables()->GetVideoStream();
    std::shared_ptr<CaptureStripStream> strip = Runnables()->GetStripStream();
    if (!fpga || !sensor) {
        puts("RegisterHardwareInit no FPGA logic or CMOS sensor for this series");
        return -1;
    }
    // The first FPGA access doubles as the test that it answers; the settings below do not check
    // their results.
    if (!fpga->EnableCollectModeSignal()) {
        puts("RegisterHardwareInit FPGA not reachable");
        return -1;
    }
    fpga->SetExposureNum(1);
    fpga->SetExposureNumDelta(6000);
    Notify(Notification::ExposureConfigured);

    fpga->CameraReset();
    fpga->SetCmosSensorWorkMode(1);
    usleep(1000);
    fpga->SetTriMode(3);
    fpga->SetTriSpacing(4000);
    fpga->SetGlobalControl(0);
    Notify(Notification::TriggerConfigured);

    if (!sensor->RegisterInitialize(0)) {
        puts("RegisterHardwareInit CMOS sensor initialisation failed");
        return -1;
    }
    Notify(Notification::CmosInitialized);
    SetLaserMode(0);

    if (!StartCaptureStreams(video, strip)) {
        StopCaptureStreams(video, strip);
        return -1;
    }
    Notify(Notification::HardwareInitFinished);
    InstallShutdownOnSigint();
    return 0;
}

// The two interrupt switches: a notifier thread and the FPGA's interrupt enable.
template <class Notifier>
int SwitchNotifier(int state, const char* name,
                   std::shared_ptr<Notifier> (RunnableObjectManager::*get)() const,
                   void (RunnableObjectManager::*set)(std::shared_ptr<Notifier>),
                   bool (FpgaLogic::*irq)(STATE)) {
    // Each notifier type gets its own copy of this mutex, so the external trigger and DA switches
    // do not block each other.
    static std::mutex switch_mutex;  // a switch is read, decided and changed as one step
    std::lock_guard<std::mutex> guard(switch_mutex);
    std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic();
    RunnableObjectManager* runnables = Runnables();
    std::shared_ptr<Notifier> current = (runnables->*get)();
    if (state == 1) {
        // A second switch-on leaves the running notifier alone and reports -2, which the caller
        // can tell from the -1 of a failure.
        if (current) {
            printf("%s This thread has been opened!\n ", name);
            return -2;
        }
        auto notifier = std::make_shared<Notifier>();
        (runnables->*set)(notifier);
        // The thread runs before the interrupt is enabled, so a listener exists when the first
        // interrupt can come. If enabling fails, the result is -1 but the notifier stays
        // registered, and the next switch-on returns -2 until state 0 has been set.
        notifier->Start();
        return fpga && ((*fpga).*irq)(1) ? 0 : -1;
    }
    if (state == 0) {
        // Switching off what is already off counts as success and does not touch the FPGA.
        if (!current) {
            printf("%s This thread has been closed!\n ", name);
            return 0;
        }
        current->Cancel();  // joins: the object is released only after its thread ended
        (runnables->*set)(nullptr);
        return fpga && ((*fpga).*irq)(0) ? 0 : -1;
    }
    // Any state other than 0 or 1 changes nothing.
    return -1;
}

}  // namespace

extern "C" {

int GetLibVersion(const char* model) {
    // Raised before the first trace, so entry traces stay off standard error; receivers keep their
    // own levels and still get them.
    log_set_level(LOG_ERROR);
    log_trace_function();
    // A null model is treated as an empty string, because std::string must not be built from a
    // null pointer.
    const std::string text = model != nullptr ? model : "";
    const SeriesNumber number = Quorvane::series::SeriesNumberForModel(text);
    // An unknown series is only printed. The model is still passed on and the version still
    // returned, so the return value does not tell whether the model was recognised.
    if (!SeriesLogicFactory::InitSeriesLogicBySeries(number)) {
        printf("error: SeriesLogicFactory::InitSeriesLogicBySeries failed! series_number:%d \n", number);
        printf("error :InitSeriesLogicAndDeviceManager input_model:%s\n", text.c_str());
    }
    Devices()->SetModel(text);
    UseModelOnPlatform(text);
    return kLibVersion;
}

int RegisterHardwareInit(void) {
    log_trace_function();
    std::lock_guard<std::mutex> guard(g_init_mutex);
    if (g_hardware_running) {
        puts("RegisterHardwareInit already done");
        return -1;
    }
    const int result = HardwareInit();
    g_hardware_running = result == 0;
    return result;
}

// Converts the untyped pointer to the signature that belongs to the event type. The compiler
// cannot check this, so a handler with another signature gives undefined behaviour when called. A
// null pointer registers an empty function, and an unknown type is ignored.
void RegisterEventHandler(int type, void* function) {
    log_trace_function();
    RunnableObjectManager* runnables = Runnables();
    switch (type) {
        case STRIPCAM_EVENT_IMAGE: {
            auto f = reinterpret_cast<void (*)(unsigned int, unsigned int, void*)>(function);
            runnables->GetVideoStream()->RegisterImageBufCallback(
                f ? std::function<void(unsigned, unsigned, void*)>(f) : nullptr);
            break;
        }
        case STRIPCAM_EVENT_STRIP_BUFFER: {
            auto f = reinterpret_cast<void (*)(unsigned int, unsigned int, void*)>(function);
            runnables->GetStripStream()->RegisterStripBufCallback(
                f ? std::function<void(unsigned, unsigned, void*)>(f) : nullptr);
            break;
        }
        case STRIPCAM_EVENT_PULSE_SIGNAL: {
            auto f = reinterpret_cast<void (*)(unsigned int)>(function);
            // This callback and the DA one are registered through the class, not an object, so
            // they can be set before SetExtTriggerState or SetDADelayState creates a notifier.
            ExternalTriggerGuard::RegisterPulseSignalCallback(f ? std::function<void(unsigned int)>(f)
                                                                : nullptr);
            break;
        }
        case STRIPCAM_EVENT_DA_ARRIVED: {
            auto f = reinterpret_cast<void (*)(void)>(function);
            DAArrivedNotifier::RegisterDAArrivedCallback(f ? std::function<void()>(f) : nullptr);
            break;
        }
        default:
            break;
    }
}

int SetExtTriggerState(int state) {
    log_trace_function();
    return SwitchNotifier<ExternalTriggerGuard>(
        state, "SetExtTriggerState", &RunnableObjectManager::GetExternalTriggerGuard,
        &RunnableObjectManager::SetExternalTriggerGuard, &FpgaLogic::ExternalTriggerIrqCtrl);
}

int SetExposureTime(unsigned int number, unsigned int time) {
    log_trace_function();
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic();
    // Five exposure slots: another number would address a word outside them.
    if (!sensor || !fpga || number < 1 || number > 5) {
        // Slots count from 1 for the host and from 0 for the FPGA: number 1 writes index 0 and
        // number 5 writes index 4. Number 0 is refused before the subtraction could wrap round.
        return -1;
    }
    const float unit = sensor->GetExposureTimeUnit();
    // The cast gives null for every other sensor type, which then takes the plain FPGA path.
    std::shared_ptr<E2vFlash4k> e2v = std::dynamic_pointer_cast<E2vFlash4k>(sensor);
    if (e2v && e2v->IsHdrSensing()) {
        // In HDR sensing the sensor times the exposure; the FPGA's word holds one unit.
        e2v->SetExposureTime(time);
        fpga->SetExpTime(number - 1, 1, unit);
    } else {
        fpga->SetExpTime(number - 1, time, unit);
    }
    return 0;
}

// The E2vFlash4k takes the mode as it is. For the GSPRINT6502BSI the FPGA gets the raw number and
// the sensor just on or off, so mode 2 becomes SetHDREnable(2) and SetHdr(true). With any other
// sensor nothing changes and the result is still 0.
int SetSensingMode(unsigned int mode) {
    std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic();
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    if (auto e2v = std::dynamic_pointer_cast<E2vFlash4k>(sensor)) {
        e2v->SetSensingMode(mode);
    } else if (auto gsprint = std::dynamic_pointer_cast<GSPRINT6502BSI>(sensor)) {
        if (fpga) {
            fpga->SetHDREnable(mode);
        }
        gsprint->SetHdr(mode != 0);
    }
    return 0;
}

int SetHDRParam(unsigned int knee_position, unsigned int knee_value) {
    if (auto e2v = std::dynamic_pointer_cast<E2vFlash4k>(Devices()->GetCmosSensor())) {
        // Only the low 16 bits of the value are kept: 0x12345 is passed on as 0x2345. Sensors
        // other than the E2vFlash4k ignore the call, again with result 0.
        e2v->SetHDRParam(knee_position, static_cast<unsigned short>(knee_value & 0xFFFF));
    }
    return 0;
}

// Has the same states and results as SetExtTriggerState, with the DA notifier and its own
// interrupt enable.
int SetDADelayState(int state) {
    log_trace_function();
    return SwitchNotifier<DAArrivedNotifier>(
        state, "SetDADelayState", &RunnableObjectManager::GetDAArrivedNotifier,
        &RunnableObjectManager::SetDAArrivedNotifier, &FpgaLogic::DaIrqCtrl);
}

}  // extern "C"
