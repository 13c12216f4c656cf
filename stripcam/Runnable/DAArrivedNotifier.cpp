/*
 * Forwards each DA interrupt, on the notifier's thread, to a callback slot shared by all
 * instances.
 */
#include "stripcam/Runnable/DAArrivedNotifier.h"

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
    // The callback is fetched per interrupt, so an empty slot just skips the call.
    if (auto callback = DaArrivedCallback().Get()) {
        (*callback)();
    }
}

}  // namespace QuorvaneSDK
