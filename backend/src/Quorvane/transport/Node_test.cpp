/*
 * Runs Transport nodes end to end: topics, services, partitions, discovery, throttling and
 * shutdown. Where a second process is needed, a PeerProcess plays a named role in it; the test
 * waits for it, works with its own Node, then usually releases the peer with Notify and checks its
 * exit status through Join. Both sides must be given the same partition, or they don't see each
 * other. Callbacks may run on other threads, so they put what they receive into an Inbox, and the
 * test polls that with Eventually. Within one process, nodes with equal bind settings share one
 * NodeShared, whose stores the tests read under node_lock.
 */
#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/TestPeers.h"
#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/NodeShared.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace Transport::v1 {
namespace {

using test::Eventually;
using test::Inbox;
using test::InPartition;
using test::OwnPartition;
using test::PeerProcess;
using test::WaitForService;

// One service answer as the callback saw it. The result says whether the responder answered, not
// what its callback returned: a refusal arrives as true with its text, a time-out as false with an
// empty text.
struct Reply {
    std::string text;
    bool result;
};

TEST(NodeTest, RawTopicBetweenProcesses) {
    PeerProcess peer({"publish", OwnPartition(), "/chatter"});
    ASSERT_TRUE(peer.WaitFor());
    // Declared before the node: the node's subscription may deliver until the node is gone.
    Inbox<std::pair<std::string, MessageInfo>> inbox;
    Node node(InPartition(OwnPartition()));
    ASSERT_TRUE(node.SubscribeRaw("/chatter", [&](const char* data, std::uint32_t size, const MessageInfo& info) {
        inbox.Add({std::string(data, size), info});
    }));
    // The peer keeps publishing, so the wait is for at least three messages; an exact count could
    // be overshot between two polls.
    ASSERT_TRUE(Eventually([&] { return inbox.Size() >= 3; }));
    // The binding copies the element, so both values stay usable while further messages are added.
    const auto [payload, info] = inbox.Items()[0];
    EXPECT_EQ(payload, "message");
    EXPECT_EQ(info.Topic(), "/chatter");
    // The partition is reported with a leading slash that the option did not have: "p" comes back
    // as "/p".
    EXPECT_EQ(info.Partition(), "/" + OwnPartition());
    EXPECT_EQ(info.Type(), kGenericMessageType);
    EXPECT_FALSE(info.IntraProcess());

    std::vector<std::string> topics;
    node.TopicList(topics);
    EXPECT_EQ(topics, std::vector<std::string>{"/chatter"});
    std::vector<MessagePublisher> publishers;
    ASSERT_TRUE(node.TopicInfo("/chatter", publishers));
    ASSERT_EQ(publishers.size(), 1u);
    // A process UUID other than our own shows that the record describes the peer's publisher.
    EXPECT_NE(publishers[0].PUuid(), node.Shared()->process_uuid);
    // The peer is released only now because the topic list and publisher record above exist only
    // as long as it is known; a peer that leaves is forgotten.
    peer.Notify();
    EXPECT_EQ(peer.Join(), 0);
}

// Nodes with one bind address share one set of sockets, bound to that
// address; another address (or none) gets its own.
TEST(NodeTest, NodesWithOneBindAddressShareOneInstance) {
    Inbox<std::string> inbox;  // outlives the node whose callback fills it
    NodeOptions bound = InPartition(OwnPartition());
    ASSERT_TRUE(bound.SetBindAddress("127.0.0.1"));
    Node first(bound);
    Node second(bound);
    Node unbound(InPartition(OwnPartition()));
    EXPECT_EQ(first.Shared(), second.Shared());
    EXPECT_NE(first.Shared(), unbound.Shared());
    EXPECT_EQ(first.Shared()->host_address, "127.0.0.1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The port after the colon is not compared.
    EXPECT_EQ(first.Shared()->data_endpoint.rfind("tcp://127.0.0.1:", 0), 0u)
        << first.Shared()->data_endpoint;

    // The two instances find each other like two processes.
    ASSERT_TRUE(unbound.SubscribeRaw("/bound", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        inbox.Add(std::string(data, size));
    }));
    auto publisher = first.Advertise("/bound");
    ASSERT_TRUE(publisher);
    // Publishing is part of the polled condition: a message sent before the two instances are
    // connected may reach nobody, so it is repeated until one arrives.
    ASSERT_TRUE(Eventually([&] {
        publisher.PublishRaw("hello", kGenericMessageType);
        return inbox.Size() >= 1;
    }));
    EXPECT_EQ(inbox.Items()[0], "hello");
}

// A shared text goes out without a copy: a subscriber of another instance
// and one of the same node get the same bytes, and the text stays as it was.
TEST(NodeTest, ASharedRawTextReachesLocalAndRemoteSubscribers) {
    Inbox<std::string> remote;
    Inbox<std::string> local;
    NodeOptions bound = InPartition(OwnPartition());
    ASSERT_TRUE(bound.SetBindAddress("127.0.0.1"));
    // Only the sender has a bind address, so the two nodes use separate instances: "remote" is
    // filled over the sockets and "local" inside the sender's own instance.
    Node sender(bound);
    Node receiver(InPartition(OwnPartition()));
    ASSERT_TRUE(receiver.SubscribeRaw("/shared", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        remote.Add(std::string(data, size));
    }));
    ASSERT_TRUE(sender.SubscribeRaw("/shared", [&](const char* data, std::uint32_t size, const MessageInfo&) {
        local.Add(std::string(data, size));
    }));
    auto publisher = sender.Advertise("/shared");
    ASSERT_TRUE(publisher);
    // 1 << 20 is 1048576 bytes. The zero byte put at index 12345 would cut the text short wherever
    // it was handled as a C string, and the comparisons below would then fail.
    std::string bytes(1 << 20, 'x');
    bytes[12345] = '\0';
    // The shared text is a copy of bytes, which leaves bytes as an independent reference for
    // checking that publishing did not alter the text.
    const auto text = std::make_shared<const std::string>(bytes);
    ASSERT_TRUE(Eventually([&] {
        publisher.PublishRaw(text, kGenericMessageType);
        return remote.Size() >= 1;
    }));
    EXPECT_EQ(remote.Items()[0], bytes);
    // No separate wait is needed for the local inbox: raw delivery within an instance happens
    // during PublishRaw, before the remote copy can be seen here.
    EXPECT_EQ(local.Items()[0], bytes);
    EXPECT_EQ(*text, bytes);
    // A null text is refused with false.
    EXPECT_FALSE(publisher.PublishRaw(std::shared_ptr<const std::string>(), kGenericMessageType));
}

TEST(NodeTest, TypedTopicBetweenProcesses) {
    PeerProcess peer({"publish-time", OwnPartition()});
    ASSERT_TRUE(peer.WaitFor());
    Inbox<std::pair<std::int64_t, std::string>> typed;
    Inbox<std::string> raw;
    Node node(InPartition(OwnPartition()));
    ASSERT_TRUE(node.Subscribe("/time", [&](const IMsgInterface& msg, const MessageInfo& info) {
        const auto* time = dynamic_cast<const TimeMsg*>(&msg);
        // The -1 marks a message that arrived as some other class, so a failed cast shows up as a
        // wrong value instead of a crash.
        typed.Add({time ? time->sec : -1, info.Type()});
    }));
    ASSERT_TRUE(node.SubscribeRaw(
        "/time", [&](const char* data, std::uint32_t size, const MessageInfo&) { raw.Add(std::string(data, size)); },
        "TimeMsg"));
    // Both subscriptions sit on the same topic of the same node; waiting for two messages in each
    // shows that neither takes messages away from the other.
    ASSERT_TRUE(Eventually([&] { return typed.Size() >= 2 && raw.Size() >= 2; }));
    EXPECT_EQ(typed.Items()[0].first, 1234);
    EXPECT_EQ(typed.Items()[0].second, "TimeMsg");
    // The raw handler gets the serialized text, compared character by character: a change in key
    // order (here alphabetical), spacing or the type_name entry fails the test.
    EXPECT_EQ(raw.Items()[0], R"({"nsec":56,"sec":1234,"type_name":"TimeMsg"})");
    peer.Notify();
    EXPECT_EQ(peer.Join(), 0);
}

TEST(NodeTest, TypedAndRawPublishingInsideOneProcess) {
    Inbox<std::string> typed;
    Inbox<std::pair<std::string, bool>> raw;
    Node subscriber(InPartition(OwnPartition()));
    Node publisherNode(InPartition(OwnPartition()));
    ASSERT_TRUE(subscriber.Subscribe("/local", [&](const IMsgInterface& msg, const MessageInfo&) {
        const auto* header = dynamic_cast<const HeaderMsg*>(&msg);
        typed.Add(header ? header->key_value.at("k") : "?");
    }));
    ASSERT_TRUE(subscriber.SubscribeRaw("/local", [&](const char* data, std::uint32_t size, const MessageInfo& info) {
        raw.Add({std::string(data, size), info.IntraProcess()});
    }));
    Node::Publisher publisher = publisherNode.Advertise("/local", "HeaderMsg");
    // Both nodes live in one instance, so the subscriptions are known as soon as the topic is
    // advertised, with no discovery to wait for.
    ASSERT_TRUE(publisher.HasConnections());
    HeaderMsg header;
    header.key_value["k"] = "v";
    ASSERT_TRUE(publisher.Publish(header));
    ASSERT_TRUE(Eventually([&] { return typed.Size() == 1 && raw.Size() == 1; }));
    EXPECT_EQ(typed.Items()[0], "v");
    // The map is serialized as a list of key and value objects, so the single entry k=v becomes a
    // list of one.
    EXPECT_EQ(raw.Items()[0].first, R"({"key_value":[{"key":"k","value":"v"}]})");
    EXPECT_TRUE(raw.Items()[0].second);
    // The raw path runs the raw handler at once; the typed handler cannot parse "text".
    ASSERT_TRUE(publisher.PublishRaw("text", "HeaderMsg"));
    EXPECT_EQ(raw.Size(), 2u);
    // The publisher was advertised for HeaderMsg. Raw and typed publishing both compare the type
    // with that and return false on a mismatch.
    EXPECT_FALSE(publisher.PublishRaw("text", "TimeMsg"));
    TimeMsg wrongType;
    EXPECT_FALSE(publisher.Publish(wrongType));
}

TEST(NodeTest, AdvertiseRulesAndThrottling) {
    // A plain int is enough because the raw handler runs inside PublishRaw on this thread; the
    // counts below are read without waiting for the same reason.
    int delivered = 0;  // before the node, whose subscription counts into it
    Node node(InPartition(OwnPartition()));
    // A name with a space yields an invalid publisher instead of an exception.
    EXPECT_FALSE(node.Advertise("bad topic").Valid());
    Node::Publisher first = node.Advertise("/once");
    EXPECT_TRUE(first.Valid());
    EXPECT_FALSE(node.Advertise("/once").Valid());
    // Neither the bad name nor the refused second advertisement leaves an entry behind.
    EXPECT_EQ(node.AdvertisedTopics(), std::vector<std::string>{"/once"});

    AdvertiseMessageOptions tenPerSecond;
    // Ten messages per second means a gap of 1000 / 10 = 100 ms. "b" follows "a" at once and falls
    // inside it; the 110 ms sleep below gets past it, so "c" is delivered and the count goes from
    // 1 to 2.
    tenPerSecond.SetMsgsPerSec(10);
    Node::Publisher throttled = node.Advertise("/throttled", kGenericMessageType, tenPerSecond);
    ASSERT_TRUE(node.SubscribeRaw("/throttled", [&](const char*, std::uint32_t, const MessageInfo&) { ++delivered; }));
    EXPECT_TRUE(throttled.PublishRaw("a", kGenericMessageType));
    EXPECT_TRUE(throttled.PublishRaw("b", kGenericMessageType));  // accepted but dropped
    EXPECT_FALSE(throttled.ThrottledUpdateReady());
    EXPECT_EQ(delivered, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    EXPECT_TRUE(throttled.ThrottledUpdateReady());
    EXPECT_TRUE(throttled.PublishRaw("c", kGenericMessageType));
    EXPECT_EQ(delivered, 2);
}

TEST(NodeTest, ServiceResultsBetweenProcesses) {
    PeerProcess peer({"echo-services", OwnPartition()});
    ASSERT_TRUE(peer.WaitFor());
    Inbox<Reply> replies;
    Node node(InPartition(OwnPartition()));
    const std::function<void(const std::string&, bool)> collect = [&](const std::string& reply, bool result) {
        replies.Add({reply, result});
    };
    // Both services must be discovered first, since a request to an unknown service is not kept
    // for later.
    ASSERT_TRUE(WaitForService(node, "/echo"));
    ASSERT_TRUE(WaitForService(node, "/refuse"));
    ASSERT_TRUE((node.Request<std::string, std::string>("/echo", std::string("hi"), collect)));
    // Waiting for the first answer before sending the second request fixes the order: index 0 is
    // /echo and index 1 is /refuse.
    ASSERT_TRUE(Eventually([&] { return replies.Size() == 1; }));
    ASSERT_TRUE((node.Request<std::string, std::string>("/refuse", std::string("x"), collect)));
    ASSERT_TRUE(Eventually([&] { return replies.Size() == 2; }));
    EXPECT_EQ(replies.Items()[0].text, "echo:hi");
    EXPECT_TRUE(replies.Items()[0].result);
    // The responder's callback returned false: it answered all the same.
    EXPECT_EQ(replies.Items()[1].text, "no");
    EXPECT_TRUE(replies.Items()[1].result);

    std::vector<std::string> services;
    node.ServiceList(services);
    EXPECT_EQ(services, (std::vector<std::string>{"/echo", "/refuse"}));
    NodeShared& shared = *node.Shared();
    // The store is shared with the threads that handle answers, so it is read under the node lock.
    // The guard is declared after the node and is therefore released before the node is destroyed.
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    EXPECT_TRUE(shared.pending_request_store.All().empty());
    peer.Notify();
    EXPECT_EQ(peer.Join(), 0);
}

// Member-function replies, as the backend's logic module sends its requests.
class Requester {
public:
    // Passed to Request as a member pointer together with a plain object pointer. The object must
    // still exist when an answer or time-out arrives, so tests that wait for one declare it before
    // the node.
    void OnReply(const std::string& reply, bool result) { replies.Add({reply, result}); }
    Inbox<Reply> replies;
};

TEST(NodeTest, ARequestToAnUnknownServiceIsNeitherKeptNorAnswered) {
    Requester requester;
    Node node(InPartition(OwnPartition()));
    node.Shared()->SetRequestTimeout(std::chrono::milliseconds(300));
    // True here does not promise an answer: the call succeeds although nobody offers the service.
    EXPECT_TRUE(node.Request("/nobody", std::string("q"), &Requester::OnReply, &requester));
    {
        // The store is read right away, well inside the 300 ms time-out, so it is empty because
        // the request was never stored, not because it expired. The block ends the lock before the
        // sleep, leaving other threads free to deliver a wrong answer.
        NodeShared& shared = *node.Shared();
        std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
        EXPECT_TRUE(shared.pending_request_store.All().empty());
    }
    // More than three times the time-out, so a late false reply would have shown up by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(requester.replies.Size(), 0u);
}

TEST(NodeTest, ASentRequestWithoutAnswerEndsFalseAfterTheTimeOut) {
    PeerProcess peer({"vanishing-service", OwnPartition()});  // the responder goes away before it answers
    ASSERT_TRUE(peer.WaitFor());
    Requester requester;
    Node node(InPartition(OwnPartition()));
    ASSERT_TRUE(WaitForService(node, "/vanish"));
    // Set before the request is sent, so that this request is covered by it. Unlike a request to
    // an unknown service, this one has a known responder and ends with a reply.
    node.Shared()->SetRequestTimeout(std::chrono::milliseconds(1000));
    ASSERT_TRUE(node.Request("/vanish", std::string("q"), &Requester::OnReply, &requester));
    ASSERT_TRUE(Eventually([&] { return requester.replies.Size() == 1; }));
    EXPECT_FALSE(requester.replies.Items()[0].result);
    EXPECT_EQ(requester.replies.Items()[0].text, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(requester.replies.Size(), 1u);  // it ends once
    NodeShared& shared = *node.Shared();
    std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
    EXPECT_TRUE(shared.pending_request_store.All().empty());
}

TEST(NodeTest, LocalResponderAnswersAtOnceUnderTheNodeLock) {
    Requester requester;
    Node node(InPartition(OwnPartition()));
    NodeShared& shared = *node.Shared();
    // Another thread cannot take the node lock while the responder runs.
    const auto lockedElsewhere = [&shared] {
        // The probe needs a thread of its own: the mutex is recursive, so try_lock on the thread
        // that holds it would succeed and prove nothing. Since try_lock does not block, waiting
        // for the result while holding the lock cannot deadlock.
        return std::async(std::launch::async,
                          [&shared] {
                              if (!shared.node_lock.try_lock()) {
                                  return true;
                              }
                              shared.node_lock.unlock();
                              return false;
                          })
            .get();
    };
    bool responderHeldIt = false;
    ASSERT_TRUE((node.Advertise<std::string, std::string>(
        "/local", [&](const std::string& request, std::string& reply) {
            responderHeldIt = lockedElsewhere();
            reply = request + "!";
            return false;
        })));
    bool replyHeldIt = false;
    const std::function<void(const std::string&, bool)> onReply = [&](const std::string& reply, bool result) {
        replyHeldIt = lockedElsewhere();
        requester.OnReply(reply, result);
    };
    ASSERT_TRUE((node.Request<std::string, std::string>("/local", std::string("q"), onReply)));
    // Checked without waiting: for a responder in the same instance, both the responder and the
    // reply callback have run by the time Request returns.
    ASSERT_EQ(requester.replies.Size(), 1u);
    EXPECT_EQ(requester.replies.Items()[0].text, "q!");
    // The callback returned false; the responder answered, so the result is true.
    EXPECT_TRUE(requester.replies.Items()[0].result);
    EXPECT_TRUE(responderHeldIt);
    EXPECT_TRUE(replyHeldIt);
    EXPECT_FALSE(lockedElsewhere()) << "released on return";
    EXPECT_TRUE(node.UnadvertiseSrv("/local"));
    EXPECT_TRUE(node.AdvertisedServices().empty());
}

// A responder told who asks: requests of another process name that
// process's node and shared node; requests inside this process name this
// process's shared node and the asking node. The text form on the same
// node answers as before.
TEST(NodeTest, RespondersLearnTheRequestingNode) {
    Inbox<ServiceRequester> askers;
    Node node(InPartition(OwnPartition()));
    ASSERT_TRUE(node.AdvertiseWithRequester(
        "/who", [&](const std::string& request, std::string& reply, const ServiceRequester& requester) {
            askers.Add(requester);
            // Answering with the asker's own UUID lets each asking node compare the reply with its
            // identity.
            reply = requester.node_uuid;
            return request == "who";
        }));
    ASSERT_TRUE((node.Advertise<std::string, std::string>("/plain", [](const std::string& request, std::string& reply) {
        reply = "plain:" + request;
        return true;
    })));

    PeerProcess peer({"ask-from-two-nodes", OwnPartition(), "/who"});
    ASSERT_TRUE(peer.WaitFor(std::chrono::seconds(60)));
    EXPECT_EQ(peer.Join(std::chrono::seconds(60)), 0) << "each peer node gets its own UUID back";
    ASSERT_EQ(askers.Size(), 2u);
    // The order of the two askers does not matter, as the checks treat them alike: two nodes of
    // one process differ in node_uuid but share one process_identity.
    const ServiceRequester remoteA = askers.Items()[0];
    const ServiceRequester remoteB = askers.Items()[1];
    const std::string ownProcess = node.Shared()->response_identity.ToString();
    EXPECT_FALSE(remoteA.node_uuid.empty());
    EXPECT_NE(remoteA.node_uuid, remoteB.node_uuid);
    EXPECT_FALSE(remoteA.process_identity.empty());
    EXPECT_EQ(remoteA.process_identity, remoteB.process_identity);
    EXPECT_NE(remoteA.process_identity, ownProcess);

    // This second node uses the same instance as the responder's, so it has its own node UUID but
    // the process identity held in ownProcess.
    Node asker(InPartition(OwnPartition()));
    Requester requester;
    ASSERT_TRUE(asker.Request("/who", std::string("who"), &Requester::OnReply, &requester));
    ASSERT_TRUE(asker.Request("/plain", std::string("q"), &Requester::OnReply, &requester));
    ASSERT_EQ(askers.Size(), 3u);
    EXPECT_EQ(askers.Items()[2].node_uuid, asker.NodeUuid());
    EXPECT_EQ(askers.Items()[2].process_identity, ownProcess);
    ASSERT_EQ(requester.replies.Size(), 2u);
    EXPECT_EQ(requester.replies.Items()[0].text, asker.NodeUuid());
    EXPECT_TRUE(requester.replies.Items()[0].result);
    EXPECT_EQ(requester.replies.Items()[1].text, "plain:q");
}

TEST(NodeTest, PartitionsDoNotSeeEachOther) {
    PeerProcess peer({"publish", OwnPartition("-a"), "/shared"});
    ASSERT_TRUE(peer.WaitFor());
    Inbox<std::string> otherInbox;
    Inbox<std::string> sameInbox;
    // Both local nodes share one instance, so the separation tested here is by partition and not
    // by socket.
    Node other(InPartition(OwnPartition("-b")));
    Node same(InPartition(OwnPartition("-a")));
    ASSERT_TRUE(other.SubscribeRaw("/shared", [&](const char* d, std::uint32_t s, const MessageInfo&) {
        otherInbox.Add(std::string(d, s));
    }));
    ASSERT_TRUE(same.SubscribeRaw("/shared", [&](const char* d, std::uint32_t s, const MessageInfo&) {
        sameInbox.Add(std::string(d, s));
    }));
    // Three arrivals in the matching partition show that the peer is publishing and was
    // discovered; only then does an empty inbox on the other side mean anything.
    ASSERT_TRUE(Eventually([&] { return sameInbox.Size() >= 3; }));
    EXPECT_EQ(otherInbox.Size(), 0u);
    std::vector<std::string> topics;
    other.TopicList(topics);
    EXPECT_TRUE(topics.empty());
    peer.Notify();
    EXPECT_EQ(peer.Join(), 0);
}

TEST(NodeTest, PeersThatLeaveAreForgotten) {
    Inbox<std::string> inbox;
    Node node(InPartition(OwnPartition()));
    ASSERT_TRUE(node.SubscribeRaw("/leave", [&](const char* d, std::uint32_t s, const MessageInfo&) {
        inbox.Add(std::string(d, s));
    }));
    NodeShared& shared = *node.Shared();
    const auto linkCount = [&] {
        // The lock is taken anew for each count and released between polls, so the threads that
        // add and remove links can proceed.
        std::lock_guard<std::recursive_mutex> lock(shared.node_lock);
        return shared.data_links.All().size();
    };
    // One peer says Bye when it stops, the other is killed and falls silent.
    PeerProcess polite({"publish-then-stop", OwnPartition(), "/leave"});
    ASSERT_TRUE(polite.WaitFor());
    ASSERT_TRUE(Eventually([&] { return inbox.Size() > 0 && linkCount() == 1; }));
    polite.Notify();
    EXPECT_EQ(polite.Join(), 0);
    // The limit is much shorter than the 6 seconds granted to the killed peer below, because a
    // peer that says goodbye has to be dropped promptly.
    ASSERT_TRUE(Eventually([&] { return linkCount() == 0; }, std::chrono::milliseconds(1500)));

    // Started only after the count is back to 0, so the next count of 1 can only be this peer's
    // link.
    PeerProcess killed({"publish", OwnPartition(), "/leave"});
    ASSERT_TRUE(killed.WaitFor());
    ASSERT_TRUE(Eventually([&] { return linkCount() == 1; }));
    killed.Kill();
    ASSERT_TRUE(Eventually([&] { return linkCount() == 0; }, std::chrono::seconds(6)));
    std::map<std::string, std::vector<MessagePublisher>> records;
    // The key joins partition and topic: partition "p" gives "@/p@/leave". False means that the
    // publisher records went along with the link.
    EXPECT_FALSE(shared.MessageDiscovery().CopyPublishers("@/" + OwnPartition() + "@/leave", records));
}

TEST(NodeTest, WaitForShutdownEndsOnInterruptOrTerminate) {
    // Each signal gets a fresh process, since the first one ends its peer.
    for (const int signal : {SIGINT, SIGTERM}) {
        PeerProcess peer({"wait-for-shutdown"});  // hangs up on itself first, which is ignored
        ASSERT_TRUE(peer.WaitFor());
        // Gives the peer's own hang-up signal time to take effect; checked too early, a peer about
        // to die from it would still look alive.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // With WNOHANG, 0 means the child exists and has not ended. It also leaves the exit status
        // uncollected, so Join can still fetch it.
        EXPECT_EQ(::waitpid(peer.Pid(), nullptr, WNOHANG), 0);  // still waiting after SIGHUP
        ::kill(peer.Pid(), signal);
        EXPECT_EQ(peer.Join(std::chrono::seconds(5)), 0) << signal;
    }
}

}  // namespace
}  // namespace Transport::v1
