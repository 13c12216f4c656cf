// What the wiring hands the areas below the link: on an accelerator, the
// system commands' reboot reaches the sensor head over the link, and the
// status line reports the head's system figures.

#include "Quorvane/modules/AcceleratorLinkWiring.h"
#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcHandleManager.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/system/SystemFiguresTestSupport.h"
#include "Quorvane/system/SystemInfoCollectServerHandle.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;

// This process as an accelerator joined to the head on the port, wired.
void WireJoinedAccelerator(std::uint16_t headPort) {
    WireAcceleratorLink();
    // A logic module test of this process may have left the head's manager.
    if (RpcHandleManager::IsStartedUp()) {
        RpcHandleManager::ShutDown();
    }
    RpcManagerOptions options;
    options.settings = RpcLinkSettings{true, true, "127.0.0.1", "127.0.0.1"};
    options.end_backend = [](const std::string&) {};
    RpcHandleManager::StartUp(headPort, std::uint32_t{10000}, options);
}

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

    WireJoinedAccelerator(head->Port());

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

class WiredStatusFigures : public testing::SystemFilesRoot {};

TEST_F(WiredStatusFigures, AnAcceleratorsStatusLineCarriesItsHeadsFigures) {
    Put("/proc/meminfo", "MemTotal: 1000 kB\nMemFree: 250 kB\n");
    Put("/proc/uptime", "4321.9 1.0\n");
    Put("/sys/class/net/eth9/statistics/rx_errors", "5000000000");
    // The head's handle reads this process's fixture root; the accelerator
    // side is the status command in the accelerator role.
    auto figures = std::make_shared<SystemInfoCollectServerHandle>();
    auto logic = std::make_shared<LogicRpcHandle>(true, "/nonexistent-quorvane-data");
    logic->SetHeartbeatSink([] {});
    auto head = std::make_shared<rpc::RpcServer>(testing::LoopbackServerOptions());
    figures->RegisterRpcServerHandle(head);
    logic->RegisterRpcServerHandle(head);
    head->AsyncRun();

    APPSettingManager::StartUp();
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        settings.is_accelerator_ = true;
    }
    const bool ownExecutor = !TaskFlowManager::IsStartedUp();
    if (ownExecutor) {
        TaskFlowManager::StartUp();
    }
    WireJoinedAccelerator(head->Port());

    // Each status line starts the next fetch off the loop and reports the last answer.
    command::ScanSystemStatusCmd status("25CDE56B-D6E6-4E76-AB53-60A6C66D389B");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        status.VekInLogicMoule();
        std::this_thread::sleep_for(20ms);
    } while (status.figures.upTime != 4321u && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(status.figures.upTime, 4321u);
    EXPECT_FLOAT_EQ(status.figures.memoryUtilization, 0.75f);
    EXPECT_EQ(status.figures.errorsInTotal, 5000000000u);

    RpcHandleManager::ShutDown();
    head->Stop();
    command::ScanSystemStatusCmd::SetRemoteCollect(nullptr);
    command::RemoteSysCmd::SetPeerCall(nullptr);
    CamearManager::SetAcceleratorCameraLink({});
    if (ownExecutor) {
        TaskFlowManager::ShutDown();
    }
    APPSettingManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
