/*
 * Reads the trigger input's level from the FPGA on each interrupt and passes it to a callback slot
 * shared by all instances.
 */
#include "stripcam/Runnable/ExternalTriggerGuard.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"

namespace QuorvaneSDK {

ExternalTriggerGuard::~ExternalTriggerGuard() {
    StopBeforeDestruction();
}

CallbackSlot<void(unsigned int)>& ExternalTriggerGuard::PulseSignalCallback() {
    // Allocated once and not deleted, so the slot stays usable during static destruction.
    static CallbackSlot<void(unsigned int)>* slot = new CallbackSlot<void(unsigned int)>();
    return *slot;
}

bool ExternalTriggerGuard::RegisterPulseSignalCallback(std::function<void(unsigned int)> f) {
    PulseSignalCallback().Set(std::move(f));
    return true;
}

void ExternalTriggerGuard::OnInterrupt() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    // A missing FPGA object yields a value above 1, so it takes the same exit as a failed reading.
    const uint32_t level = fpga ? fpga->GetExternalTriggerLevel() : 0xFFFFFFFFu;
    if (level > 1) {
        return;  // the input level could not be read
    }
    if (auto callback = PulseSignalCallback().Get()) {
        (*callback)(level);
    }
}

}  // namespace QuorvaneSDK
