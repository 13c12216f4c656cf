/*
 * Runs tables of inputs through the topic name functions and checks Split and the network helpers
 * beside them. The name tests also check that output arguments keep their old text when a part or
 * a full name is refused. The network tests read the real environment and host, and one of them
 * changes TRANSPORT_IP for its duration and puts it back.
 */
#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/NetUtils.h"
#include "Quorvane/transport/TopicUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Transport::v1 {
namespace {

// One name with the expected verdicts; partitions follow the namespace column because both kinds
// obey the same rule.
struct NameCase {
    std::string name;
    bool validNamespace;
    bool validTopic;
};

TEST(TopicUtilsTest, NameRules) {
    // Only the empty name separates the two columns. The last two rows stand on either side of the
    // length limit, and the tab row shows that of the blank characters only the space is tested
    // for.
    const std::vector<NameCase> cases = {
        {"", true, false},          {"/", false, false},       {"a", true, true},
        {"/a/b/", true, true},      {"a:b", true, true},       {"a=b", true, true},
        {"a//b", false, false},     {"a b", false, false},     {"a~b", false, false},
        {"a@b", false, false},      {"a:=b", false, false},    {"\tä", true, true},
        {std::string(65535, 'x'), true, true},
        {std::string(65536, 'x'), false, false},
    };
    for (const NameCase& c : cases) {
        // The cut keeps a failure message readable for the rows of 65535 and more characters.
        SCOPED_TRACE(c.name.substr(0, 20));
        EXPECT_EQ(TopicUtils::IsValidNamespace(c.name), c.validNamespace);
        EXPECT_EQ(TopicUtils::IsValidPartition(c.name), c.validNamespace);
        EXPECT_EQ(TopicUtils::IsValidTopic(c.name), c.validTopic);
    }
}

TEST(TopicUtilsTest, FullyQualifiedName) {
    struct Case {
        std::string partition, ns, topic, expected;
    };
    const std::vector<Case> cases = {
        {"", "", "t", "@@/t"},
        {"p", "ns", "t", "@/p@/ns/t"},
        {"p", "ns", "/abs", "@/p@/abs"},
        {"/p/", "/ns/", "t/", "@/p@/ns/t"},
        {"hostA:userB", "", "status", "@/hostA:userB@/status"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_TRUE(TopicUtils::FullyQualifiedName(c.partition, c.ns, c.topic, name));
        EXPECT_EQ(name, c.expected);
    }
    // An empty topic and an '@' in the partition are both refused before the output is written.
    std::string untouched = "keep";
    EXPECT_FALSE(TopicUtils::FullyQualifiedName("p", "ns", "", untouched));
    EXPECT_FALSE(TopicUtils::FullyQualifiedName("a@b", "ns", "t", untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST(TopicUtilsTest, Decompose) {
    struct Case {
        std::string text;
        bool ok;
        std::string partition, rest;
    };
    // The refused rows fail for different reasons: the first '@' is not at the start, there is
    // only one, nothing follows the last, or the partition itself holds one.
    const std::vector<Case> cases = {
        {"@/p@/ns/t", true, "/p", "/ns/t"}, {"@@/t", true, "", "/t"}, {"x@p@t", false, "", ""},
        {"@p", false, "", ""},              {"@p@", false, "", ""},   {"@a@b@/t", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string partition = "old";
        std::string rest = "old";
        EXPECT_EQ(TopicUtils::DecomposeFullyQualifiedTopic(c.text, partition, rest), c.ok);
        EXPECT_EQ(partition, c.ok ? c.partition : "old");
        EXPECT_EQ(rest, c.ok ? c.rest : "old");
    }
}

TEST(TopicUtilsTest, AsValidTopic) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"my topic", "my_topic"}, {"a@b~c", "abc"}, {"a:=b", "ab"}, {"@", ""}, {"/@/", ""}, {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TopicUtils::AsValidTopic(text), expected) << text;
    }
}

TEST(TopicUtilsTest, SplitKeepsEmptyPieces) {
    // Three separators give four pieces, so the piece after the last colon counts even when empty.
    EXPECT_EQ(Split("a::b:", ':'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(Split("abc", ':'), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(Split("", ':'), (std::vector<std::string>{""}));
}

// Private by the first characters of the text only: 172.16.0.0/12 counts as public.
TEST(NetUtilsTest, PrivateRanges) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"10.0.0.5", true},        {"192.168.1.1", true},  {"169.254.3.4", true},  {"172.16.0.1", false},
        {"172.31.255.255", false}, {"172.15.0.1", false},  {"172.32.0.1", false},  {"8.8.8.8", false},
        {"127.0.0.1", false},      {"192.169.0.1", false}, {"not an ip", false},   {"", false},
        {"100.1.1.1", false},      {"10.", true},          {"192.168", true},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(IsPrivateIP(address), expected) << address;
    }
}

TEST(NetUtilsTest, TransportIpIsTakenAsItIs) {
    const char* saved = std::getenv("TRANSPORT_IP");
    // The text is copied because a later setenv may invalidate the pointer from getenv; afterwards
    // the pointer only tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    setenv("TRANSPORT_IP", "any text", 1);
    EXPECT_EQ(DetermineHost(), "any text");
    setenv("TRANSPORT_IP", "", 1);
    // An empty variable counts as not set, so the host has to come from elsewhere.
    EXPECT_NE(DetermineHost(), "");
    if (saved) {
        setenv("TRANSPORT_IP", restore.c_str(), 1);
    } else {
        unsetenv("TRANSPORT_IP");
    }
}

TEST(NetUtilsTest, InterfacesAndNamesAreNeverEmpty) {
    EXPECT_FALSE(DetermineInterfaces().empty());
    EXPECT_FALSE(UserName().empty());
    std::string address;
    EXPECT_EQ(HostnameToIp("localhost", address), 0);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(address.rfind("127.", 0), 0u);
    // The top-level name "invalid" is reserved and does not resolve, so this exercises the failure
    // code 1.
    EXPECT_EQ(HostnameToIp("no-such-host.invalid", address), 1);
}

}  // namespace
}  // namespace Transport::v1
