#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The SIGINT handler of the library: it only wakes the shutdown thread,
// which stops triggering, ends both capture streams and then hands SIGINT
// back to the host's disposition and raises it again.
void SystemSignalHandle(int signal_number);

#ifdef __cplusplus
}

namespace QuorvaneSDK {

// Installs an empty SIGINT handler; nothing in the library uses it.
class SignalHandler {
public:
    SignalHandler() {}
    ~SignalHandler() {}
    int install();
    static void handleSignal(int);
};

// Installs SystemSignalHandle for SIGINT unless the host handles or ignores
// SIGINT itself: the library never takes SIGINT away from its host. True
// when the library's handler is in place.
bool InstallShutdownOnSigint();

// Takes SIGINT back to its default if the library's handler is in place and
// ends and joins the shutdown thread. Runs when the library is unloaded or
// the process ends; a later InstallShutdownOnSigint starts afresh.
void RemoveShutdownOnSigint();

// The shutdown: FPGA triggering off, capture streams stopped and closed.
// Runs on the shutdown thread, never in the signal handler.
void RunShutdownSequence();

}  // namespace QuorvaneSDK
#endif
