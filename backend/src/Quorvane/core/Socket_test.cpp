#include "Quorvane/core/Socket.h"
#include "Quorvane/core/IpAddress.h"
#include "Quorvane/core/UdpListen.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

using Clock = std::chrono::steady_clock;

// A port nobody uses right now, found by letting the system pick one.
std::uint16_t FreePort(int type) {
    const int probe = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(probe);
        return 0;
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

std::vector<char> Pattern(std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(Socket, DefaultSocketRefusesEverything) {
    Socket socket;
    char byte = 0;
    EXPECT_FALSE(socket.IsValid());
    EXPECT_EQ(socket.Send(&byte, 0), 0);
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.GetSendBufSize(), -1);
    EXPECT_EQ(socket.RecvBuffered(&byte, 1, 10), -1);
    EXPECT_EQ(socket.Recv(&byte, 1, 10), -1);
    EXPECT_FALSE(socket.Read(&byte, 1, 10));
    EXPECT_FALSE(socket.ReadRaw(&byte, 1, 10));
    EXPECT_FALSE(socket.HasData());
    EXPECT_EQ(socket.Close(), -1);
}

// A client connected to a server socket on 127.0.0.1.
class ConnectedSockets : public ::testing::Test {
protected:
    void SetUp() override { Reconnect(); }

    void Reconnect() {
        port_ = FreePort(SOCK_STREAM);
        ASSERT_NE(port_, 0);
        ASSERT_TRUE(listener_.Listen(port_, 4));
        server_.reset();
        const auto end = Clock::now() + std::chrono::seconds(5);
        bool connected = false;
        while (!(connected && server_) && Clock::now() < end) {
            connected = connected || client_.Connect("127.0.0.1", port_);
            if (!server_) {
                server_ = listener_.Accept();
            }
        }
        ASSERT_TRUE(connected);
        ASSERT_TRUE(server_);
    }

    void ServerSends(const std::vector<char>& bytes) {
        ASSERT_EQ(server_->Send(bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
    }

    // Lets bytes just sent reach the client's side.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

    std::uint16_t port_ = 0;
    ListenSocket listener_;
    Socket client_;
    std::unique_ptr<Socket> server_;
};

TEST_F(ConnectedSockets, RecvBufferedHandsOutTheBufferBeforeReceivingAgain) {
    const auto first = Pattern(100);
    ServerSends(first);
    Settle();
    char out[40];
    ASSERT_EQ(client_.RecvBuffered(out, 40, 1000), 40);
    EXPECT_EQ(std::memcmp(out, first.data(), 40), 0);

    ServerSends(std::vector<char>(50, 'x'));
    Settle();
    ASSERT_EQ(client_.RecvBuffered(out, 40, 1000), 40);
    EXPECT_EQ(std::memcmp(out, first.data() + 40, 40), 0);
    ASSERT_EQ(client_.RecvBuffered(out, 40, 1000), 20);
    EXPECT_EQ(std::memcmp(out, first.data() + 80, 20), 0);
    ASSERT_EQ(client_.RecvBuffered(out, 40, 1000), 40);
    EXPECT_EQ(out[0], 'x');
}

TEST_F(ConnectedSockets, RecvBufferedAndRecvReportTimeOutAndClose) {
    char out[8];
    EXPECT_FALSE(client_.HasData());
    EXPECT_EQ(client_.RecvBuffered(out, sizeof(out), 20), -1);
    EXPECT_EQ(client_.Recv(out, sizeof(out), 20), -1);
    ServerSends(Pattern(3));
    Settle();
    EXPECT_TRUE(client_.HasData());
    EXPECT_EQ(client_.Recv(out, sizeof(out), 1000), 3);
    server_->Close();
    EXPECT_EQ(client_.RecvBuffered(out, sizeof(out), 1000), 0);
    EXPECT_EQ(client_.Recv(out, sizeof(out), 1000), 0);
}

TEST_F(ConnectedSockets, ReadAssemblesSmallAndLargeRequests) {
    const auto sent = Pattern(3 * Socket::kReceiveBufferSize + 17);
    std::thread sender([&] {
        for (std::size_t offset = 0; offset < sent.size(); offset += 10000) {
            const std::size_t chunk = std::min<std::size_t>(10000, sent.size() - offset);
            server_->Send(sent.data() + offset, chunk);
        }
    });
    std::vector<char> received(sent.size());
    // Small, then large (past the buffer, received directly), then small.
    ASSERT_TRUE(client_.Read(received.data(), 10, 2000));
    ASSERT_TRUE(client_.Read(received.data() + 10, received.size() - 20, 2000));
    ASSERT_TRUE(client_.Read(received.data() + received.size() - 10, 10, 2000));
    sender.join();
    EXPECT_EQ(received, sent);
}

TEST_F(ConnectedSockets, ReadRawAndRecvBufferedDirect) {
    const auto sent = Pattern(Socket::kReceiveBufferSize + 5);
    std::thread sender([&] { server_->Send(sent.data(), sent.size()); });
    std::vector<char> received(sent.size());
    const auto got = client_.RecvBuffered(received.data(), received.size(), 2000);
    ASSERT_GT(got, 0);
    ASSERT_TRUE(
        client_.ReadRaw(received.data() + got, received.size() - static_cast<std::size_t>(got), 2000));
    sender.join();
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(client_.ReadRaw(received.data(), 1, 20));
}

// Each way a connection can stop delivering must end Read and ReadRaw
// instead of retrying forever.
TEST_F(ConnectedSockets, ReadEndsWhenTheConnectionEnds) {
    enum class End { Silence, Close, Reset };
    for (const End end : {End::Silence, End::Close, End::Reset}) {
        SCOPED_TRACE(static_cast<int>(end));
        Reconnect();
        ServerSends(Pattern(10));
        if (end == End::Reset) {
            // Closing with unread bytes makes the server reset the connection.
            ASSERT_EQ(client_.Send("unread", 6), 6);
            Settle();
        }
        if (end != End::Silence) {
            server_->Close();
        }
        Settle();
        std::vector<char> out(20);
        EXPECT_FALSE(client_.Read(out.data(), out.size(), 200));
        EXPECT_FALSE(client_.ReadRaw(out.data(), out.size(), 200));
    }
}

TEST_F(ConnectedSockets, SendToAClosedPeerFailsWithoutASignal) {
    EXPECT_GT(client_.GetSendBufSize(), 0);
    server_.reset();
    Settle();
    const auto chunk = Pattern(65536);
    std::int64_t result = 0;
    for (int i = 0; i < 100 && result != -1; ++i) {
        result = client_.Send(chunk.data(), chunk.size());
    }
    EXPECT_EQ(result, -1);
}

TEST(ListenSocket, AcceptWithoutClientReturnsNone) {
    ListenSocket listener;
    ASSERT_TRUE(listener.Listen(FreePort(SOCK_STREAM), 4));
    const auto start = Clock::now();
    EXPECT_EQ(listener.Accept(), nullptr);
    // Only a hang detector: the wait is a few milliseconds.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(listener.Close(), 0);
    EXPECT_EQ(listener.Accept(), nullptr);
}

TEST(ListenSocket, PortInUseIsRefused) {
    const std::uint16_t port = FreePort(SOCK_STREAM);
    ListenSocket first;
    ListenSocket second;
    ASSERT_TRUE(first.Listen(port, 4));
    EXPECT_FALSE(second.Listen(port, 4));
}

TEST(Socket, ConnectToAClosedPortNeverSucceeds) {
    const std::uint16_t port = FreePort(SOCK_STREAM);
    Socket client;
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(client.Connect("127.0.0.1", port));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(client.IsValid());
    EXPECT_FALSE(client.Connect("no-such-host.invalid", port));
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
    for (int i = 0; i < 200 && bytesA == nullptr; ++i) {
        bytesA = a.Read(lengthA, sender);
    }
    ASSERT_NE(bytesA, nullptr);
    EXPECT_EQ(sender.GetAddressText(), "127.0.0.1");
    EXPECT_EQ(ReadText(b, sender), "to b, longer");
    EXPECT_EQ(std::string(bytesA, lengthA), "to a");
}

TEST_F(UdpListenTest, OversizedDatagramIsDroppedAndCounted) {
    const std::uint16_t port = FreePort(SOCK_DGRAM);
    UdpListen listener;
    ASSERT_TRUE(listener.Listen(port));
    IpAddress sender;
    std::size_t length = 99;
    EXPECT_EQ(listener.Read(length, sender), nullptr);
    EXPECT_EQ(length, 0u);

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

    address.Set(reinterpret_cast<sockaddr*>(&internet6), sizeof(internet6));
    EXPECT_EQ(address.GetAddressText(), "");
    address.Set(reinterpret_cast<sockaddr*>(&internet), sizeof(internet) - 1);
    EXPECT_EQ(address.GetAddress(), 0u);
    address.Set(nullptr, sizeof(internet));
    EXPECT_EQ(address.GetAddressText(), "");
}

}  // namespace
}  // namespace Quorvane
