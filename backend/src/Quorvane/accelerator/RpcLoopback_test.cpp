#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/LogLineCapture.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
using rpc::ConnectionRef;
using testing::RawRpcPeer;
using testing::ReplyText;

// Handlers of every kind the server knows.
class Procedures {
public:
    int Add(ConnectionRef, int a, int b) { return a + b; }
    void Nothing(ConnectionRef) {}
    int Throw(ConnectionRef) { throw std::runtime_error("it broke"); }
    void AnswerLater(ConnectionRef connection, int value) {
        auto caller = connection.lock();
        const std::uint64_t id = caller->CurrentRequestId();
        std::thread([caller, id, value] { caller->Reply(id, value * 2); }).detach();
    }
    void NeverAnswer(ConnectionRef) {}
    std::string Big(ConnectionRef) { return std::string(rpc::kBodyLimit, 'x'); }
};

class RpcLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        const rpc::RpcServerOptions options = testing::LoopbackServerOptions(2);
        server = std::make_unique<rpc::RpcServer>(options);
        server->SetNetworkErrorCallback([this](const std::string&, const std::string& reason) {
            std::lock_guard<std::mutex> lock(errors_mutex);
            errors.push_back(reason);
        });
        server->Register("Add", &procedures, &Procedures::Add);
        server->Register("Nothing", &procedures, &Procedures::Nothing);
        server->Register("Throw", &procedures, &Procedures::Throw);
        server->Register("AnswerLater", &procedures, &Procedures::AnswerLater, rpc::ExecMode::Async);
        server->Register("NeverAnswer", &procedures, &Procedures::NeverAnswer, rpc::ExecMode::Async);
        server->Register("Big", &procedures, &Procedures::Big);
        server->AsyncRun();
    }
    std::vector<std::string> Errors() {
        std::lock_guard<std::mutex> lock(errors_mutex);
        return errors;
    }
    std::string CallFrame(const std::string& name, const std::string& args, std::uint64_t id = 1) {
        return rpc::MakeFrame(id, rpc::FunctionId(name), args);
    }

    Procedures procedures;
    std::mutex errors_mutex;
    std::vector<std::string> errors;
    // Declared last: it stops, with the threads that report errors, first.
    std::unique_ptr<rpc::RpcServer> server;
};

TEST_F(RpcLoopback, RepliesCarryResultsFailuresAndTheirTexts) {
    RawRpcPeer peer(server->Port());
    ASSERT_TRUE(peer.Connected());
    const struct {
        const char* name;
        std::string args;
        std::string reply;
    } cases[] = {
        {"Add", rpc::PackArgs(2, 3), "0 5"},
        {"Add", rpc::PackArgs(2), "0 2"},  // the missing one is 0
        {"Add", rpc::PackArgs(2, 3, 4), "0 5"},
        {"Add", rpc::PackArgs(std::string("2")), "1 \"unpack failed: Args not match!\""},
        {"Nothing", rpc::PackArgs(), "0"},
        {"Throw", rpc::PackArgs(), "1 \"it broke\""},
        {"AnswerLater", rpc::PackArgs(21), "0 42"},
        {"Missing", rpc::PackArgs(),
         "1 \"unknown function: " + std::to_string(rpc::FunctionId("Missing")) + "\""},
        {"Big", rpc::PackArgs(), "1 \"the response result is out of range: more than 10M Big\""},
    };
    std::uint64_t id = 100;
    for (const auto& entry : cases) {
        ASSERT_TRUE(peer.Send(CallFrame(entry.name, entry.args, ++id)));
        std::uint64_t answered = 0;
        const auto body = peer.ReadReply(&answered);
        ASSERT_TRUE(body.has_value()) << entry.name;
        EXPECT_EQ(answered, id);
        EXPECT_EQ(ReplyText(*body), entry.reply) << entry.name;
    }
}

TEST_F(RpcLoopback, HostileFramesCloseTheirConnectionOrFailWhileOthersAreServed) {
    RawRpcPeer bystander(server->Port());
    ASSERT_TRUE(bystander.Connected());

    {  // magic 38: closed without a reply or a warning
        RawRpcPeer peer(server->Port());
        std::string frame = CallFrame("Add", rpc::PackArgs(1, 1));
        frame[0] = 38;
        peer.Send(frame);
        EXPECT_TRUE(peer.WaitClosed());
    }
    {  // 10 MiB announced: the warning, then closed
        RawRpcPeer peer(server->Port());
        rpc::FrameHeader header;
        header.body_length = rpc::kBodyLimit;
        const auto bytes = rpc::EncodeHeader(header);
        peer.Send(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(peer.WaitClosed());
    }
    {  // a cut header, then gone
        RawRpcPeer peer(server->Port());
        peer.Send(CallFrame("Add", rpc::PackArgs(1, 1)).substr(0, 7));
    }
    {  // nesting 1000 deep and an array claiming 2^32 - 1 elements
        RawRpcPeer peer(server->Port());
        peer.Send(CallFrame("Add", std::string(1000, '\x91'), 7));
        auto deep = peer.ReadReply();
        ASSERT_TRUE(deep.has_value());
        EXPECT_EQ(ReplyText(*deep), "1 \"unpack failed: Args not match!\"");
        peer.Send(CallFrame("Add", std::string("\xdd\xff\xff\xff\xff", 5), 8));
        auto huge = peer.ReadReply();
        ASSERT_TRUE(huge.has_value());
        EXPECT_EQ(ReplyText(*huge), "1 \"unpack failed: Args not match!\"");
    }
    bystander.Send(CallFrame("Add", rpc::PackArgs(40, 2)));
    auto reply = bystander.ReadReply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ReplyText(*reply), "0 42");

    const auto seen = Errors();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "invalid body len"), seen.end());
}

TEST_F(RpcLoopback, ConnectionsBeyondTheCapAreClosed) {
    std::vector<std::unique_ptr<RawRpcPeer>> peers;
    for (std::size_t i = 0; i < rpc::RpcServerOptions{}.max_connections; ++i) {
        peers.push_back(std::make_unique<RawRpcPeer>(server->Port()));
        peers.back()->Send(CallFrame("Add", rpc::PackArgs(1, 1)));
        ASSERT_TRUE(peers.back()->ReadReply().has_value()) << "peer " << i;
    }
    RawRpcPeer extra(server->Port());
    EXPECT_TRUE(extra.WaitClosed());
    peers.pop_back();  // room again once one goes
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::optional<std::string> reply;
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        RawRpcPeer again(server->Port());
        again.Send(CallFrame("Add", rpc::PackArgs(2, 2)));
        reply = again.ReadReply(nullptr, 500ms);
    }
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ReplyText(*reply), "0 4");
}

TEST_F(RpcLoopback, KeepAliveGetsNoReplyAndTheNextCallIsAnswered) {
    RawRpcPeer peer(server->Port());
    peer.Send(rpc::MakeKeepAliveFrame());
    EXPECT_FALSE(peer.Read(1, 300ms).has_value()) << "no reply to a keep-alive";
    peer.Send(CallFrame("Add", rpc::PackArgs(1, 2)));
    auto reply = peer.ReadReply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ReplyText(*reply), "0 3");
}

TEST_F(RpcLoopback, ClientCallsDecodeResultsAndReportEveryFailure) {
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), 20s));
    EXPECT_EQ(client.Call<int>("Add", 20s, 20, 22), 42);
    EXPECT_EQ(client.Call<int>("AnswerLater", 20s, 4), 8);
    EXPECT_NO_THROW(client.CallVoid("Nothing", 20s));

    auto failure = [](auto call) -> std::string {
        try {
            call();
        } catch (const rpc::RpcCallError& error) {
            return error.what();
        }
        return "no failure";
    };
    EXPECT_EQ(failure([&] { client.Call<int>("Throw", 20s); }), "it broke");
    EXPECT_EQ(failure([&] { client.Call<std::string>("Add", 20s, 1, 2); }), "unpack failed: Args not match!");
    EXPECT_EQ(failure([&] { client.Call<int>("NeverAnswer", 200ms); }), "timeout or deferred");
    EXPECT_EQ(client.Call<int>("Add", 20s, 1, 1), 2) << "a late or missing reply leaves the next call alone";

    // Several threads at once, each waiting for its own reply.
    std::vector<std::future<int>> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(
            std::async(std::launch::async, [&client, i] { return client.Call<int>("Add", 20s, i, 100); }));
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i + 100);
    }
}

TEST_F(RpcLoopback, ADroppedConnectionFailsTheWaitingCallAtOnceAndTheClientComesBack) {
    rpc::RpcClientOptions options;
    options.reconnect_interval = 100ms;
    rpc::RpcClient client(options);
    ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), 20s));
    auto waiting = std::async(std::launch::async, [&client] {
        try {
            client.Call<int>("NeverAnswer", 30s);
        } catch (const rpc::RpcCallError& error) {
            return std::string(error.what());
        }
        return std::string("answered");
    });
    std::this_thread::sleep_for(200ms);
    const auto started = std::chrono::steady_clock::now();
    const std::uint16_t port = server->Port();
    server.reset();  // every connection goes
    const std::string text = waiting.get();
    EXPECT_NE(text, "timeout or deferred");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "failed at once, not after its wait";

    // A server on the same port again: the client reconnects by itself.
    rpc::RpcServerOptions again;
    again.bind_address = "127.0.0.1";
    again.port = port;
    rpc::RpcServer revived(again);
    revived.Register("Add", &procedures, &Procedures::Add);
    revived.AsyncRun();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!client.IsConnected() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(client.Call<int>("Add", 20s, 5, 5), 10);
}

TEST(RpcIdleConnections, ASilentConnectionIsClosedAndKeepAlivesHoldOneOpen) {
    rpc::RpcServerOptions options = testing::LoopbackServerOptions(1);
    options.idle_timeout = 1500ms;
    Procedures procedures;
    rpc::RpcServer server(options);
    server.Register("Add", &procedures, &Procedures::Add);
    server.AsyncRun();

    RawRpcPeer silent(server.Port());
    EXPECT_TRUE(silent.WaitClosed()) << "nothing sent within the idle time-out";

    rpc::RpcClientOptions clientOptions;
    clientOptions.keep_alive_period = 50ms;
    clientOptions.reconnect_attempts = 0;
    rpc::RpcClient client(clientOptions);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), 20s));
    std::this_thread::sleep_for(4s);
    EXPECT_TRUE(client.IsConnected()) << "keep-alives restart the idle timer";
    EXPECT_EQ(client.Call<int>("Add", 20s, 3, 4), 7);
}

TEST(RpcClientAlone, ACallWithoutConnectionWaitsOutItsTime) {
    rpc::RpcClient client;
    EXPECT_FALSE(client.Connect("127.0.0.1", 1, 100ms));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Call<bool>("Ping", 300ms), rpc::RpcCallError);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_THROW(client.Connect("sensor-head", 1, 100ms), rpc::RpcCallError) << "no numeric address";
}

}  // namespace
}  // namespace Quorvane
