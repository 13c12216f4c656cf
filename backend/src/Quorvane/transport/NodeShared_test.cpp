#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/NodeSharedPrivate.h"
#include "Quorvane/transport/TestPeers.h"
#include "Quorvane/transport/TransportMsgs.h"
#include "common/testing/OwnProcessTest.h"
#include "common/utility/EndWithParent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zmq.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <future>

// GCC and clang say in different ways that a sanitizer is built in.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NODE_SHARED_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NODE_SHARED_TEST_UNDER_SANITIZER 1
#endif
#endif

namespace Transport::v1 {
namespace {

using test::Eventually;
using test::OwnPartition;
using test::PeerProcess;
using test::InPartition;
using test::Inbox;
using test::RawUdpPeer;

void SendFrames(zmq::socket_t& socket, const std::vector<std::string>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        socket.send(zmq::buffer(frames[i]), i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none);
    }
}

// Captures stderr while it lives: a failed ASSERT on the way leaves no
// capture behind for the next test to trip over.
class CapturedStderr {
public:
    CapturedStderr() { testing::internal::CaptureStderr(); }
    ~CapturedStderr() {
        if (!taken_) {
            testing::internal::GetCapturedStderr();
        }
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    std::string Take() {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

std::vector<std::string> ReceiveFrames(zmq::socket_t& socket, std::chrono::milliseconds timeout) {
    std::vector<std::string> frames;
    zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
    if (zmq::poll(&item, 1, timeout) <= 0) {
        return frames;
    }
    bool more = true;
    while (more) {
        zmq::message_t part;
        if (!socket.recv(part, zmq::recv_flags::none)) break;
        frames.push_back(part.to_string());
        more = part.more();
    }
    return frames;
}

// "/srv" answers "got:" and the request, with result true.
void AdvertiseGotService(Node& node) {
    ASSERT_TRUE((node.Advertise<std::string, std::string>("/srv", [](const std::string& request, std::string& reply) {
        reply = "got:" + request;
        return true;
    })));
}

// A raw ZeroMQ publisher that announces itself like a node, then sends
// messages with too few and too many frames around a good one.
TEST(NodeSharedTest, TopicMessagesWithWrongFrameCountsAreDropped) {
    Inbox<std::string> inbox;  // before the node, whose subscription delivers into it
    const std::string partition = OwnPartition();
    Node node(InPartition(partition));
    ASSERT_TRUE(node.SubscribeRaw("/raw", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        inbox.Add(std::string(data, size));
    }));
    zmq::context_t context;
    zmq::socket_t publisher(context, zmq::socket_type::pub);
    publisher.bind("tcp://127.0.0.1:*");
    const std::string endpoint = publisher.get(zmq::sockopt::last_endpoint);
    const std::uint64_t droppedBefore = node.Shared()->DroppedMessages();  // the shared node outlives tests

    DiscoveryMsg advert;
    advert.process_uuid = "raw-peer";
    advert.type = DiscoveryMsg::Type::Advertise;
    MessagePublisher("@/" + partition + "@/raw", endpoint, "", "raw-peer", "raw-node", kGenericMessageType,
                     AdvertiseMessageOptions())
        .FillDiscovery(advert);
    RawUdpPeer udp(10317);
    ASSERT_TRUE(Eventually([&] {
        udp.SendText(advert.ToString());
        SendFrames(publisher, {"@/" + partition + "@/raw", endpoint, "three frames"});
        SendFrames(publisher, {"@/" + partition + "@/raw", endpoint, "five", kGenericMessageType, "frames"});
        SendFrames(publisher, {"@/" + partition + "@/rawx", endpoint, "longer topic", kGenericMessageType});
        SendFrames(publisher, {"@/" + partition + "@/raw", endpoint, "good", kGenericMessageType});
        return inbox.Size() >= 3;
    }));
    for (const std::string& payload : inbox.Items()) {
        EXPECT_EQ(payload, "good");
    }
    EXPECT_GE(node.Shared()->DroppedMessages() - droppedBefore, 6u);
}

TEST(NodeSharedTest, ServiceMessagesWithWrongFrameCountsAreDropped) {
    const std::string partition = OwnPartition();
    Node node(InPartition(partition));
    const std::string service = "@/" + partition + "@/srv";
    ASSERT_TRUE((node.Advertise<std::string, std::string>("/srv", [](const std::string& request, std::string& reply) {
        reply = "got:" + request;
        return request == "ok";
    })));
    NodeShared& shared = *node.Shared();
    const std::uint64_t droppedBefore = shared.DroppedMessages();  // the shared node outlives tests
    zmq::context_t context;
    zmq::socket_t replies(context, zmq::socket_type::router);
    replies.set(zmq::sockopt::routing_id, "raw-resp");
    replies.bind("tcp://127.0.0.1:*");
    const std::string replyEndpoint = replies.get(zmq::sockopt::last_endpoint);
    zmq::socket_t requests(context, zmq::socket_type::dealer);
    requests.connect(shared.request_endpoint);

    const auto request = [&](const std::string& id, const std::string& body) {
        return std::vector<std::string>{service, replyEndpoint, "raw-resp",          "raw-node",
                                        id,      body,          kGenericMessageType, kGenericMessageType};
    };
    SendFrames(requests, {"only", "two"});
    SendFrames(requests, std::vector<std::string>(12, "x"));
    SendFrames(requests, request("r1", "ok"));
    SendFrames(requests, request("r2", "bad"));

    std::vector<std::vector<std::string>> responses;
    for (int i = 0; i < 2; ++i) {
        responses.push_back(ReceiveFrames(replies, std::chrono::seconds(5)));
    }
    const std::vector<std::string> expectedFirst = {shared.request_identity.ToString(), service, "raw-node", "r1",
                                                    "got:ok", "1"};
    // The responder's false does not reach the requester: it answered.
    const std::vector<std::string> expectedSecond = {
        shared.request_identity.ToString(), service, "raw-node", "r2", "got:bad", "1"};
    EXPECT_EQ(responses[0], expectedFirst);
    EXPECT_EQ(responses[1], expectedSecond);
    EXPECT_EQ(shared.DroppedMessages() - droppedBefore, 2u);

    zmq::socket_t fakeResponder(context, zmq::socket_type::dealer);
    fakeResponder.connect(shared.response_endpoint);
    CapturedStderr captured;
    SendFrames(fakeResponder, {service, "node", "id"});
    SendFrames(fakeResponder, std::vector<std::string>(6, "x"));
    SendFrames(fakeResponder, {service, "node", "unknown-request", "reply", "1"});
    ASSERT_TRUE(Eventually([&] { return shared.DroppedMessages() - droppedBefore == 4u; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(captured.Take().find("Received a service call response but I don't have a handler for it"),
              std::string::npos);
}

// Each request names its own response endpoint: many requesters in turn
// leave the node linked to a few of them, and the one still asking keeps
// getting its replies.
TEST(NodeSharedTest, ResponseLinksStayBounded) {
    const std::string partition = OwnPartition();
    Node node(InPartition(partition));
    ASSERT_NO_FATAL_FAILURE(AdvertiseGotService(node));
    NodeShared& shared = *node.Shared();
    const std::size_t capacity = shared.impl->response_links.Capacity();
    zmq::context_t context;
    zmq::socket_t requests(context, zmq::socket_type::dealer);
    requests.connect(shared.request_endpoint);

    struct Requester {
        std::string identity;
        std::string endpoint;
        std::unique_ptr<zmq::socket_t> socket;
    };
    const auto makeRequester = [&](const std::string& identity) {
        auto socket = std::make_unique<zmq::socket_t>(context, zmq::socket_type::router);
        socket->set(zmq::sockopt::routing_id, identity);
        socket->bind("tcp://127.0.0.1:*");
        const std::string endpoint = socket->get(zmq::sockopt::last_endpoint);
        return Requester{identity, endpoint, std::move(socket)};
    };
    // The reply the requester gets to one request, or nothing.
    const auto ask = [&](Requester& requester, const std::string& body) {
        SendFrames(requests, {"@/" + partition + "@/srv", requester.endpoint, requester.identity, "raw-node", body,
                              body, kGenericMessageType, kGenericMessageType});
        const std::vector<std::string> frames = ReceiveFrames(*requester.socket, std::chrono::seconds(10));
        return frames.size() == 6 ? frames[4] : std::string("<no reply>");
    };

    Requester live = makeRequester("live");
    for (std::size_t i = 0; i < capacity + 16; ++i) {
        Requester passing = makeRequester("passing-" + std::to_string(i));
        EXPECT_EQ(ask(passing, "p" + std::to_string(i)), "got:p" + std::to_string(i));
        EXPECT_EQ(ask(live, "l" + std::to_string(i)), "got:l" + std::to_string(i));
        EXPECT_LE(shared.ResponseLinkCount(), capacity);
    }
    EXPECT_EQ(shared.ResponseLinkCount(), capacity);
}

// A reply goes to the requester's own endpoint, over a link the node makes
// when it first answers there. A requester that does not listen yet (the
// link still connecting) gets its replies, in order, once it does; for one
// that never does, the reply waits no longer than the request time-out.
TEST(NodeSharedTest, RepliesWaitForARequesterWhoseLinkIsStillConnecting) {
    const std::string partition = OwnPartition();
    Node node(InPartition(partition));
    ASSERT_NO_FATAL_FAILURE(AdvertiseGotService(node));
    NodeShared& shared = *node.Shared();
    zmq::context_t context;
    zmq::socket_t requests(context, zmq::socket_type::dealer);
    requests.connect(shared.request_endpoint);
    // An endpoint nobody listens on (yet). A plain socket, closed at once: a
    // closed ZeroMQ socket lets go of its port only later, on its own thread,
    // so the node could connect to it while it goes and wait out a retry.
    const auto freeEndpoint = [] {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    };
    const auto ask = [&](const std::string& endpoint, const std::string& identity, const std::string& body) {
        SendFrames(requests, {"@/" + partition + "@/srv", endpoint, identity, "raw-node", body, body,
                              kGenericMessageType, kGenericMessageType});
    };

    const std::string late = freeEndpoint();
    ask(late, "late", "a");
    ask(late, "late", "b");
    // Far longer than a link takes on loopback: the node has tried to answer by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    zmq::socket_t replies(context, zmq::socket_type::router);
    replies.set(zmq::sockopt::routing_id, "late");
    replies.bind(late);
    const std::vector<std::string> first = ReceiveFrames(replies, std::chrono::seconds(10));
    const std::vector<std::string> second = ReceiveFrames(replies, std::chrono::seconds(10));
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(first[4], "got:a");
    EXPECT_EQ(second[4], "got:b");

    const std::chrono::milliseconds timeout = shared.RequestTimeout();
    shared.SetRequestTimeout(std::chrono::milliseconds(300));
    ask(freeEndpoint(), "never", "c");
    EXPECT_TRUE(Eventually([&] { return shared.QueuedResponseCount() == 1; }));
    EXPECT_TRUE(Eventually([&] { return shared.QueuedResponseCount() == 0; }));
    shared.SetRequestTimeout(timeout);  // the shared node outlives the test
}

// Each case is a second process with its own credentials; only the matching
// one gets topic messages, while every one is answered by the service, whose
// sockets carry no credential settings.
TEST(NodeSharedTest, CredentialsGuardTopicsOnly) {
    // The shared node reads the credentials once, when the process makes it.
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    setenv("TRANSPORT_USERNAME", "operator", 1);
    setenv("TRANSPORT_PASSWORD", "s3cret-value", 1);
    struct Case {
        const char* user;      // nullptr: unset
        const char* password;  // nullptr: unset
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"operator", "s3cret-value", true}, {"operator", "wrong-value", false}, {nullptr, nullptr, false}};
    CapturedStderr captured;
    Node node(InPartition("auth"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case c = cases[i];
        const std::string partition = "auth" + std::to_string(i);
        std::vector<std::string> arguments =
            c.user ? std::vector<std::string>{"--env", std::string("TRANSPORT_USERNAME=") + c.user, "--env",
                                              std::string("TRANSPORT_PASSWORD=") + c.password}
                   : std::vector<std::string>{"--unset", "TRANSPORT_USERNAME", "--unset", "TRANSPORT_PASSWORD"};
        arguments.insert(arguments.end(), {"guarded", partition});
        PeerProcess peer(arguments);
        ASSERT_TRUE(peer.WaitFor());
        Inbox<std::string> messages;
        std::promise<std::pair<std::string, bool>> reply;
        Node subscriber(InPartition(partition));
        ASSERT_TRUE(subscriber.SubscribeRaw("/guarded-topic", [&](const char* d, std::uint32_t s, const MessageInfo&) {
            messages.Add(std::string(d, s));
        }));
        const std::function<void(const std::string&, bool)> onReply = [&](const std::string& text, bool result) {
            reply.set_value({text, result});
        };
        // Answered whenever a busy host gets to it.
        node.Shared()->SetRequestTimeout(std::chrono::milliseconds(30000));
        ASSERT_TRUE(test::WaitForService(subscriber, "/guarded"));
        ASSERT_TRUE((subscriber.Request<std::string, std::string>("/guarded", std::string("let me in"), onReply)));
        auto answer = reply.get_future();
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto [text, result] = answer.get();
        EXPECT_TRUE(result) << i;
        EXPECT_EQ(text, "granted") << i;
        if (c.admitted) {
            EXPECT_TRUE(Eventually([&] { return messages.Size() > 0; }, std::chrono::seconds(30))) << i;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            EXPECT_EQ(messages.Size(), 0u) << i;
        }
        peer.Notify();
        EXPECT_EQ(peer.Join(), 0);
    }
    const std::string log = captured.Take();
    EXPECT_EQ(log.find("s3cret-value"), std::string::npos);
    EXPECT_EQ(log.find("wrong-value"), std::string::npos);
    unsetenv("TRANSPORT_USERNAME");
    unsetenv("TRANSPORT_PASSWORD");
}

// A burst that fits the default queue limit of 100 messages arrives whole,
// however many messages went before it: ZeroMQ learns how far a reader has
// read only every half of its mark, so a queue long emptied can still look
// full to it. Bursts of 99 and 98 plus their end mark shift that count
// from round to round.
TEST(NodeSharedTest, BurstsWithinTheQueueLimitArriveWhole) {
    if (std::getenv("TRANSPORT_SNDHWM") != nullptr) {
        GTEST_SKIP() << "runs with the default queue limit";
    }
    const std::string partition = OwnPartition();
    PeerProcess peer({"count-bursts", partition});
    ASSERT_TRUE(peer.WaitFor());
    Inbox<std::string> counts;  // outlives the node whose callback fills it
    Node node(InPartition(partition));
    Node::Publisher burst = node.Advertise("/burst");
    Node::Publisher end = node.Advertise("/burst-end");
    ASSERT_TRUE(node.SubscribeRaw("/burst-count", [&](const char* d, std::uint32_t s, const MessageInfo&) {
        counts.Add(std::string(d, s));
    }));
    // The count that answers one end mark, or "" when none came.
    const auto countFor = [&](const std::string& tag, std::chrono::milliseconds timeout) {
        std::string answer;
        Eventually(
            [&] {
                for (const std::string& count : counts.Items()) {
                    if (count.rfind(tag + ":", 0) == 0) {
                        answer = count.substr(tag.size() + 1);
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return answer;
    };
    // Both directions connected: an end mark is answered.
    bool connected = false;
    for (int attempt = 0; attempt < 100 && !connected; ++attempt) {
        const std::string tag = "warm-up" + std::to_string(attempt);
        end.PublishRaw(tag, kGenericMessageType);
        connected = !countFor(tag, std::chrono::milliseconds(300)).empty();
    }
    ASSERT_TRUE(connected);
    const std::string payload(1024, 'b');
    for (int round = 0; round < 20; ++round) {
        const int size = round % 2 == 0 ? 99 : 98;
        for (int i = 0; i < size; ++i) {
            ASSERT_TRUE(burst.PublishRaw(payload, kGenericMessageType));
        }
        const std::string tag = "round" + std::to_string(round);
        ASSERT_TRUE(end.PublishRaw(tag, kGenericMessageType));
        ASSERT_EQ(countFor(tag, std::chrono::seconds(60)), std::to_string(size)) << "round " << round;
    }
    peer.Notify();
    EXPECT_EQ(peer.Join(), 0);
}

TEST(NodeSharedTest, HighWaterMarksFromEnvironment) {
    struct Case {
        const char* value;  // nullptr: unset
        int expected;
    };
    const std::vector<Case> cases = {{nullptr, 100}, {"abc", 100},    {"-5", 100}, {"99999999999", 100},
                                     {"12abc", 12},  {" +7", 7},      {"0", 0},    {"", 100}};
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        if (c.value) {
            arguments = {"--env", std::string("TRANSPORT_RCVHWM=") + c.value, "--env",
                         std::string("TRANSPORT_SNDHWM=") + c.value};
        }
        arguments.insert(arguments.end(), {"high-water-marks", std::to_string(c.expected)});
        PeerProcess peer(arguments);
        EXPECT_EQ(peer.Join(), 0) << (c.value ? c.value : "(unset)");
    }
}

// CPU time the thread has used so far; false when it cannot be read.
bool ThreadCpuTime(std::thread& thread, std::chrono::nanoseconds& used) {
    clockid_t clock{};
    timespec time{};
    if (::pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || ::clock_gettime(clock, &time) != 0) {
        return false;
    }
    used = std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    return true;
}

// While messages come close together the reception thread looks for the
// next one without sleeping. Whatever the gaps (a burst, gaps inside that
// watch, around its end, beyond the thread's longest sleep), every message
// arrives once and in order, services are answered while messages flow, and
// once they stop the thread sleeps again instead of keeping a core busy.
TEST(NodeSharedTest, MessagesArriveWholeWhateverTheGapsAndTheThreadSleepsAfter) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    Inbox<std::string> inbox;  // both outlive the nodes whose callbacks fill them
    Inbox<std::string> replies;
    NodeOptions bound = InPartition(OwnPartition());
    ASSERT_TRUE(bound.SetBindAddress("127.0.0.1"));
    Node sender(bound);
    Node receiver(InPartition(OwnPartition()));
    ASSERT_NE(sender.Shared(), receiver.Shared());
    ASSERT_TRUE(receiver.SubscribeRaw("/flow", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        inbox.Add(std::string(data, size));
    }));
    ASSERT_TRUE((receiver.Advertise<std::string, std::string>(
        "/flow-echo", [](const std::string& request, std::string& reply) {
            reply = "echo:" + request;
            return true;
        })));
    auto publisher = sender.Advertise("/flow");
    ASSERT_TRUE(publisher);
    ASSERT_TRUE(Eventually([&] {
        publisher.PublishRaw("warm-up", kGenericMessageType);
        return inbox.Size() > 0;
    }));
    const std::function<void(const std::string&, bool)> collect = [&](const std::string& reply, bool result) {
        replies.Add(result ? reply : "failed");
    };
    ASSERT_TRUE(test::WaitForService(sender, "/flow-echo"));

    struct Step {
        microseconds gap;  // before each message of the step
        int messages;
        bool request;  // a service call after the step's first message
    };
    const std::vector<Step> steps = {
        {microseconds(0), 60, true},    {microseconds(20), 10, false}, {microseconds(150), 10, true},
        {microseconds(250), 10, false}, {milliseconds(2), 5, true},    {microseconds(0), 30, false},
        {milliseconds(300), 2, true},   {microseconds(0), 1, false},   {microseconds(20), 20, false},
    };
    std::vector<std::string> sent;
    std::vector<std::string> expectedReplies;
    for (const Step& step : steps) {
        for (int i = 0; i < step.messages; ++i) {
            if (step.gap.count() > 0) {
                std::this_thread::sleep_for(step.gap);
            }
            sent.push_back("m" + std::to_string(sent.size()));
            ASSERT_TRUE(publisher.PublishRaw(sent.back(), kGenericMessageType));
            if (step.request && i == 0) {
                const std::string request = "r" + std::to_string(expectedReplies.size());
                ASSERT_TRUE((sender.Request<std::string, std::string>("/flow-echo", request, collect)));
                expectedReplies.push_back("echo:" + request);
            }
        }
    }
    // Warm-ups still on their way may come in among the counted messages.
    const auto counted = [&] {
        std::vector<std::string> items = inbox.Items();
        items.erase(std::remove(items.begin(), items.end(), "warm-up"), items.end());
        return items;
    };
    ASSERT_TRUE(Eventually([&] { return counted().size() >= sent.size(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(
        Eventually([&] { return replies.Size() >= expectedReplies.size(); }, std::chrono::seconds(60)));
    EXPECT_EQ(counted(), sent);
    std::vector<std::string> answers = replies.Items();
    std::sort(answers.begin(), answers.end());
    std::sort(expectedReplies.begin(), expectedReplies.end());
    EXPECT_EQ(answers, expectedReplies);

    // Quiet now, after messages that flowed: the receiving thread soon uses
    // next to no CPU time. (A thread still looking would use a good part of
    // a core, however busy the machine.)
    std::thread& reception = receiver.Shared()->reception_thread;
    EXPECT_TRUE(Eventually(
        [&] {
            std::chrono::nanoseconds before{};
            std::chrono::nanoseconds after{};
            if (!ThreadCpuTime(reception, before)) {
                return false;
            }
            std::this_thread::sleep_for(milliseconds(200));
            return ThreadCpuTime(reception, after) && after - before < milliseconds(10);
        },
        std::chrono::seconds(20)));
}

TEST(NodeSharedTest, OneSharedNodePerProcess) {
    std::vector<std::future<NodeShared*>> lookups;
    for (int i = 0; i < 8; ++i) {
        lookups.push_back(std::async(std::launch::async, [] { return NodeShared::Instance(); }));
    }
    NodeShared* first = lookups[0].get();
    for (std::size_t i = 1; i < lookups.size(); ++i) {
        EXPECT_EQ(lookups[i].get(), first);
    }
    EXPECT_TRUE(first->Running());
    EXPECT_EQ(first->process_uuid.size(), 36u);
    const std::string parentUuid = first->process_uuid;
#ifdef NODE_SHARED_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "a forked copy of a process with threads is the case here, which the sanitizers do not support";
#endif
    // A forked copy of this process, threads running, gets a shared node of its own.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        Quorvane::utility::EndWithParent(parent);
        ::alarm(60);  // a stuck child never outlives the test run
        std::_Exit(NodeShared::Instance()->process_uuid != parentUuid ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace Transport::v1
