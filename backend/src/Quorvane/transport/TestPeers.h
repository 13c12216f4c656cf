#pragma once

// Test helpers: a second process running the test peer program (so that
// both processes run real nodes with their own shared node), a raw UDP peer
// that writes to the discovery group, and a thread-safe inbox for callbacks.

#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/NodeOptions.h"
#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/TopicUtils.h"
#include "common/utility/EndWithParent.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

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

// One byte through a pipe between the test and its peer process.
inline void SendSignalByte(int fd) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

// 1 for a byte, 0 for a time-out, -1 when the other side has closed its end.
inline int ReceiveSignalByte(int fd, std::chrono::milliseconds timeout) {
    struct pollfd item {};
    item.fd = fd;
    item.events = POLLIN;
    if (::poll(&item, 1, static_cast<int>(timeout.count())) <= 0) {
        return 0;
    }
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? 1 : -1;
}

// The test peer program (TransportTestPeer.cpp) in a second process, started
// with fork and exec: the test process has threads by then, and a forked
// copy of it that went on running could hang on a lock one of them held.
// Between fork and exec only async-signal-safe calls run.
#ifdef TRANSPORT_TEST_PEER  // the peer program's path, known to the test executables
}  // namespace Transport::v1::test
#include "common/testing/ChildSanitizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
namespace Transport::v1::test {

// The running test's own partition: what one test leaves behind (a peer
// process that vanished stays listed until it times out) is never seen by
// another, whatever the order of the tests.
inline std::string OwnPartition(const std::string& suffix = "") {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return (test != nullptr ? std::string(test->name()) : std::string("p")) + suffix;
}

class PeerProcess {
public:
    // The peer's options and mode, as TransportTestPeer.cpp reads them.
    explicit PeerProcess(const std::vector<std::string>& arguments) {
        if (::pipe2(up_, O_CLOEXEC) != 0 || ::pipe2(down_, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> words = {TRANSPORT_TEST_PEER, "--notify-fd", std::to_string(up_[1]),
                                          "--wait-fd", std::to_string(down_[0])};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // The peer's sanitizer reports go to its own folder.
        std::string folder = (std::filesystem::temp_directory_path() / "quorvane-peer-XXXXXX").string();
        if (::mkdtemp(folder.data()) != nullptr) {
            folder_ = folder;
            sanitizer_.emplace(folder_ + "/peer.sanitizer");
        }
        std::vector<std::string> variables =
            sanitizer_ ? sanitizer_->ChildEnvironment() : Quorvane::testing::MergedEnvironment({});
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            Quorvane::utility::EndWithParent(parent);
            ::fcntl(up_[1], F_SETFD, 0);  // the peer's ends stay open across exec
            ::fcntl(down_[0], F_SETFD, 0);
            ::alarm(60);  // a stuck peer never outlives the test run
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        CloseEnd(up_[1]);  // so a peer that dies is seen at once
        CloseEnd(down_[0]);
    }

    ~PeerProcess() {
        if (pid_ > 0 && !joined_) {
            Kill();
        }
        CloseEnd(up_[0]);
        CloseEnd(down_[1]);
        // A sanitizer's report of the peer fails the test.
        if (sanitizer_ && pid_ > 0) {
            sanitizer_->Check("the transport test peer", status_);
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // One byte to the peer.
    void Notify() { SendSignalByte(down_[1]); }

    // Waits for one byte from the peer; false on time-out or when it ended.
    bool WaitFor(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return pid_ > 0 && ReceiveSignalByte(up_[0], timeout) == 1;
    }

    // The peer's exit status, or -1 when it does not end in time.
    int Join(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        int status = 0;
        const bool ended = Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
        if (!ended) {
            return -1;
        }
        joined_ = true;
        status_ = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        joined_ = true;
    }

private:
    static void CloseEnd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    int up_[2] = {-1, -1};    // peer to test
    int down_[2] = {-1, -1};  // test to peer
    pid_t pid_ = -1;
    bool joined_ = false;
    std::optional<int> status_;  // the wait status once joined
    std::string folder_;
    std::optional<Quorvane::testing::ChildSanitizer> sanitizer_;
};
#endif

// Options of a node in the given partition.
inline NodeOptions InPartition(const std::string& partition) {
    NodeOptions options;
    options.SetPartition(partition);
    return options;
}

// A request goes out only to a responder the node knows: asks the network
// for the service until one is known.
inline bool WaitForService(Node& node, const std::string& service,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::string fqService;
    if (!TopicUtils::FullyQualifiedName(node.Options().Partition(), node.Options().NameSpace(), service,
                                        fqService)) {
        return false;
    }
    auto nextQuery = std::chrono::steady_clock::now();
    return Eventually(
        [&] {
            std::vector<ServicePublisher> responders;
            if (node.ServiceInfo(service, responders) && !responders.empty()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= nextQuery) {
                node.Shared()->DiscoverService(fqService);
                nextQuery = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            }
            return false;
        },
        timeout);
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
        ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&group_),
                 sizeof(group_));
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
