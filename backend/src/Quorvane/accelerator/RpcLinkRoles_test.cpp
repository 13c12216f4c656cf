// The manager's two roles on loopback: the head's access rules, the
// accelerator's start-up wait and its heartbeat.

#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <thread>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// Keeps one manager module for a test and shuts it down after.
class ManagerRun {
public:
    ManagerRun(std::uint16_t port, RpcManagerOptions options) {
        RpcHandleManager::StartUp(port, std::uint32_t{10000}, std::move(options));
    }
    ~ManagerRun() {
        if (RpcHandleManager::IsStartedUp() && !RpcHandleManager::IsDestroyed()) {
            RpcHandleManager::ShutDown();
        }
    }
    RpcHandleManager& operator*() const { return RpcHandleManager::Instance(); }
};

RpcManagerOptions HeadOptions(bool joined, const std::string& accelerator = "127.0.0.2") {
    RpcManagerOptions options;
    options.settings = RpcLinkSettings{false, joined, "127.0.0.1", accelerator};
    options.bind_address = "127.0.0.1";
    options.io_threads = 2;
    return options;
}

std::string CallFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const rpc::RpcCallError& error) {
        return error.what();
    }
    return "answered";
}

TEST(RpcLinkRoles, AJoinedHeadServesOnlyItsAccelerator) {
    ManagerRun head(0, HeadOptions(true));
    (*head).AddRpcServerHandle(std::make_shared<LogicRpcHandle>(true));
    (*head).AsyncRunRpcServer();
    const std::uint16_t port = (*head).ServerPort();

    rpc::RpcClientOptions fromAccelerator;
    fromAccelerator.local_address = "127.0.0.2";
    rpc::RpcClient accelerator(fromAccelerator);
    ASSERT_TRUE(accelerator.Connect("127.0.0.1", port, 20s));
    EXPECT_TRUE(accelerator.Call<bool>("Ping", 20s));
    EXPECT_EQ(accelerator.Call<std::uint32_t>("SensorWorkMode", 20s), 1u);

    rpc::RpcClientOptions fromStranger;
    fromStranger.local_address = "127.0.0.3";
    fromStranger.reconnect_attempts = 0;
    rpc::RpcClient stranger(fromStranger);
    stranger.Connect("127.0.0.1", port, 2s);
    EXPECT_NE(CallFailure([&] { stranger.Call<bool>("Ping", 2s); }), "answered");
}

TEST(RpcLinkRoles, AHeadNotJoinedServesOnlyWhatJoiningNeeds) {
    ManagerRun head(0, HeadOptions(false));
    (*head).AddRpcServerHandle(std::make_shared<LogicRpcHandle>(false));
    (*head).AsyncRunRpcServer();
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", (*head).ServerPort(), 20s));
    EXPECT_TRUE(client.Call<bool>("Ping", 20s));
    EXPECT_EQ(client.Call<std::uint32_t>("SensorWorkMode", 20s), 0u);
    EXPECT_EQ(CallFailure([&] { client.CallVoid("Reboot", 20s); }), "not served to this peer: Reboot");
    EXPECT_EQ(CallFailure([&] { client.Call<bool>("RemovePath", 20s, std::string("x")); }),
              "not served to this peer: RemovePath");
    EXPECT_EQ(CallFailure([&] { client.Call<bool>("AcceleratorHeartbeat", 20s, std::uint64_t{0}); }),
              "not served to this peer: AcceleratorHeartbeat");
}

// A head whose heartbeat answers follow a script: true, false or a failure.
class ScriptedHead {
public:
    enum class Answer { Accept, Refuse, Fail };

    explicit ScriptedHead(std::deque<Answer> script) : script_(std::move(script)) {
        const rpc::RpcServerOptions options = testing::LoopbackServerOptions(1);
        server_ = std::make_unique<rpc::RpcServer>(options);
        server_->Register("Ping", this, &ScriptedHead::Ping);
        server_->Register("AcceleratorHeartbeat", this, &ScriptedHead::Heartbeat);
    }
    void Run() { server_->AsyncRun(); }
    std::uint16_t Port() const { return server_->Port(); }
    std::size_t Beats() const { return beats_.load(); }

    bool Ping(rpc::ConnectionRef) { return true; }
    bool Heartbeat(rpc::ConnectionRef, std::uint64_t) {
        ++beats_;
        std::lock_guard<std::mutex> lock(mutex_);
        const Answer answer = script_.empty() ? Answer::Accept : script_.front();
        if (!script_.empty()) {
            script_.pop_front();
        }
        if (answer == Answer::Fail) {
            throw std::runtime_error("scripted failure");
        }
        return answer == Answer::Accept;
    }

private:
    std::mutex mutex_;  // guards script_
    std::deque<Answer> script_;
    std::atomic<std::size_t> beats_{0};
    std::unique_ptr<rpc::RpcServer> server_;
};

RpcManagerOptions AcceleratorOptions(std::promise<std::string>* ended) {
    RpcManagerOptions options;
    options.settings = RpcLinkSettings{true, true, "127.0.0.1", "127.0.0.1"};
    options.heartbeat_period = 10ms;
    options.ping_retry = 20ms;
    options.reconnect_interval = 50ms;
    auto once = std::make_shared<std::once_flag>();
    options.end_backend = [ended, once](const std::string& reason) {
        std::call_once(*once, [&] { ended->set_value(reason); });
    };
    return options;
}

TEST(RpcLinkRoles, HeartbeatEndsTheAcceleratorOnARefusalOrTheSixthFailureInARow) {
    using A = ScriptedHead::Answer;
    const struct {
        const char* name;
        std::deque<A> script;
        bool ends;
    } cases[] = {
        {"one refusal", {A::Accept, A::Refuse}, true},
        {"six failures", {A::Fail, A::Fail, A::Fail, A::Fail, A::Fail, A::Fail}, true},
        {"five failures then success",
         {A::Fail, A::Fail, A::Fail, A::Fail, A::Fail, A::Accept, A::Fail},
         false},
    };
    for (const auto& entry : cases) {
        ScriptedHead head(entry.script);
        head.Run();
        std::promise<std::string> ended;
        auto reason = ended.get_future();
        ManagerRun accelerator(head.Port(), AcceleratorOptions(&ended));
        if (entry.ends) {
            ASSERT_EQ(reason.wait_for(60s), std::future_status::ready) << entry.name;
            EXPECT_TRUE((*accelerator).HeadLost());
            // A lost head takes no more calls: they fail at once, so that
            // workers calling it do not hold up the backend's stop.
            EXPECT_EQ(CallFailure([&] { (*accelerator).GetClient()->CallVoid("Ping", 60s); }),
                      "the client was closed")
                << entry.name;
        } else {
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (head.Beats() < entry.script.size() + 3 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
            EXPECT_GE(head.Beats(), entry.script.size() + 3) << entry.name;
            EXPECT_FALSE((*accelerator).HeadLost()) << entry.name;
        }
    }
}

TEST(RpcLinkRoles, AcceleratorStartUpWaitsForTheHeadAndCanBeAbandoned) {
    testing::SpdlogCapture log;
    // No head yet: start-up keeps trying until it is told to stop.
    std::promise<std::string> unused;
    auto abandoned = std::async(std::launch::async, [&unused] {
        try {
            RpcHandleManager::StartUp(std::uint16_t{1}, std::uint32_t{10000}, AcceleratorOptions(&unused));
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("started");
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (log.Text().find("rpc_client connected failed:1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(log.Text().find("warning rpc_client connected failed:0"), std::string::npos);
    RpcHandleManager::AbortStartUp();
    EXPECT_NE(abandoned.get().find("start-up stopped"), std::string::npos);
    RpcHandleManager::ClearStartUpAbort();
    RpcHandleManager::ShutDown();

    // With a head: one "Ping", the success line, then heartbeats.
    ScriptedHead head({});
    head.Run();
    std::promise<std::string> ended;
    ManagerRun accelerator(head.Port(), AcceleratorOptions(&ended));
    EXPECT_NE(log.Text().find("RpcHandleManager::OnStartUp() rpc_client connect succeffully!"),
              std::string::npos);
    ASSERT_NE((*accelerator).GetClient(), nullptr);
    auto handle = std::make_shared<LogicRpcHandle>(true);
    (*accelerator).AddRpcServerHandle(handle);
    EXPECT_EQ((*accelerator).HandleCount(), 0u) << "an accelerator keeps no handler sets";
}

}  // namespace
}  // namespace Quorvane
