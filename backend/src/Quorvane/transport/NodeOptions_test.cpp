#include "Quorvane/transport/NetUtils.h"
#include "Quorvane/transport/NodeOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Transport::v1 {
namespace {

// Restores TRANSPORT_PARTITION after each test.
class NodeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv("TRANSPORT_PARTITION");
        hadValue_ = value != nullptr;
        saved_ = hadValue_ ? value : "";
    }
    void TearDown() override {
        if (hadValue_) {
            setenv("TRANSPORT_PARTITION", saved_.c_str(), 1);
        } else {
            unsetenv("TRANSPORT_PARTITION");
        }
    }

private:
    bool hadValue_ = false;
    std::string saved_;
};

TEST_F(NodeOptionsTest, PartitionFromEnvironment) {
    struct Case {
        const char* value;  // nullptr: unset
        std::string expected;
    };
    const std::string hostAndUser = HostName() + ":" + UserName();
    const std::vector<Case> cases = {
        {nullptr, hostAndUser}, {"", ""}, {"line1", "line1"}, {"bad@partition", hostAndUser}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv("TRANSPORT_PARTITION", c.value, 1);
        } else {
            unsetenv("TRANSPORT_PARTITION");
        }
        EXPECT_EQ(NodeOptions().Partition(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(NodeOptionsTest, RefusedValuesKeepTheOldOnes) {
    NodeOptions options;
    EXPECT_TRUE(options.SetNameSpace("ns"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.SetNameSpace("a b"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid namespace [a b]\n");
    EXPECT_EQ(options.NameSpace(), "ns");
    EXPECT_TRUE(options.SetPartition("p"));
    EXPECT_FALSE(options.SetPartition("/"));
    EXPECT_EQ(options.Partition(), "p");
}

TEST_F(NodeOptionsTest, Remapping) {
    NodeOptions options;
    EXPECT_TRUE(options.AddTopicRemap("/a", "/b"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.AddTopicRemap("/a", "/c"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Topic name [/a] has already been remappedto [/b]\n");
    EXPECT_TRUE(options.AddTopicRemap("/b", "/d"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.AddTopicRemap("/x", ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid topic name []\n");

    std::string out = "untouched";
    EXPECT_TRUE(options.TopicRemap("/a", out));
    EXPECT_EQ(out, "/b");  // one step only, /b is not followed to /d
    out = "untouched";
    EXPECT_FALSE(options.TopicRemap("/none", out));
    EXPECT_EQ(out, "untouched");
}

TEST_F(NodeOptionsTest, CopiesOwnTheirRemapTable) {
    NodeOptions original;
    original.SetPartition("p");
    original.AddTopicRemap("/a", "/b");
    NodeOptions copy(original);
    copy.AddTopicRemap("/c", "/d");
    std::string out;
    EXPECT_EQ(copy.Partition(), "p");
    EXPECT_TRUE(copy.TopicRemap("/a", out));
    EXPECT_FALSE(original.TopicRemap("/c", out));
}

TEST_F(NodeOptionsTest, BindAddressIsEmptyOrDottedIpv4AndTravelsWithCopies) {
    NodeOptions options;
    EXPECT_EQ(options.BindAddress(), "");
    EXPECT_TRUE(options.SetBindAddress("127.0.0.1"));
    for (const char* bad : {"localhost", "300.1.1.1", "1.2.3", "::1"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(options.SetBindAddress(bad)) << bad;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Invalid bind address [") + bad + "]\n");
    }
    EXPECT_EQ(options.BindAddress(), "127.0.0.1");
    const NodeOptions copy(options);
    EXPECT_EQ(copy.BindAddress(), "127.0.0.1");
    EXPECT_TRUE(options.SetBindAddress(""));
    EXPECT_EQ(options.BindAddress(), "");
}

}  // namespace
}  // namespace Transport::v1
