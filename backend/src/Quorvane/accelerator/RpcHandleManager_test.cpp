#include "Quorvane/accelerator/RpcHandleManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Quorvane::RpcHandleManager;

TEST(RpcHandleManager, ConnectionLastsOneTimeOutAfterEachHeartbeat) {
    RpcHandleManager manager(18990, 100);
    EXPECT_FALSE(manager.GetAccConnStatus()) << "never connected";
    manager.OnAcceleratorHeartbeat();
    EXPECT_TRUE(manager.GetAccConnStatus());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(manager.GetAccConnStatus()) << "the heartbeat is older than the time-out";
    EXPECT_FALSE(manager.GetAccConnStatus()) << "and stays cleared";

    manager.AddRpcServerHandle(std::make_shared<Quorvane::LogicRpcHandle>(true));
    manager.AddRpcServerHandle(nullptr);
    EXPECT_EQ(manager.HandleCount(), 1u);
}

}  // namespace
