#include "stripcam/Runnable/DAArrivedNotifier.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"

namespace QuorvaneSDK {

DAArrivedNotifier::~DAArrivedNotifier() {
    StopBeforeDestruction();
}

CallbackSlot<void()>& DAArrivedNotifier::DaArrivedCallback() {
    static CallbackSlot<void()>* slot = new CallbackSlot<void()>();  // outlives every notifier thread
    return *slot;
}

bool DAArrivedNotifier::RegisterDAArrivedCallback(std::function<void()> f) {
    DaArrivedCallback().Set(std::move(f));
    return true;
}

void DAArrivedNotifier::OnInterrupt() {
    if (auto callback = DaArrivedCallback().Get()) {
        (*callback)();
    }
}

ExternalTriggerGuard::~ExternalTriggerGuard() {
    StopBeforeDestruction();
}

CallbackSlot<void(unsigned int)>& ExternalTriggerGuard::PulseSignalCallback() {
    static CallbackSlot<void(unsigned int)>* slot = new CallbackSlot<void(unsigned int)>();
    return *slot;
}

bool ExternalTriggerGuard::RegisterPulseSignalCallback(std::function<void(unsigned int)> f) {
    PulseSignalCallback().Set(std::move(f));
    return true;
}

void ExternalTriggerGuard::OnInterrupt() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    const uint32_t level = fpga ? fpga->GetExternalTriggerLevel() : 0xFFFFFFFFu;
    if (level > 1) {
        return;  // the input level could not be read
    }
    if (auto callback = PulseSignalCallback().Get()) {
        (*callback)(level);
    }
}

}  // namespace QuorvaneSDK
