#pragma once

// Test helpers: a second process started with fork (so that both processes
// run real nodes with their own shared node), a raw UDP peer that writes to
// the discovery group, and a thread-safe inbox for callbacks.

#include "Quorvane/transport/NodeOptions.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

// Options of a node in the given partition.
inline NodeOptions InPartition(const std::string& partition) {
    NodeOptions options;
    options.SetPartition(partition);
    return options;
}

// Thread-safe list of what a callback received.
template <class T>
class Inbox {
public:
    void Add(const T& item) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(item);
    }
    std::vector<T> Items() {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_;
    }
    std::size_t Size() { return Items().size(); }

private:
    std::mutex mutex_;
    std::vector<T> items_;
};

// Writes raw datagrams to the discovery group on the loopback interface.
class RawUdpPeer {
public:
    explicit RawUdpPeer(int port) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        struct in_addr loopback {};
        ::inet_pton(AF_INET, "127.0.0.1", &loopback);
        ::setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof(loopback));
        group_.sin_family = AF_INET;
        group_.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "239.255.0.7", &group_.sin_addr);
    }
    ~RawUdpPeer() { ::close(socket_); }
    RawUdpPeer(const RawUdpPeer&) = delete;
    RawUdpPeer& operator=(const RawUdpPeer&) = delete;

    void SendBytes(const std::string& bytes) {
        ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&group_), sizeof(group_));
    }
    // With the two-byte little-endian length in front.
    void SendText(const std::string& text) {
        std::string datagram;
        datagram.push_back(static_cast<char>(text.size() & 0xFF));
        datagram.push_back(static_cast<char>(text.size() >> 8));
        SendBytes(datagram + text);
    }

private:
    int socket_ = -1;
    struct sockaddr_in group_ {};
};

}  // namespace Transport::v1::test
