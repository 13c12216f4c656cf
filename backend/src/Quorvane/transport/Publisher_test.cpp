/*
 * Checks how publisher records compare, print and pass through discovery messages. Most cases
 * start from TopicRecord, fill a DiscoveryMsg, alter one field where needed and read it into a
 * default-constructed record. Because equality leaves out the rate, tests that care about the rate
 * check it separately.
 */
#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Transport::v1 {
namespace {

// Everything but rate and scope is fixed, so two results can differ in those two alone.
MessagePublisher TopicRecord(std::uint64_t rate = kNoRateLimit, EScope scope = EScope::All) {
    AdvertiseMessageOptions options;
    options.SetMsgsPerSec(rate);
    options.SetScope(scope);
    return MessagePublisher("@/p@/t", "tcp://1.2.3.4:5", "ctrl", "proc", "node", "TimeMsg", options);
}

TEST(AdvertiseOptionsTest, RateDecidesThrottling) {
    AdvertiseMessageOptions options;
    EXPECT_FALSE(options.Throttled());
    // The number is 2^64 - 1, the largest 64-bit unsigned value, so every smaller rate remains
    // usable as a real limit.
    EXPECT_EQ(options.MsgsPerSec(), 18446744073709551615ull);
    options.SetMsgsPerSec(10);
    EXPECT_TRUE(options.Throttled());
    options.SetMsgsPerSec(kNoRateLimit);
    EXPECT_FALSE(options.Throttled());
    EXPECT_EQ(AdvertiseOptions().Scope(), EScope::All);
}

TEST(PublisherTest, EqualityIgnoresRateButNotScope) {
    EXPECT_EQ(TopicRecord(1), TopicRecord(2));
    EXPECT_NE(TopicRecord(1, EScope::Host), TopicRecord(1, EScope::All));
    MessagePublisher other = TopicRecord();
    other.SetCtrl("x");
    EXPECT_NE(other, TopicRecord());
}

TEST(PublisherTest, MessageRecordSurvivesTheWire) {
    // Covers both branches of the rate decoding: unlimited, sent with the flag off, and 10, sent
    // with it on.
    for (const std::uint64_t rate : {kNoRateLimit, std::uint64_t{10}}) {
        const MessagePublisher sent = TopicRecord(rate, EScope::Host);
        DiscoveryMsg msg;
        sent.FillDiscovery(msg);
        DiscoveryMsg received;
        // Serialising and parsing proves that the fields survive as bytes, not just as members of
        // the same object.
        ASSERT_TRUE(received.ParseFromString(msg.ToString()));
        MessagePublisher got;
        got.SetFromDiscovery(received);
        EXPECT_EQ(got, sent);
        // Needed beside the equality check, which would pass with a wrong rate.
        EXPECT_EQ(got.Options().MsgsPerSec(), rate);
        EXPECT_EQ(got.Options().Scope(), EScope::Host);
    }
}

TEST(PublisherTest, ServiceRecordSurvivesTheWire) {
    const ServicePublisher sent("@/p@/srv", "tcp://1.2.3.4:6", "sock", "proc", "node", "Req", "Rep",
                                AdvertiseServiceOptions());
    DiscoveryMsg msg;
    sent.FillDiscovery(msg);
    ServicePublisher got;
    got.SetFromDiscovery(msg);
    EXPECT_EQ(got, sent);
    // Pins the number for All, which other processes depend on; a renumbered enum would fail here.
    EXPECT_EQ(msg.pub->scope, 2);
}

TEST(PublisherTest, ScopeOnTheWire) {
    // 0, 1 and 2 are the known scopes; 7 and -1 stand for values out of range on either side and
    // must fall back to All.
    const std::vector<std::pair<int, EScope>> cases = {
        {0, EScope::Process}, {1, EScope::Host}, {2, EScope::All}, {7, EScope::All}, {-1, EScope::All}};
    for (const auto& [wire, scope] : cases) {
        DiscoveryMsg msg;
        // Fills the message first so that pub and msg_pub exist; otherwise SetFromDiscovery would
        // return early and the scope would never be read.
        TopicRecord().FillDiscovery(msg);
        msg.pub->scope = wire;
        MessagePublisher got;
        got.SetFromDiscovery(msg);
        EXPECT_EQ(got.Options().Scope(), scope) << wire;
    }
}

TEST(PublisherTest, RateSentWithoutThrottledFlagIsIgnored) {
    DiscoveryMsg msg;
    TopicRecord().FillDiscovery(msg);
    msg.pub->msg_pub->throttled = false;
    // A rate of 10 that contradicts the cleared flag shows that the flag wins.
    msg.pub->msg_pub->msgs_per_sec = 10;
    MessagePublisher got;
    got.SetFromDiscovery(msg);
    EXPECT_FALSE(got.Options().Throttled());
}

TEST(PublisherTest, MessageWithoutRecordLeavesItUnchanged) {
    DiscoveryMsg noPub;
    DiscoveryMsg pubOnly;
    pubOnly.pub.emplace();
    // The differing topic would show up in the comparison if a message with pub alone were applied
    // in part.
    pubOnly.pub->topic = "other";
    for (const DiscoveryMsg* msg : {&noPub, &pubOnly}) {
        MessagePublisher topic = TopicRecord();
        topic.SetFromDiscovery(*msg);
        EXPECT_EQ(topic, TopicRecord());
        ServicePublisher service("s", "a", "id", "p", "n", "Req", "Rep", AdvertiseServiceOptions());
        const ServicePublisher before = service;
        service.SetFromDiscovery(*msg);
        EXPECT_EQ(service, before);
    }
}

TEST(PublisherTest, PrintedForm) {
    std::ostringstream out;
    out << TopicRecord(5);
    // Compares the whole text, so field order, tabs and line ends are fixed too.
    EXPECT_EQ(out.str(),
              "Publisher:\n\tTopic: [@/p@/t]\n\tAddress: tcp://1.2.3.4:5\n\tProcess UUID: proc\n\tNode UUID: node\n"
              "\tControl address: ctrl\n\tMessage type: TimeMsg\nAdvertise options:\n\tScope: All\n"
              "\tThrottled? Yes\n\tRate: 5 msgs/sec\n");
}

}  // namespace
}  // namespace Transport::v1
