/*
 * Exercises UdpListen over real loopback sockets, and IpAddress::Set on hand-built socket
 * addresses. The fixture owns a plain sending socket, and each listener binds a port that FreePort
 * has just found. Since one Read waits only briefly, the tests repeat it until a datagram arrives
 * or the tries run out.
 */
#include "common/runtime/UdpListen.h"
#include "common/runtime/IpAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace Quorvane {
namespace {

// A port nobody uses right now, found by letting the system pick one.
std::uint16_t FreePort(int type) {
    const int probe = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zero-initialised port asks the kernel to choose one; getsockname then reads the choice
    // back into address.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(probe);
        return 0;
    }
    ::close(probe);
    // The probe is closed by now so that the caller can bind the port itself; the number is
    // converted from network to host byte order.
    return ntohs(address.sin_port);
}

class UdpListenTest : public ::testing::Test {
protected:
    void SetUp() override { sender_ = ::socket(AF_INET, SOCK_DGRAM, 0); }
    void TearDown() override { ::close(sender_); }

    void SendTo(std::uint16_t port, const std::string& text) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::sendto(sender_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&target),
                           sizeof(target)),
                  static_cast<ssize_t>(text.size()));
    }

    // Null results are skipped, so a dropped datagram does not end the wait. With 10 ms per Read,
    // 200 tries last about two seconds on a silent port.
    static std::string ReadText(UdpListen& listener, IpAddress& sender) {
        for (int i = 0; i < 200; ++i) {
            std::size_t length = 0;
            if (const char* bytes = listener.Read(length, sender)) {
                return std::string(bytes, length);
            }
        }
        return "<nothing>";
    }

    int sender_ = -1;
};

TEST_F(UdpListenTest, EachListenerKeepsItsOwnBytes) {
    const std::uint16_t portA = FreePort(SOCK_DGRAM);
    const std::uint16_t portB = FreePort(SOCK_DGRAM);
    UdpListen a;
    UdpListen b;
    ASSERT_TRUE(a.Listen(portA));
    ASSERT_TRUE(b.Listen(portB));
    SendTo(portA, "to a");
    SendTo(portB, "to b, longer");
    IpAddress sender;
    std::size_t lengthA = 0;
    const char* bytesA = nullptr;
    // Read is called directly here because ReadText would copy the bytes, and the test needs the
    // raw pointer into a's buffer.
    for (int i = 0; i < 200 && bytesA == nullptr; ++i) {
        bytesA = a.Read(lengthA, sender);
    }
    ASSERT_NE(bytesA, nullptr);
    EXPECT_EQ(sender.GetAddressText(), "127.0.0.1");
    EXPECT_EQ(ReadText(b, sender), "to b, longer");
    // Checked after b has received its longer text: a buffer shared between listeners would have
    // overwritten these bytes.
    EXPECT_EQ(std::string(bytesA, lengthA), "to a");
}

TEST_F(UdpListenTest, OversizedDatagramIsDroppedAndCounted) {
    const std::uint16_t port = FreePort(SOCK_DGRAM);
    UdpListen listener;
    ASSERT_TRUE(listener.Listen(port));
    IpAddress sender;
    // A non-zero start value proves that Read clears the length even when nothing arrives.
    std::size_t length = 99;
    EXPECT_EQ(listener.Read(length, sender), nullptr);
    EXPECT_EQ(length, 0u);

    // One byte over the limit, then exactly the limit: the first is counted and dropped, the
    // second arrives whole.
    SendTo(port, std::string(UdpListen::kReceiveBufferSize + 1, 'x'));
    SendTo(port, std::string(UdpListen::kReceiveBufferSize, 'y'));
    EXPECT_EQ(ReadText(listener, sender), std::string(UdpListen::kReceiveBufferSize, 'y'));
    EXPECT_EQ(listener.GetOversizedCount(), 1u);
}

TEST(IpAddress, SetTakesOnlyInternetAddresses) {
    sockaddr_in internet{};
    internet.sin_family = AF_INET;
    ::inet_pton(AF_INET, "192.168.10.200", &internet.sin_addr);
    sockaddr_in6 internet6{};
    internet6.sin6_family = AF_INET6;

    IpAddress address;
    EXPECT_EQ(address.GetAddress(), 0u);
    EXPECT_EQ(address.GetAddressText(), "");
    address.Set(reinterpret_cast<sockaddr*>(&internet), sizeof(internet));
    EXPECT_EQ(address.GetAddressText(), "192.168.10.200");
    EXPECT_EQ(address.GetAddress(), internet.sin_addr.s_addr);

    // An IPv6 address clears the IPv4 one stored before it instead of leaving it in place.
    address.Set(reinterpret_cast<sockaddr*>(&internet6), sizeof(internet6));
    EXPECT_EQ(address.GetAddressText(), "");
    // One byte less than a sockaddr_in is refused, although the family field is right.
    address.Set(reinterpret_cast<sockaddr*>(&internet), sizeof(internet) - 1);
    EXPECT_EQ(address.GetAddress(), 0u);
    address.Set(nullptr, sizeof(internet));
    EXPECT_EQ(address.GetAddressText(), "");
}

}  // namespace
}  // namespace Quorvane
