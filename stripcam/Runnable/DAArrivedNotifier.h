#pragma once

#include <functional>

#include "stripcam/Runnable/CallbackSlot.h"
#include "stripcam/Runnable/InterruptNotifier.h"

namespace QuorvaneSDK {

// Calls the host once per DA interrupt. The callback is class-wide, so it
// survives the notifier objects that the DA switch creates and drops.
class DAArrivedNotifier : public InterruptNotifier {
public:
    DAArrivedNotifier() : InterruptNotifier("/dev/uio1") {}
    ~DAArrivedNotifier() override;
    static bool RegisterDAArrivedCallback(std::function<void()> f);

protected:
    void OnInterrupt() override;

private:
    static CallbackSlot<void()>& DaArrivedCallback();
};

}  // namespace QuorvaneSDK
