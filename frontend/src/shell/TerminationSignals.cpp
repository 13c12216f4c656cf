/*
 * Turns SIGINT and SIGTERM into calls of a close function from the Qt event loop. The handler
 * writes the signal's number as one byte into a socket pair; a QSocketNotifier on the other end
 * wakes OnSignalNoted, which reads the byte and calls close_. The process-wide g_noteFd links the
 * two, because a signal handler receives no object pointer.
 */
#include "shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace Quorvane::ui {

namespace {

// The write end the handler notes a signal on; -1 when none is installed.
std::atomic<int> g_noteFd{-1};

extern "C" void NoteTerminationSignal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = g_noteFd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // Async-signal-safe; a full socket drops a repeated signal only.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM};

}  // namespace

struct TerminationSignals::Handlers {
    int fds[2] = {-1, -1};
    struct sigaction previous[2] = {};
    bool installed = false;
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals(std::function<void(int)> close, QObject* parent)
    : QObject(parent), handlers_(std::make_unique<Handlers>()), close_(std::move(close)) {
    // Non-blocking on both ends: a full pair cannot stall the handler, and the read loop in
    // OnSignalNoted ends once the pair is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, handlers_->fds) != 0) {
        return;
    }
    int expected = -1;
    // A second object finds a value other than -1 here and installs nothing; its destructor then
    // closes just its own pair.
    if (!g_noteFd.compare_exchange_strong(expected, handlers_->fds[0])) {
        // One set of handlers per process.
        return;
    }
    handlers_->notifier = std::make_unique<QSocketNotifier>(handlers_->fds[1], QSocketNotifier::Read);
    connect(handlers_->notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::OnSignalNoted);
    for (int i = 0; i < 2; ++i) {
        struct sigaction action = {};
        action.sa_handler = NoteTerminationSignal;
        sigemptyset(&action.sa_mask);
        // The first signal closes the program; a second one acts as if none were installed.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(kSignals[i], &action, &handlers_->previous[i]);
    }
    handlers_->installed = true;
}

TerminationSignals::~TerminationSignals() {
    if (handlers_->installed) {
        // The handlers go back before the descriptor is withdrawn and closed, so a signal arriving
        // afterwards no longer looks for it.
        for (int i = 0; i < 2; ++i) {
            ::sigaction(kSignals[i], &handlers_->previous[i], nullptr);
        }
        g_noteFd.store(-1);
    }
    // The notifier must go before the descriptor it watches is closed.
    handlers_->notifier.reset();
    for (int fd : handlers_->fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool TerminationSignals::IsInstalled() const {
    return handlers_->installed;
}

void TerminationSignals::OnSignalNoted() {
    unsigned char number = 0;
    // Bytes are taken out even when close_ is empty, or the notifier would fire again at once.
    // SIGINT followed by SIGTERM gives two calls, with 2 and 15 on Linux.
    while (::read(handlers_->fds[1], &number, 1) == 1) {
        if (close_) {
            close_(number);
        }
    }
}

}  // namespace Quorvane::ui
