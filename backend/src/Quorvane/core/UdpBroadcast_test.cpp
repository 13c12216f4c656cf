#include "Quorvane/core/UdpBroadcast.h"
#include "common/runtime/UdpListen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Quorvane {
namespace {

// Broadcasts must never reach a real network: these tests run only inside
// the private network namespace their runner sets up.
class UdpBroadcastTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* inNamespace = std::getenv("QUORVANE_IN_NETNS");
        if (inNamespace == nullptr || std::string(inNamespace) != "1") {
            GTEST_SKIP() << "needs a private network namespace";
        }
    }

    // Every datagram that arrives within about a second.
    static std::vector<std::string> Drain(UdpListen& listener, IpAddress& sender) {
        std::vector<std::string> received;
        for (int i = 0; i < 100; ++i) {
            std::size_t length = 0;
            if (const char* bytes = listener.Read(length, sender)) {
                received.emplace_back(bytes, length);
            }
        }
        return received;
    }
};

TEST_F(UdpBroadcastTest, ReachesEveryListenerOnThePort) {
    UdpListen first;
    UdpListen second;
    UdpListen otherPort;
    ASSERT_TRUE(first.Listen(6005));
    ASSERT_TRUE(second.Listen(6005));
    ASSERT_TRUE(otherPort.Listen(6006));

    UdpBroadcast broadcast;
    ASSERT_TRUE(broadcast.Open("255.255.255.255", 6000));
    const std::string announcement = R"({"device":"sensor"})";
    ASSERT_EQ(broadcast.Send(6005, announcement.data(), announcement.size()),
              static_cast<std::int64_t>(announcement.size()));

    IpAddress sender;
    EXPECT_EQ(Drain(first, sender), std::vector<std::string>{announcement});
    EXPECT_EQ(Drain(second, sender), std::vector<std::string>{announcement});
    EXPECT_TRUE(Drain(otherPort, sender).empty());
}

TEST_F(UdpBroadcastTest, SendNeedsAnOpenSocket) {
    UdpBroadcast broadcast;
    const char byte = 'x';
    EXPECT_EQ(broadcast.Send(6005, &byte, 1), -1);
    EXPECT_FALSE(broadcast.Open("no-such-host.invalid", 6000));
    ASSERT_TRUE(broadcast.Open("127.0.0.1", 6000));
    EXPECT_EQ(broadcast.Close(), 0);
    EXPECT_EQ(broadcast.Send(6005, &byte, 1), -1);
}

}  // namespace
}  // namespace Quorvane
