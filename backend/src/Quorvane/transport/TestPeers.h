#pragma once

// Test helper: a second process for transport tests, started with fork so
// that both processes run real nodes with their own shared node.

#include <chrono>
#include <functional>
#include <thread>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Transport::v1::test {

inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

class ForkedPeer {
public:
    // The body runs in the child; its result becomes the child's exit status.
    explicit ForkedPeer(const std::function<int(ForkedPeer&)>& body) {
        if (::pipe(up_) != 0 || ::pipe(down_) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            child_ = true;
            ::alarm(60);  // a stuck child never outlives the test run
            const int status = body(*this);
            std::_Exit(status);
        }
    }

    ~ForkedPeer() {
        if (!child_ && pid_ > 0 && !joined_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {up_[0], up_[1], down_[0], down_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }

    ForkedPeer(const ForkedPeer&) = delete;
    ForkedPeer& operator=(const ForkedPeer&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // One byte to the other side.
    void Notify() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(child_ ? up_[1] : down_[1], &byte, 1);
    }

    // Waits for one byte from the other side.
    bool WaitFor(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        struct pollfd item {};
        item.fd = child_ ? down_[0] : up_[0];
        item.events = POLLIN;
        if (::poll(&item, 1, static_cast<int>(timeout.count())) <= 0) {
            return false;
        }
        char byte = 0;
        return ::read(item.fd, &byte, 1) == 1;
    }

    // The child's exit status, or -1 when it does not end in time.
    int Join(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        int status = 0;
        const bool ended = Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
        if (!ended) {
            return -1;
        }
        joined_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        joined_ = true;
    }

private:
    int up_[2] = {-1, -1};
    int down_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool child_ = false;
    bool joined_ = false;
};

}  // namespace Transport::v1::test
