/*
 * Checks the messages by round trips through their JSON text, by malformed input, and by copying,
 * followed by short tests of MsgFactory and MessageInfo. FullDiscoveryMsg supplies a message with
 * each optional part set, which the round trip and copy tests share. Comparing serialised text
 * stands in for comparing members one by one. The factory test needs the factory to be down when
 * it starts and goes through its whole life in order.
 */
#include "Quorvane/transport/MessageInfo.h"
#include "Quorvane/transport/MsgFactory.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <gtest/gtest.h>

#include <json/value.h>

namespace Transport::v1 {
namespace {

// Uses values that are easily lost on the way: a negative second count, a version of 0, a false
// flag next to a true one, and the largest 64-bit number.
DiscoveryMsg FullDiscoveryMsg() {
    DiscoveryMsg msg;
    msg.header.emplace();
    msg.header->stamp.emplace();
    msg.header->stamp->sec = -5;
    msg.header->stamp->nsec = 7;
    // Given out of order on purpose; the map sorts them, so "a" comes first in the text.
    msg.header->key_value = {{"b", "2"}, {"a", "1"}};
    msg.version = 0;
    msg.process_uuid = "proc";
    msg.type = DiscoveryMsg::Type::Advertise;
    msg.flag = DiscoveryMsg::Flag{true, false};
    msg.sub = DiscoveryMsg::Sub{"@/p@/sub"};
    msg.pub.emplace();
    msg.pub->topic = "@/p@/t";
    msg.pub->address = "tcp://1.2.3.4:5";
    msg.pub->process_uuid = "proc";
    msg.pub->node_uuid = "node";
    msg.pub->scope = 1;
    msg.pub->msg_pub = DiscoveryMsg::MsgPub{"ctrl", "TimeMsg", false, 18446744073709551615ull};
    msg.pub->srv_pub = DiscoveryMsg::SrvPub{"sock", "Req", "Rep"};
    return msg;
}

TEST(TransportMsgsTest, DiscoveryMsgRoundTrip) {
    const DiscoveryMsg sent = FullDiscoveryMsg();
    std::string text;
    ASSERT_TRUE(sent.SerializeToString(text));
    EXPECT_EQ(text, sent.ToString());
    // The digits must appear unquoted and complete; a detour through a double could not hold this
    // number exactly.
    EXPECT_NE(text.find("\"msgs_per_sec\":18446744073709551615"), std::string::npos);
    // No sample value contains a space, so one found here could only come from the formatting of
    // the JSON.
    EXPECT_EQ(text.find(' '), std::string::npos);
    DiscoveryMsg got;
    ASSERT_TRUE(got.ParseFromString(text));
    // Serialising the parsed message again covers all written members at once; the checks after it
    // pin single values, so an error made alike in both directions would still show.
    EXPECT_EQ(got.ToString(), text);
    EXPECT_EQ(got.pub->msg_pub->msgs_per_sec, 18446744073709551615ull);
    EXPECT_EQ(got.header->key_value.at("a"), "1");
    EXPECT_EQ(got.header->stamp->sec, -5);
    EXPECT_TRUE(got.flag->relay);
}

TEST(TransportMsgsTest, AbsentMembersAreNotWritten) {
    DiscoveryMsg msg;
    msg.process_uuid = "p";
    const std::string text = msg.ToString();
    // The library keeps object members sorted by name, which makes the exact text predictable. The
    // absent header, flag, sub and pub leave no trace, not even as null.
    EXPECT_EQ(text, R"({"process_uuid":"p","type":0,"type_name":"DiscoveryMsg","version":0})");

    DiscoveryMsg parsed;
    // 257 is 256 + 1, so 1 remains after the cut to 8 bits. The publisher has only a topic, and
    // its nested parts must stay unset.
    ASSERT_TRUE(parsed.ParseFromString(R"({"pub":{"topic":"t"},"type":257})"));
    ASSERT_TRUE(parsed.pub.has_value());
    EXPECT_FALSE(parsed.pub->msg_pub.has_value());
    EXPECT_FALSE(parsed.pub->srv_pub.has_value());
    EXPECT_EQ(static_cast<int>(parsed.type), 1);  // 8 bits kept
}

TEST(TransportMsgsTest, NullTextAndEmptyMessages) {
    StringMsg empty;
    std::string text;
    EXPECT_TRUE(empty.SerializeToString(text));
    // Nothing was written into the JSON tree, so it is still null; that counts as a successful
    // conversion.
    EXPECT_EQ(text, "null");
    HeaderMsg header;
    EXPECT_TRUE(header.SerializeToString(text));
    EXPECT_EQ(text, "null");

    DiscoveryMsg discovery;
    discovery.process_uuid = "x";
    EXPECT_TRUE(discovery.ParseFromString("null"));
    // The plain members are overwritten even by null, so the earlier "x" is gone.
    EXPECT_EQ(discovery.process_uuid, "");
    EXPECT_TRUE(header.ParseFromString("null"));
    EXPECT_TRUE(empty.ParseFromString("null"));

    TimeMsg time;
    time.sec = 3;
    // TimeMsg gives no text from ToString, while the serialised form two lines on is complete.
    EXPECT_EQ(time.ToString(), "");
    EXPECT_TRUE(time.SerializeToString(text));
    EXPECT_EQ(text, R"({"nsec":0,"sec":3,"type_name":"TimeMsg"})");
}

TEST(TransportMsgsTest, HeaderKeepsTheLaterOfTwoEqualKeys) {
    HeaderMsg header;
    // An entry from before the parse, to show that reading merges into the map and does not clear
    // it.
    header.key_value["kept"] = "old";
    ASSERT_TRUE(header.ParseFromString(R"({"key_value":[{"key":"k","value":"1"},{"key":"k","value":"2"}]})"));
    EXPECT_EQ(header.key_value.at("k"), "2");
    EXPECT_EQ(header.key_value.at("kept"), "old");
}

// Every one of these comes from a peer and must be refused without throwing.
TEST(TransportMsgsTest, MalformedTextIsRefused) {
    // The texts go from broken JSON through a wrong top-level type to wrong members at growing
    // depth. Some fail by kind, such as a string for an object; others by range, such as -1 for an
    // unsigned number or 1e30 for an int.
    const std::vector<std::string> texts = {
        "",
        "{",
        "not json",
        "[1,2]",
        "5",
        R"({"version":-1})",
        R"({"version":"zero"})",
        R"({"process_uuid":{}})",
        R"({"type":"advertise"})",
        R"({"type":1e30})",
        R"({"flag":"yes"})",
        R"({"flag":{"relay":"yes"}})",
        R"({"sub":[1]})",
        R"({"pub":"record"})",
        R"({"pub":{"scope":"all"}})",
        R"({"pub":{"msg_pub":{"msgs_per_sec":-3}}})",
        R"({"pub":{"msg_pub":{"throttled":{}}}})",
        R"({"pub":{"srv_pub":7}})",
        R"({"header":{"key_value":"kv"}})",
        R"({"header":{"key_value":[3]}})",
        R"({"header":{"stamp":{"sec":"now"}}})",
    };
    for (const std::string& text : texts) {
        // A fresh message for each text, because a refused parse may leave members behind that
        // would affect the next one.
        DiscoveryMsg msg;
        // The nested macros catch both ways of failing, an exception and an unexpected true, and
        // the text is printed to tell the cases apart.
        EXPECT_NO_THROW(EXPECT_FALSE(msg.ParseFromString(text)) << text);
    }
    StringMsg string;
    // An object cannot be converted to a string, so the library throws and the guard returns
    // false.
    EXPECT_FALSE(string.ParseFromString(R"({"data":{}})"));
}

TEST(TransportMsgsTest, MessagesWithoutTextForm) {
    std::vector<std::unique_ptr<IMsgInterface>> messages;
    for (const char* name : {"PublishMsg", "PublishersMsg", "ClockMsg", "EmptyMsg"}) {
        messages.push_back(NewMessageOfType(name));
    }
    for (const auto& msg : messages) {
        // The old content shows that a refused serialisation does not touch its output argument.
        std::string text = "kept";
        EXPECT_FALSE(msg->SerializeToString(text)) << msg->GetTypeName();
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(msg->ParseFromString("{}"));
        EXPECT_EQ(msg->ToString(), "");
    }
}

TEST(TransportMsgsTest, CopyFromCopiesMembersOfTheSameClass) {
    const DiscoveryMsg source = FullDiscoveryMsg();
    DiscoveryMsg copy;
    copy.CopyFrom(&source);
    // The source has all optional parts set, so equal text means that the nested records were
    // copied too.
    EXPECT_EQ(copy.ToString(), source.ToString());
    TimeMsg time;
    time.sec = 9;
    copy.CopyFrom(&time);  // another class: ignored
    EXPECT_EQ(copy.ToString(), source.ToString());

    ClockMsg clock;
    auto stamp = std::make_unique<TimeMsg>();
    // Set before the move, since clock.sim has only the interface type and does not expose sec.
    stamp->sec = 42;
    clock.sim = std::move(stamp);
    ClockMsg clockCopy;
    clockCopy.CopyFrom(&clock);
    // Stops the test if the clone is missing, because the next checks dereference it.
    ASSERT_TRUE(clockCopy.sim);
    // Different addresses prove that the copy owns an object of its own and does not point into
    // the source.
    EXPECT_NE(clockCopy.sim.get(), clock.sim.get());
    EXPECT_EQ(dynamic_cast<TimeMsg&>(*clockCopy.sim).sec, 42);
}

TEST(TransportMsgsTest, TimeMsgParsesItsOwnForm) {
    TimeMsg time;
    time.sec = 12;
    time.nsec = 34;
    std::string text;
    ASSERT_TRUE(time.SerializeToString(text));
    TimeMsg parsed;
    ASSERT_TRUE(parsed.ParseFromString(text));
    EXPECT_EQ(parsed.sec, 12);
    EXPECT_EQ(parsed.nsec, 34);
    // The parse fails on sec, and the value 12 from the earlier success has to remain.
    EXPECT_FALSE(parsed.ParseFromString(R"({"sec":"x"})"));
    EXPECT_EQ(parsed.sec, 12);
}

// Instance throws before StartUp and again after ShutDown, so users must stay between the two
// calls.
TEST(MsgFactoryTest, CreatesRegisteredTypesOnly) {
    EXPECT_THROW(MsgFactory::Instance(), std::logic_error);
    MsgFactory::StartUp();
    for (const char* name : {"DiscoveryMsg", "TimeMsg", "HeaderMsg", "PublishMsg", "PublishersMsg", "ClockMsg"}) {
        const auto msg = MsgFactory::Instance().CreateMsgByTypeName(name);
        ASSERT_TRUE(msg) << name;
        EXPECT_EQ(msg->GetTypeName(), name);
    }
    // The factory registers fewer names than NewMessageOfType knows: StringMsg is created there
    // but gives null here, just like an unknown name.
    EXPECT_FALSE(MsgFactory::Instance().CreateMsgByTypeName("StringMsg"));
    EXPECT_FALSE(MsgFactory::Instance().CreateMsgByTypeName("Transport.Message"));
    MsgFactory::ShutDown();
    EXPECT_THROW(MsgFactory::Instance(), std::logic_error);
}

TEST(MessageInfoTest, SplitsTheFullyQualifiedTopic) {
    MessageInfo info;
    EXPECT_TRUE(info.SetTopicAndPartition("@/p@/ns/t"));
    EXPECT_EQ(info.Partition(), "/p");
    EXPECT_EQ(info.Topic(), "/ns/t");
    // The text has no '@' and is refused; the topic checked on the moved object further down is
    // still the one set before.
    EXPECT_FALSE(info.SetTopicAndPartition("no partition"));
    info.SetIntraProcess(true);
    MessageInfo copy(info);
    // The flag was set after the topic, so this shows that the copy takes over more than the
    // names.
    EXPECT_TRUE(copy.IntraProcess());
    MessageInfo moved(std::move(copy));
    EXPECT_EQ(moved.Topic(), "/ns/t");
    EXPECT_EQ(copy.Topic(), "");  // NOLINT: a moved-from record reads as empty
}

}  // namespace
}  // namespace Transport::v1
