// What the wiring hands the areas below the link: on an accelerator, the
// system commands' reboot reaches the sensor head over the link.

#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/modules/AcceleratorLinkWiring.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

TEST(AcceleratorLinkWiring, AnAcceleratorsRebootReachesItsHead) {
    std::mutex commandsMutex;
    std::vector<std::string> commands;
    platform::DevicePlatform::SetSystemCommandHandler([&](const std::string& command, const std::string&) {
        std::lock_guard<std::mutex> lock(commandsMutex);
        commands.push_back(command);
        return 0;
    });
    // The head with its logic procedures.
    auto head = std::make_shared<rpc::RpcServer>(testing::LoopbackServerOptions());
    auto logic = std::make_shared<LogicRpcHandle>(true, "/nonexistent-quorvane-data");
    logic->SetHeartbeatSink([] {});
    logic->RegisterRpcServerHandle(head);
    head->AsyncRun();

    WireAcceleratorLink();
    // A logic module test of this process may have left the head's manager.
    if (RpcHandleManager::IsStartedUp()) {
        RpcHandleManager::ShutDown();
    }
    RpcManagerOptions options;
    options.settings = RpcLinkSettings{true, true, "127.0.0.1", "127.0.0.1"};
    options.end_backend = [](const std::string&) {};
    RpcHandleManager::StartUp(head->Port(), std::uint32_t{10000}, options);

    EXPECT_TRUE(command::SysCmdUtility(true).Reboot());
    // The head answers first, then reboots.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::vector<std::string> seen;
    while (seen.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        std::lock_guard<std::mutex> lock(commandsMutex);
        seen = commands;
    }
    EXPECT_EQ(seen, std::vector<std::string>{"reboot"}) << "the head's procedure ran the reboot";
    RpcHandleManager::ShutDown();
    head->Stop();
    command::RemoteSysCmd::SetPeerCall(nullptr);
    CamearManager::SetAcceleratorCameraLink({});
    platform::DevicePlatform::ResetSystemCommandHandler();
}

}  // namespace
}  // namespace Quorvane
