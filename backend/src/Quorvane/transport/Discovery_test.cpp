/*
 * Runs Discovery instances against one another over UDP on one machine, and against a raw peer
 * that sends hand-built messages no real instance would send. Results arrive on another thread, so
 * the tests gather them through callbacks under a mutex and poll with Eventually until the
 * expected count is there. To show that something does not happen, they wait longer than a
 * heartbeat interval and check that the count stood still. Callbacks are set before Start, so that
 * no early record is missed.
 */
#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/TestPeers.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace Transport::v1 {
namespace {

using test::Eventually;
using test::RawUdpPeer;

// Shared by the tests of message publishers. The service test uses 10318, so the two kinds of
// record do not meet on one port.
constexpr int kPort = 10317;

// Records what the connection and disconnection callbacks were given.
class Recorder {
public:
    // The callbacks keep a pointer to this recorder, so it must outlive the discovery. The tests
    // declare it first, which makes it the last to be destroyed.
    void Attach(Discovery<MessagePublisher>& discovery) {
        discovery.SetConnectionCallback([this](const MessagePublisher& pub) {
            std::lock_guard<std::mutex> lock(mutex_);
            connected_.push_back(pub);
        });
        discovery.SetDisconnectionCallback([this](const MessagePublisher& pub) {
            std::lock_guard<std::mutex> lock(mutex_);
            disconnected_.push_back(pub);
        });
    }
    // Returns a copy made under the lock, so a test can index the result while a callback appends
    // to the original.
    std::vector<MessagePublisher> Connected() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connected_;
    }
    std::vector<MessagePublisher> Disconnected() {
        std::lock_guard<std::mutex> lock(mutex_);
        return disconnected_;
    }

private:
    std::mutex mutex_;
    std::vector<MessagePublisher> connected_;
    std::vector<MessagePublisher> disconnected_;
};

// Topic and address are the same in each record, so process, node and scope are what tell two of
// them apart.
MessagePublisher Record(const std::string& proc, const std::string& node, EScope scope = EScope::All) {
    AdvertiseMessageOptions options;
    options.SetScope(scope);
    return MessagePublisher("@/p@/topic", "tcp://127.0.0.1:5555", "", proc, node, kGenericMessageType, options);
}

// The node is the same on each call, so sending the result repeatedly repeats one record and the
// connection callback still runs once per listener.
DiscoveryMsg AdvertiseFrom(const std::string& proc) {
    DiscoveryMsg msg;
    msg.process_uuid = proc;
    msg.type = DiscoveryMsg::Type::Advertise;
    Record(proc, "raw-node").FillDiscovery(msg);
    return msg;
}

TEST(DiscoveryTest, OperationsRefuseBeforeStart) {
    Discovery<MessagePublisher> discovery("proc-a", kPort);
    EXPECT_FALSE(discovery.AnnouncePublisher(Record("proc-a", "n")));
    EXPECT_FALSE(discovery.Unadvertise("@/p@/topic", "n"));
    EXPECT_FALSE(discovery.QueryPublishers("@/p@/topic"));
    discovery.Start();
    // True although no such record exists: the result tells that discovery is running, not that
    // something was removed.
    EXPECT_TRUE(discovery.Unadvertise("@/p@/unknown", "n"));
    // Returning at all is the check, as it needs two heartbeat cycles to have run.
    discovery.WaitUntilInitialized();
}

TEST(DiscoveryTest, AnnounceUnadvertiseAndBye) {
    Recorder seen;
    Discovery<MessagePublisher> listener("proc-b", kPort);
    seen.Attach(listener);
    listener.Start();
    // Held by pointer so that the test can destroy it midway and cause the Bye while the listener
    // still runs.
    auto announcer = std::make_unique<Discovery<MessagePublisher>>("proc-a", kPort);
    announcer->Start();

    ASSERT_TRUE(announcer->AnnouncePublisher(Record("proc-a", "n1")));
    // The same record a second time is refused, as it is already stored.
    EXPECT_FALSE(announcer->AnnouncePublisher(Record("proc-a", "n1")));
    ASSERT_TRUE(Eventually([&] { return seen.Connected().size() == 1; }));
    EXPECT_EQ(seen.Connected()[0], Record("proc-a", "n1"));
    // Heartbeats re-announce the record; the callback does not run again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The 1500 ms wait is longer than the 1000 ms heartbeat interval, so a callback on repeats
    // would have raised the count to 2.
    EXPECT_EQ(seen.Connected().size(), 1u);

    ASSERT_TRUE(announcer->Unadvertise("@/p@/topic", "n1"));
    ASSERT_TRUE(Eventually([&] { return seen.Disconnected().size() == 1; }));
    EXPECT_EQ(seen.Disconnected()[0].NUuid(), "n1");

    // The first record is gone by now; a second one gives the Bye something to remove.
    ASSERT_TRUE(announcer->AnnouncePublisher(Record("proc-a", "n2")));
    ASSERT_TRUE(Eventually([&] { return seen.Connected().size() == 2; }));
    announcer.reset();  // says Bye
    ASSERT_TRUE(Eventually([&] { return seen.Disconnected().size() == 2; }));
    // Index 0 is left from the Unadvertise above, so the record caused by the Bye is at 1.
    const MessagePublisher gone = seen.Disconnected()[1];
    EXPECT_EQ(gone.PUuid(), "proc-a");
    EXPECT_EQ(gone.Topic(), "");
    TopicStorage<MessagePublisher>::RecordsByProcess records;
    EXPECT_FALSE(listener.CopyPublishers("@/p@/topic", records));
}

TEST(DiscoveryTest, ScopeDecidesWhoSeesARecord) {
    Recorder seen;
    Discovery<MessagePublisher> listener("proc-b", kPort);
    seen.Attach(listener);
    listener.Start();
    Discovery<MessagePublisher> announcer("proc-a", kPort);
    announcer.Start();
    // Succeeds although no other process will see it: scope limits who learns of a record, not
    // whether it can be announced. It goes first, so if it leaked it would be expected ahead of
    // the host record.
    ASSERT_TRUE(announcer.AnnouncePublisher(Record("proc-a", "process", EScope::Process)));
    ASSERT_TRUE(announcer.AnnouncePublisher(Record("proc-a", "host", EScope::Host)));
    ASSERT_TRUE(Eventually([&] { return !seen.Connected().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // heartbeats send both
    ASSERT_EQ(seen.Connected().size(), 1u);
    EXPECT_EQ(seen.Connected()[0].NUuid(), "host");
}

TEST(DiscoveryTest, SilentProcessIsForgotten) {
    Recorder seen;
    Discovery<MessagePublisher> listener("proc-b", kPort);
    seen.Attach(listener);
    listener.Start();
    RawUdpPeer peer(kPort);
    // Sends again on each attempt, as UDP does not promise delivery.
    ASSERT_TRUE(Eventually([&] {
        peer.SendText(AdvertiseFrom("raw-proc").ToString());
        return seen.Connected().size() == 1;
    }));
    const auto heard = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return seen.Disconnected().size() == 1; }, std::chrono::seconds(6)));
    // The clock is read only after the record was seen, so slightly less than the 3000 ms silence
    // interval can show here; the bound of 2900 ms allows for that.
    EXPECT_GT(std::chrono::steady_clock::now() - heard, std::chrono::milliseconds(2900));
    EXPECT_EQ(seen.Disconnected()[0].PUuid(), "raw-proc");
    TopicStorage<MessagePublisher>::RecordsByProcess records;
    EXPECT_FALSE(listener.CopyPublishers("@/p@/topic", records));
}

// Datagrams from the network are untrusted: each of these is dropped and the
// reader stays up for the valid one that follows.
TEST(DiscoveryTest, MalformedDatagramsAreDropped) {
    Recorder seen;
    Discovery<MessagePublisher> listener("proc-b", kPort);
    seen.Attach(listener);
    listener.Start();
    RawUdpPeer peer(kPort);

    // This message and the next three are well-formed JSON that fails on content: no record, a
    // record without its message part, another wire version, and a Subscribe with nothing beyond
    // its sender and type.
    DiscoveryMsg noPub = AdvertiseFrom("raw-proc");
    noPub.pub.reset();
    DiscoveryMsg noMsgPub = AdvertiseFrom("raw-proc");
    noMsgPub.pub->msg_pub.reset();
    DiscoveryMsg newVersion = AdvertiseFrom("raw-proc");
    newVersion.version = 1;
    DiscoveryMsg noSub;
    noSub.process_uuid = "raw-proc";
    noSub.type = DiscoveryMsg::Type::Subscribe;

    // Sent as raw bytes to test the length prefix. The explicit sizes matter because a zero byte
    // would end a plain C string. In the second entry, 0a 00 reads as 10 while 2 bytes follow; in
    // the third, 01 00 reads as 1 for the same 2 bytes.
    const std::vector<std::string> datagrams = {
        std::string("x"),
        std::string("\x0a\x00{}", 4),             // prefix longer than the text
        std::string("\x01\x00{}", 4),             // prefix shorter than the text
        std::string("\x00\x00", 2),               // empty text
    };
    // The 40000 brackets and the short head stay under the limit of 65533, so the text fits in one
    // datagram and its depth reaches the JSON reader.
    const std::string deepMember = R"({"version":0,"process_uuid":"raw-proc","type":1,"pub":)" +
                                   std::string(20000, '[') + std::string(20000, ']') + "}";
    // SendText supplies a correct length prefix, so these get past the length check and must fail
    // on their JSON or content.
    const std::vector<std::string> texts = {
        std::string(1001, '[') + std::string(1001, ']'),  // deeper than the reader's own stack limit
        deepMember,
        "not json",
        "[1,2,3]",
        R"({"version":0,"process_uuid":"raw-proc","type":1,"pub":"record"})",
        R"({"version":0,"process_uuid":{},"type":1})",
        R"({"version":0,"process_uuid":"raw-proc","type":"one"})",
        noPub.ToString(),
        noMsgPub.ToString(),
        newVersion.ToString(),
        noSub.ToString(),
    };
    for (const std::string& datagram : datagrams) {
        peer.SendBytes(datagram);
    }
    for (const std::string& text : texts) {
        peer.SendText(text);
    }
    // 4 datagrams and 11 texts make 15.
    const std::uint64_t expected = datagrams.size() + texts.size();
    // Waits for at least the expected count and then compares exactly, so a datagram counted twice
    // fails the equality instead of running into the timeout.
    ASSERT_TRUE(Eventually([&] { return listener.DroppedDatagrams() >= expected; }));
    EXPECT_EQ(listener.DroppedDatagrams(), expected);
    EXPECT_TRUE(seen.Connected().empty());

    // Uses the same process UUID as the bad messages, which shows that they do not shut out a
    // later valid one from that process.
    ASSERT_TRUE(Eventually([&] {
        peer.SendText(AdvertiseFrom("raw-proc").ToString());
        return seen.Connected().size() == 1;
    }));
}

// A copy a relay host sent by unicast is multicast again and takes effect
// only when that copy comes back.
TEST(DiscoveryTest, RelayedMessageIsForwardedToTheGroup) {
    Recorder seen;
    Discovery<MessagePublisher> listener("proc-b", kPort);
    seen.Attach(listener);
    listener.Start();
    RawUdpPeer peer(kPort);
    DiscoveryMsg relayed = AdvertiseFrom("far-proc");
    // These flags make the listener treat the text as a relay's copy; without them it would be
    // applied directly, as in the other tests.
    relayed.flag = DiscoveryMsg::Flag{true, false};
    ASSERT_TRUE(Eventually([&] {
        peer.SendText(relayed.ToString());
        return seen.Connected().size() == 1;
    }));
    // The forwarded copy still names the process that made the record, not the one that multicast
    // it again.
    EXPECT_EQ(seen.Connected()[0].PUuid(), "far-proc");
}

TEST(DiscoveryTest, UnknownTypeIsReported) {
    Discovery<MessagePublisher> listener("proc-b", kPort);
    listener.Start();
    RawUdpPeer peer(kPort);
    DiscoveryMsg unknown;
    unknown.process_uuid = "raw-proc";
    // The cast puts a number into the message that no known type uses.
    unknown.type = static_cast<DiscoveryMsg::Type>(9);
    testing::internal::CaptureStderr();
    peer.SendText(unknown.ToString());
    // A fixed wait instead of polling, because reading the captured output also ends the capture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown message type [9]."), std::string::npos);
}

TEST(DiscoveryTest, QueryIsAnsweredByTheOwner) {
    Discovery<ServicePublisher> owner("proc-a", 10318);
    owner.Start();
    const ServicePublisher record("@/p@/srv", "tcp://127.0.0.1:6000", "sock", "proc-a", "n", "Req", "Rep",
                                  AdvertiseServiceOptions());
    // Announced before the asker exists, so the asker cannot have heard this first announcement
    // and must learn of the record later.
    ASSERT_TRUE(owner.AnnouncePublisher(record));
    Discovery<ServicePublisher> asker("proc-b", 10318);
    std::mutex mutex;
    std::vector<ServicePublisher> found;
    asker.SetConnectionCallback([&](const ServicePublisher& pub) {
        std::lock_guard<std::mutex> lock(mutex);
        found.push_back(pub);
    });
    asker.Start();
    ASSERT_TRUE(asker.QueryPublishers("@/p@/srv"));
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !found.empty();
    }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(found[0], record);
    EXPECT_EQ(found[0].SocketId(), "sock");
}

}  // namespace
}  // namespace Transport::v1

namespace Transport::v1 {
namespace {

TEST(DiscoveryTest, UnusableTransportIpFallsBackToLoopback) {
    const char* saved = std::getenv("TRANSPORT_IP");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string restore = saved ? saved : "";
    setenv("TRANSPORT_IP", "10.251.252.253", 1);
    testing::internal::CaptureStderr();
    {
        // The constructor alone picks the host address, so Start is not needed. The inner block
        // destroys the instance before the captured output is read.
        Discovery<MessagePublisher> discovery("proc-a", kPort);
        EXPECT_EQ(discovery.HostAddr(), "127.0.0.1");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Using 127.0.0.1 as hostname."), std::string::npos);
    // A variable that was not set is removed again rather than left empty, so later tests see the
    // environment as it was. The checks above are EXPECT, so a failed one still reaches this step.
    if (saved) {
        setenv("TRANSPORT_IP", restore.c_str(), 1);
    } else {
        unsetenv("TRANSPORT_IP");
    }
}

}  // namespace
}  // namespace Transport::v1
