#pragma once

// What ends the backend: SIGINT or SIGTERM, or the hub stopping or ending on
// its own.

#include <string>

namespace Quorvane {

struct StopCause {
    enum Kind {
        kSignal,       // SIGINT or SIGTERM asked for the stop
        kHubStopping,  // the hub began stopping its workers on its own
        kHubEnded,     // the hub ended (or the stop pipe failed)
    };
    Kind kind = kHubEnded;
    std::string reason;  // "SIGINT", "SIGTERM", or why the hub stops or ended
};

// Catches SIGINT and SIGTERM through a self-pipe. The program installs this
// before any thread starts and before the camera library is loaded, so the
// library finds SIGINT taken and leaves it to the backend. The two signals are
// blocked in the calling thread, and so in every thread it starts, until that
// thread waits in WaitForStopCause. False when the pipe, a handler or the
// mask cannot be set up.
bool InstallStopSignals();

// Reports, from any thread, that the hub has ended and why.
void NotifyHubEnded(const std::string& reason);
// Reports, from any thread, that the hub began its ordered stop and why.
void NotifyHubStopping(const std::string& reason);

// Blocks until the next cause arrives; the calling thread takes the signals.
StopCause WaitForStopCause();

}  // namespace Quorvane
