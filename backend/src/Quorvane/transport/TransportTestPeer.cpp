// The second process of the transport's socket tests, started by PeerProcess
// (TestPeers.h) with fork and exec, so it runs its own shared node:
//
//   transport_test_peer --notify-fd N --wait-fd N [--env NAME=VALUE | --unset NAME]... MODE [ARGUMENTS]
//
// It signals the test through the notify pipe and waits for the test's word
// on the wait pipe; a test that went away counts as its word to stop. The
// exit status is the mode's result, 0 for success.

#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/TestPeers.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Transport::v1::test {
namespace {

constexpr int kUsage = 64;

// The peer's side of the two pipes.
class TestLink {
public:
    TestLink(int notifyFd, int waitFd) : notify_fd_(notifyFd), wait_fd_(waitFd) {}
    void Notify() { SendSignalByte(notify_fd_); }
    // True when the test sent its byte or went away.
    bool WaitFor(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return ReceiveSignalByte(wait_fd_, timeout) != 0;
    }

private:
    int notify_fd_;
    int wait_fd_;
};

using Arguments = std::vector<std::string>;

// Publishes "message" on the topic every 50 ms until the test says stop.
int Publish(TestLink& link, const Arguments& args) {
    if (args.size() != 2) return kUsage;
    Node node(InPartition(args[0]));
    Node::Publisher publisher = node.Advertise(args[1]);
    if (!publisher) return 2;
    link.Notify();
    while (!link.WaitFor(std::chrono::milliseconds(50))) {
        publisher.PublishRaw("message", kGenericMessageType);
    }
    return 0;
}

// The same, then stops the shared node, which says Bye to the others.
int PublishThenStop(TestLink& link, const Arguments& args) {
    const int status = Publish(link, args);
    NodeShared::Instance()->Stop();
    return status;
}

// Publishes a TimeMsg (1234 s, 56 ns) on "/time" until the test says stop.
int PublishTime(TestLink& link, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    Node node(InPartition(args[0]));
    Node::Publisher publisher = node.Advertise("/time", "TimeMsg");
    TimeMsg time;
    time.sec = 1234;
    time.nsec = 56;
    link.Notify();
    while (!link.WaitFor(std::chrono::milliseconds(50))) {
        if (!publisher.Publish(time)) return 3;
    }
    return 0;
}

// "/echo" answers "echo:<request>" with success, "/refuse" answers "no" with failure.
int EchoServices(TestLink& link, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    Node node(InPartition(args[0]));
    const bool echo =
        node.Advertise<std::string, std::string>("/echo", [](const std::string& request, std::string& reply) {
            reply = "echo:" + request;
            return true;
        });
    const bool refuse = node.Advertise<std::string, std::string>("/refuse", [](const std::string&, std::string& reply) {
        reply = "no";
        return false;
    });
    if (!echo || !refuse) return 2;
    link.Notify();
    link.WaitFor();
    return 0;
}

// Two nodes of this process each ask the service once; 0 when each was
// answered with its own node UUID.
int AskFromTwoNodes(TestLink& link, const Arguments& args) {
    if (args.size() != 2) return kUsage;
    Node first(InPartition(args[0]));
    Node second(InPartition(args[0]));
    Inbox<std::pair<std::string, std::string>> replies;  // (asking node, reply)
    for (Node* node : {&first, &second}) {
        const std::string own = node->NodeUuid();
        const std::function<void(const std::string&, bool)> collect = [&replies, own](const std::string& reply,
                                                                                      bool) {
            replies.Add({own, reply});
        };
        if (!WaitForService(*node, args[1]))
            return 5;
        if (!node->Request<std::string, std::string>(args[1], std::string("who"), collect)) return 2;
    }
    if (!Eventually([&] { return replies.Size() == 2; }, std::chrono::seconds(30))) return 3;
    for (const auto& [asker, reply] : replies.Items()) {
        if (asker != reply) return 4;
    }
    link.Notify();
    return 0;
}

// "/vanish" ends the process before it answers.
int VanishingService(TestLink& link, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    Node node(InPartition(args[0]));
    node.Advertise<std::string, std::string>("/vanish", [](const std::string&, std::string&) -> bool {
        std::_Exit(0);
    });
    link.Notify();
    link.WaitFor();
    return 0;
}

// "/guarded" answers "granted", and "/guarded-topic" carries "data" every
// 50 ms, under the credentials of the peer's environment.
int GuardedServiceAndTopic(TestLink& link, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    Node node(InPartition(args[0]));
    node.Advertise<std::string, std::string>("/guarded", [](const std::string&, std::string& reply) {
        reply = "granted";
        return true;
    });
    Node::Publisher publisher = node.Advertise("/guarded-topic");
    link.Notify();
    while (!link.WaitFor(std::chrono::milliseconds(50))) {
        publisher.PublishRaw("data", kGenericMessageType);
    }
    return 0;
}

// WaitForShutdown on a thread: a hang-up is ignored, the test then sends an
// interrupt or a terminate signal, which ends the wait.
int WaitForShutdownSignal(TestLink& link, const Arguments& args) {
    if (!args.empty()) return kUsage;
    std::thread waiter([] { WaitForShutdown(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    signal_handler(SIGHUP);
    link.Notify();
    waiter.join();
    return 0;
}

// Counts the messages on "/burst"; each "/burst-end" is answered on
// "/burst-count" with "<its text>:<messages since the last end>".
int CountBursts(TestLink& link, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    Node node(InPartition(args[0]));
    Node::Publisher counts = node.Advertise("/burst-count");
    int received = 0;  // touched by the reception thread only
    const bool counting = node.SubscribeRaw("/burst", [&](const char*, std::uint32_t, const MessageInfo&) {
        ++received;
    });
    const bool ending = node.SubscribeRaw("/burst-end", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        counts.PublishRaw(std::string(data, size) + ":" + std::to_string(received), kGenericMessageType);
        received = 0;
    });
    if (!counts || !counting || !ending) return 2;
    link.Notify();
    link.WaitFor(std::chrono::seconds(55));  // within the peer's 60 s alarm
    return 0;
}

// 0 when both high-water marks read from the environment are the expected one.
int HighWaterMarks(TestLink&, const Arguments& args) {
    if (args.size() != 1) return kUsage;
    const int expected = std::atoi(args[0].c_str());
    return RcvHwm() == expected && SndHwm() == expected ? 0 : 1;
}

int Run(int argc, char** argv) {
    const std::map<std::string, std::function<int(TestLink&, const Arguments&)>> modes = {
        {"publish", Publish},
        {"publish-then-stop", PublishThenStop},
        {"publish-time", PublishTime},
        {"echo-services", EchoServices},
        {"vanishing-service", VanishingService},
        {"ask-from-two-nodes", AskFromTwoNodes},
        {"guarded", GuardedServiceAndTopic},
        {"wait-for-shutdown", WaitForShutdownSignal},
        {"high-water-marks", HighWaterMarks},
        {"count-bursts", CountBursts},
    };
    int notifyFd = -1;
    int waitFd = -1;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]).rfind("--", 0) == 0; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--notify-fd") {
            notifyFd = std::atoi(value.c_str());
        } else if (option == "--wait-fd") {
            waitFd = std::atoi(value.c_str());
        } else if (option == "--env" && value.find('=') != std::string::npos) {
            const std::size_t equals = value.find('=');
            ::setenv(value.substr(0, equals).c_str(), value.substr(equals + 1).c_str(), 1);
        } else if (option == "--unset") {
            ::unsetenv(value.c_str());
        } else {
            std::fprintf(stderr, "transport test peer: unknown option %s\n", option.c_str());
            return kUsage;
        }
    }
    const auto mode = i < argc ? modes.find(argv[i]) : modes.end();
    if (notifyFd < 0 || waitFd < 0 || mode == modes.end()) {
        std::fprintf(stderr, "transport test peer: needs --notify-fd, --wait-fd and a known mode\n");
        return kUsage;
    }
    TestLink link(notifyFd, waitFd);
    return mode->second(link, Arguments(argv + i + 1, argv + argc));
}

}  // namespace
}  // namespace Transport::v1::test

int main(int argc, char** argv) {
    return Transport::v1::test::Run(argc, argv);
}
