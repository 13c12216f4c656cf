#include "Quorvane/transport/Node.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Transport::v1 {

namespace {

// Set from the signal handler; lock-free, so setting it there is safe.
std::atomic<bool> g_shutdown{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Self-pipe: the handler writes one byte, waiters poll the read end.
int g_shutdown_pipe[2] = {-1, -1};
std::once_flag g_pipe_once;

void OpenPipe() {
    if (::pipe2(g_shutdown_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_shutdown_pipe[0] = g_shutdown_pipe[1] = -1;
    }
}

}  // namespace

void signal_handler(int signal) {
    if (signal != SIGINT && signal != SIGTERM) {
        return;
    }
    const int savedErrno = errno;
    g_shutdown.store(true);
    if (g_shutdown_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_shutdown_pipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void WaitForShutdown() {
    std::call_once(g_pipe_once, OpenPipe);
    std::signal(SIGINT, signal_handler);
    std::signal(SIGTERM, signal_handler);
    while (!g_shutdown.load()) {
        struct pollfd item {};
        item.fd = g_shutdown_pipe[0];
        item.events = POLLIN;
        // The flag is read again at least every 250 ms, also without a pipe.
        ::poll(&item, item.fd >= 0 ? 1 : 0, 250);
    }
}

}  // namespace Transport::v1
