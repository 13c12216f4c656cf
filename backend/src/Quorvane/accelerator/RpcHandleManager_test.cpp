#include "Quorvane/accelerator/RpcHandleManager.h"

#include <gtest/gtest.h>

namespace {

using Quorvane::RpcHandleManager;
using Quorvane::RpcManagerOptions;

// A set that notes whether it was asked to register.
class NotingHandle : public Quorvane::RpcServerHandle {
public:
    void RegisterRpcServerHandle(std::shared_ptr<Quorvane::rpc::RpcServer>) override { registered = true; }
    bool registered = false;
};

TEST(RpcHandleManager, AcceleratorCountsAsConnectedUpToTheTimeOutInclusive) {
    auto now = std::make_shared<RpcManagerOptions::Clock::time_point>(RpcManagerOptions::Clock::now());
    RpcManagerOptions options;
    options.now = [now] { return *now; };
    RpcHandleManager manager(18990, 10000, options);

    EXPECT_FALSE(manager.GetAccConnStatus()) << "never connected";
    manager.ActiveAccConnStatus();
    *now += std::chrono::milliseconds(10000);
    EXPECT_TRUE(manager.GetAccConnStatus()) << "exactly 10000 ms ago";
    *now += std::chrono::milliseconds(1);
    EXPECT_FALSE(manager.GetAccConnStatus()) << "10001 ms ago";
    *now -= std::chrono::milliseconds(5000);
    EXPECT_FALSE(manager.GetAccConnStatus()) << "stays cleared until the next heartbeat";
    manager.ActiveAccConnStatus();
    EXPECT_TRUE(manager.GetAccConnStatus());
}

TEST(RpcHandleManager, WithoutAServerSetsAreNeitherCalledNorKept) {
    RpcHandleManager manager(18990, 10000);
    auto handle = std::make_shared<NotingHandle>();
    manager.AddRpcServerHandle(handle);
    manager.AsyncRunRpcServer();
    EXPECT_FALSE(handle->registered);
    EXPECT_EQ(manager.HandleCount(), 0u);
    EXPECT_EQ(handle.use_count(), 1);
}

}  // namespace
