#include "stripcam/SignalHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"

namespace {

// Written by the handler (async-signal-safe), read by the shutdown thread.
int g_wake_pipe[2] = {-1, -1};
// The bytes on the pipe: the handler's wake-up, and the library's own stop.
constexpr char kSigintByte = 1;
constexpr char kStopByte = 0;

// Guards the handler's installation, the pipe's ends and the thread.
std::mutex g_install_mutex;

void ShutdownThreadMain() {
    // Waiting in poll rather than in read: a thread sanitizer runs a signal's
    // handler at once only in calls it knows to block, and read is not one.
    pollfd ready{g_wake_pipe[0], POLLIN, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    char byte = kStopByte;
    ssize_t got = 0;
    do {
        got = read(g_wake_pipe[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1 && byte == kSigintByte) {
        QuorvaneSDK::RunShutdownSequence();
        // A normal exit from this thread, not from the handler, so the
        // host's exit handlers run.
        std::exit(0);
    }
}

// Ends the shutdown thread when the library is unloaded or the process
// ends, so that no thread runs on in unmapped code and nothing is leaked.
struct ShutdownThreadHolder {
    std::thread thread;  // guarded by g_install_mutex
    ~ShutdownThreadHolder() { QuorvaneSDK::RemoveShutdownOnSigint(); }
};
ShutdownThreadHolder g_shutdown_thread;

}  // namespace

extern "C" void SystemSignalHandle(int) {
    const int saved_errno = errno;
    const char byte = kSigintByte;
    if (g_wake_pipe[1] >= 0) {
        const ssize_t ignored = write(g_wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved_errno;
}

namespace QuorvaneSDK {

int SignalHandler::install() {
    struct sigaction action {};
    action.sa_handler = &SignalHandler::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return sigaction(SIGINT, &action, nullptr);
}

void SignalHandler::handleSignal(int) {}

bool InstallShutdownOnSigint() {
    std::lock_guard<std::mutex> guard(g_install_mutex);
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0) {
        return false;
    }
    if (current.sa_handler == &SystemSignalHandle) {
        return true;
    }
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
        log_info("SIGINT is handled by the host; leaving it");
        return false;
    }
    if (g_wake_pipe[0] < 0) {
        if (pipe2(g_wake_pipe, O_CLOEXEC) != 0) {
            return false;
        }
        g_shutdown_thread.thread = std::thread(ShutdownThreadMain);
    }
    struct sigaction action {};
    action.sa_handler = &SystemSignalHandle;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGQUIT);
    action.sa_flags = 0;
    return sigaction(SIGINT, &action, nullptr) == 0;
}

void RemoveShutdownOnSigint() {
    std::lock_guard<std::mutex> guard(g_install_mutex);
    // The handler goes first: once the pipe is closed it must not be reached.
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == &SystemSignalHandle) {
        struct sigaction original {};
        original.sa_handler = SIG_DFL;
        sigemptyset(&original.sa_mask);
        sigaction(SIGINT, &original, nullptr);
    }
    std::thread& thread = g_shutdown_thread.thread;
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // the shutdown itself ends the process
        } else {
            const char byte = kStopByte;
            ssize_t written = 0;
            do {
                written = write(g_wake_pipe[1], &byte, 1);
            } while (written < 0 && errno == EINTR);
            thread.join();
        }
    }
    for (int& end : g_wake_pipe) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

void RunShutdownSequence() {
    RunnableObjectManager* runnables = Foundation::SingletonHolder<RunnableObjectManager>::Instance();
    std::shared_ptr<CaptureVideoStream> video = runnables->GetVideoStream();
    std::shared_ptr<CaptureStripStream> strip = runnables->GetStripStream();
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (fpga) {
        fpga->IntSignalOper();
    }
    video->Cancel();
    strip->Cancel();
    video->ReleaseResource();
    strip->ReleaseResource();
}

}  // namespace QuorvaneSDK
