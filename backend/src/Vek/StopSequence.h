#pragma once

#include "Vek/StopSignals.h"

#include <functional>
#include <string>

namespace Quorvane {

// The backend's stop from its first cause to the hub's end. One deadline
// covers the whole stop: it is armed when the first cause arrives (a signal,
// or the hub beginning or ending a stop of its own), never later and never
// again, so a worker that hangs in a stop the hub began itself still ends
// the process.
class StopSequence {
public:
    struct Steps {
        std::function<StopCause()> wait_for_cause;
        std::function<void(const std::string& reason)> arm_deadline;
        // A signalled stop: asks the hub to stop its workers in order.
        std::function<void()> stop_hub;
    };
    struct Outcome {
        std::string reason;
        bool failed = false;  // the backend did not stop by request
    };

    // Returns once the hub has ended.
    static Outcome Run(const Steps& steps);
};

}  // namespace Quorvane
