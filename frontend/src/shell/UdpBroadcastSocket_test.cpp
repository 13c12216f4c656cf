#include "shell/UdpBroadcastSocket.h"

#include "common/runtime/UdpListen.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace Quorvane::ui {
namespace {

// Runs in a private network namespace: the port is this test program's own.
constexpr std::uint16_t kPort = 6005;

void SendDatagram(const std::string& bytes, std::uint16_t port = kPort) {
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                       sizeof(target)),
              static_cast<ssize_t>(bytes.size()));
    ::close(sender);
}

// Polls until a datagram arrives (each poll waits at most 10 ms).
const char* Receive(UdpBroadcastSocket& socket, std::size_t& length,
                    UdpBroadcastSocket::SenderRecord& sender) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (const char* data = socket.ReceiveDatagram(length, sender)) {
            return data;
        }
    }
    return nullptr;
}

TEST(UdpBroadcastSocketTest, BindsExclusivelyAndNamesTheSender) {
    UdpBroadcastSocket socket;
    ASSERT_TRUE(socket.BindBroadcastPort(kPort));
    std::size_t length = 99;
    UdpBroadcastSocket::SenderRecord sender;
    EXPECT_EQ(socket.ReceiveDatagram(length, sender), nullptr) << "nothing sent yet";
    EXPECT_EQ(length, 0u);

    SendDatagram("hello");
    const char* data = Receive(socket, length, sender);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, length), "hello");
    EXPECT_STREQ(sender.text, "127.0.0.1");
    EXPECT_EQ(sender.address, htonl(INADDR_LOOPBACK)) << "network byte order";

    // A datagram longer than the buffer is refused, the next one is read.
    SendDatagram(std::string(3000, 'x'));
    SendDatagram("after");
    data = Receive(socket, length, sender);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, length), "after");
    socket.CloseSocket();
    socket.CloseSocket();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.ReceiveDatagram(length, sender), nullptr);
}

TEST(UdpBroadcastSocketTest, APortHeldByAnotherSocketIsRefusedEitherWay) {
    {
        // Another client listening for the same announcements.
        UdpListen other;
        ASSERT_TRUE(other.Listen(kPort));
        UdpBroadcastSocket socket;
        EXPECT_FALSE(socket.BindBroadcastPort(kPort));
        EXPECT_FALSE(socket.IsOpen());
    }
    UdpBroadcastSocket first;
    ASSERT_TRUE(first.BindBroadcastPort(kPort));
    UdpListen later;
    EXPECT_FALSE(later.Listen(kPort)) << "no one shares an exclusively bound port";
    UdpBroadcastSocket second;
    EXPECT_FALSE(second.BindBroadcastPort(kPort));
    // A failed bind keeps the socket held before.
    EXPECT_FALSE(first.BindBroadcastPort(kPort));
    EXPECT_TRUE(first.IsOpen());
}

}  // namespace
}  // namespace Quorvane::ui
