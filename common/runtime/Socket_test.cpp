/*
 * Runs the client and listener sockets against each other over the loopback, checking delivery,
 * buffering, time-outs and end of stream. The fixture connects both ends before each of its tests;
 * those tests then send or close at the accepted end and read at the client. Tests outside the
 * fixture cover sockets without a peer.
 */
#include "common/runtime/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {
namespace {

constexpr int kWaitMilliseconds = 30000;

// A port nobody uses right now, found by letting the system pick one.
std::uint16_t FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which makes bind choose one; getsockname then
    // reports which.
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

// A listener, a client connected to it and the accepted end.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override {
        const std::uint16_t port = FreePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(listener_.Listen(port, 4));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool connected = false;
        // One thread drives both ends, so neither may block on the other: Connect returns false
        // while in progress and Accept gives up after 10 ms. Each is repeated until it succeeds
        // and is not called again afterwards.
        while (!(connected && server_) && std::chrono::steady_clock::now() < deadline) {
            connected = connected || client_.Connect("127.0.0.1", port);
            if (!server_) {
                server_ = listener_.Accept();
            }
        }
        ASSERT_TRUE(connected);
        ASSERT_TRUE(server_);
    }

    void SendFromServer(const std::string& bytes) {
        // A failed ASSERT here ends only this helper; the calling test runs on.
        ASSERT_EQ(server_->Send(bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
    }

    ListenSocket listener_;
    Socket client_;
    std::unique_ptr<Socket> server_;
};

TEST(SocketBasics, ADefaultSocketIsNotValidAndSendsNothingOfNothing) {
    Socket socket;
    EXPECT_FALSE(socket.IsValid());
    // Nothing to send counts as success even without a descriptor.
    EXPECT_EQ(socket.Send("x", 0), 0);
    EXPECT_EQ(socket.Close(), -1);
}

TEST(SocketBasics, AcceptWithNoClientWaitingGivesNone) {
    ListenSocket listener;
    ASSERT_TRUE(listener.Listen(FreePort(), 4));
    EXPECT_EQ(listener.Accept(), nullptr);
}

TEST(SocketBasics, APortThatIsListenedOnCannotBeListenedOnTwice) {
    const std::uint16_t port = FreePort();
    ListenSocket first;
    ListenSocket second;
    ASSERT_TRUE(first.Listen(port, 4));
    EXPECT_FALSE(second.Listen(port, 4));
}

TEST_F(SocketPair, BufferedBytesAreHandedOutBeforeAnyNewReceive) {
    // One send of 140 bytes on the loopback arrives in one piece: the first
    // request takes 40 of them and leaves 100 buffered.
    SendFromServer(std::string(140, 'a'));
    char bytes[40] = {};
    ASSERT_EQ(client_.RecvBuffered(bytes, 40, kWaitMilliseconds), 40);
    EXPECT_EQ(client_.RecvBuffered(bytes, 40, kWaitMilliseconds), 40);
    EXPECT_EQ(client_.RecvBuffered(bytes, 40, kWaitMilliseconds), 40);
    SendFromServer(std::string(10, 'b'));
    // The rest of the buffer, without the newly arrived bytes.
    std::memset(bytes, 0, sizeof(bytes));
    // Three requests took 120 of the 140 bytes, so 20 remain. The 10 new ones are not added to
    // fill the request; the next call returns them.
    EXPECT_EQ(client_.RecvBuffered(bytes, 40, kWaitMilliseconds), 20);
    EXPECT_EQ(std::string(bytes, 20), std::string(20, 'a'));
    EXPECT_EQ(client_.RecvBuffered(bytes, 40, kWaitMilliseconds), 10);
}

TEST_F(SocketPair, RecvBufferedTakesOneReceiveAndKeepsTheRest) {
    SendFromServer(std::string(100, 'a'));
    char bytes[40] = {};
    // Starts at -1, the result for a time-out or error, so the loop below makes at least one call
    // and repeats it after a time-out.
    std::int64_t first = -1;
    // The hundred bytes may come in more than one piece: wait for them all.
    while (first == -1) {
        first = client_.RecvBuffered(bytes, 40, kWaitMilliseconds);
    }
    ASSERT_GT(first, 0);
    std::int64_t total = first;
    while (total < 100) {
        const std::int64_t more = client_.RecvBuffered(bytes, 40, kWaitMilliseconds);
        ASSERT_GT(more, 0);
        EXPECT_LE(more, 40);
        total += more;
    }
    EXPECT_EQ(total, 100);
    EXPECT_FALSE(client_.HasData());
}

TEST_F(SocketPair, ReadDeliversSmallAndLargeRequestsWhole) {
    // More than twice the 131072-byte receive buffer, so one refill cannot hold it. The pattern
    // repeats every 251 bytes, and 131072 leaves 50 when divided by 251, so a buffer-sized block
    // lost or repeated would show.
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>(i % 251);
    }
    // Send keeps going until every byte is out, which may need the reader to make room, so it runs
    // on its own thread.
    std::thread sender([&] { server_->Send(large.data(), large.size()); });
    std::vector<char> head(10);
    std::vector<char> body(large.size() - head.size());
    EXPECT_TRUE(client_.Read(head.data(), head.size(), kWaitMilliseconds));
    EXPECT_TRUE(client_.Read(body.data(), body.size(), kWaitMilliseconds));
    sender.join();
    EXPECT_EQ(std::string(head.begin(), head.end()) + std::string(body.begin(), body.end()), large);
}

TEST_F(SocketPair, ReadEndsFalseWhenThePeerCloses) {
    SendFromServer("abc");
    server_->Close();
    char bytes[8] = {};
    // Three of the eight bytes arrive before the close: the result is false, yet those three are
    // already in the caller's array.
    EXPECT_FALSE(client_.Read(bytes, sizeof(bytes), kWaitMilliseconds));
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

TEST_F(SocketPair, TimeOutsGiveMinusOneAndEndsOfStreamZero) {
    char bytes[8] = {};
    EXPECT_EQ(client_.Recv(bytes, sizeof(bytes), 0), -1);
    EXPECT_EQ(client_.RecvBuffered(bytes, sizeof(bytes), 0), -1);
    EXPECT_FALSE(client_.ReadRaw(bytes, sizeof(bytes), 0));
    EXPECT_FALSE(client_.HasData());
    server_->Close();
    EXPECT_EQ(client_.RecvBuffered(bytes, sizeof(bytes), kWaitMilliseconds), 0);
}

TEST_F(SocketPair, ReadRawReceivesUnbuffered) {
    SendFromServer("hello world");
    char bytes[11] = {};
    ASSERT_TRUE(client_.ReadRaw(bytes, sizeof(bytes), kWaitMilliseconds));
    EXPECT_EQ(std::string(bytes, sizeof(bytes)), "hello world");
    EXPECT_GT(client_.GetSendBufSize(), 0);
}

}  // namespace
}  // namespace Quorvane
