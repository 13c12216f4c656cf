#pragma once

#include <functional>

#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/InterruptNotifier.h"

namespace QuorvaneSDK {

// Calls the host with the external trigger input's level once per trigger interrupt.
class ExternalTriggerGuard : public InterruptNotifier {
public:
    ExternalTriggerGuard() : InterruptNotifier("/dev/uio0") {}
    ~ExternalTriggerGuard() override;
    static bool RegisterPulseSignalCallback(std::function<void(unsigned int)> f);

protected:
    void OnInterrupt() override;

private:
    static CallbackSlot<void(unsigned int)>& PulseSignalCallback();
};

}  // namespace QuorvaneSDK
