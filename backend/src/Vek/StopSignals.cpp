#include "Vek/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace Quorvane {
namespace {

// Written by the handler (async-signal-safe) and by NotifyHubEnded, read by
// WaitForStopCause. A byte is the signal's number, kHubEndedByte or
// kHubStoppingByte.
int g_stop_pipe[2] = {-1, -1};
constexpr unsigned char kHubEndedByte = 0;
constexpr unsigned char kHubStoppingByte = 0xFF;

std::mutex g_reason_mutex;
std::string g_hub_end_reason;       // guarded by g_reason_mutex
std::string g_hub_stopping_reason;  // guarded by g_reason_mutex

// Blocks or unblocks SIGINT and SIGTERM for the calling thread.
bool MaskStopSignals(int how) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    return pthread_sigmask(how, &stops, nullptr) == 0;
}

void WriteStopByte(unsigned char byte) {
    ssize_t written = 0;
    do {
        written = write(g_stop_pipe[1], &byte, 1);
    } while (written < 0 && errno == EINTR);
}

extern "C" void OnStopSignal(int signalNumber) {
    const int savedErrno = errno;
    WriteStopByte(static_cast<unsigned char>(signalNumber));
    errno = savedErrno;
}

}  // namespace

bool InstallStopSignals() {
    if (g_stop_pipe[0] < 0 && pipe2(g_stop_pipe, O_CLOEXEC) != 0) {
        return false;
    }
    // A full pipe must never block the handler; the bytes already there stop us anyway.
    if (fcntl(g_stop_pipe[1], F_SETFL, fcntl(g_stop_pipe[1], F_GETFL) | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Every thread started from here on inherits the block, so the signals
    // reach only the thread that waits for them: the handler then runs at
    // once, never in a worker busy inside a library.
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
           MaskStopSignals(SIG_BLOCK);
}

void NotifyHubEnded(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(g_reason_mutex);
        g_hub_end_reason = reason;
    }
    WriteStopByte(kHubEndedByte);
}

void NotifyHubStopping(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(g_reason_mutex);
        g_hub_stopping_reason = reason;
    }
    WriteStopByte(kHubStoppingByte);
}

StopCause WaitForStopCause() {
    MaskStopSignals(SIG_UNBLOCK);
    // Waiting in poll rather than in read: a thread sanitizer runs a signal's
    // handler at once only in calls it knows to block, and read is not one.
    pollfd ready{g_stop_pipe[0], POLLIN, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    unsigned char byte = kHubEndedByte;
    ssize_t got = 0;
    do {
        got = read(g_stop_pipe[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) {
        return StopCause{StopCause::kHubEnded, "the stop pipe failed"};
    }
    if (byte == SIGINT || byte == SIGTERM) {
        return StopCause{StopCause::kSignal, byte == SIGINT ? "SIGINT" : "SIGTERM"};
    }
    std::lock_guard<std::mutex> lock(g_reason_mutex);
    if (byte == kHubStoppingByte) {
        return StopCause{StopCause::kHubStopping, "the hub stops: " + g_hub_stopping_reason};
    }
    return StopCause{StopCause::kHubEnded, "the hub ended: " + g_hub_end_reason};
}

}  // namespace Quorvane
