#pragma once

#include "common/utility/Module.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorvane {

// A set of remote procedures the accelerator link serves.
class RpcServerHandle {
public:
    virtual ~RpcServerHandle() = default;
};

// The handler set of the logic procedures of the accelerator link ("Ping",
// "TryHandShake", "AcceleratorHeartbeat").
class LogicRpcHandle : public RpcServerHandle {
public:
    explicit LogicRpcHandle(bool acceleratorJoined) : accelerator_joined_(acceleratorJoined) {}
    bool IsAcceleratorJoined() const { return accelerator_joined_; }

private:
    bool accelerator_joined_;
};

// The accelerator link's remote-call manager: the server of a sensor head's
// procedures, or on an accelerator the client of its head. The calls
// themselves come with the accelerator link; until then no accelerator ever
// counts as connected.
class RpcHandleManager : public utility::Module<RpcHandleManager> {
public:
    using Clock = std::chrono::steady_clock;

    RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs);

    // True while the accelerator counts as connected and its last heartbeat
    // is at most the time-out old; clears the connected state otherwise.
    bool GetAccConnStatus();
    // Called when the accelerator's heartbeat arrives.
    void OnAcceleratorHeartbeat();
    void AddRpcServerHandle(std::shared_ptr<RpcServerHandle> handle);
    std::size_t HandleCount() const;
    std::uint16_t Port() const { return port_; }

private:
    const std::uint16_t port_;
    const std::chrono::milliseconds timeout_;
    mutable std::mutex mutex_;  // guards everything below
    bool connected_ = false;
    Clock::time_point last_heartbeat_{};
    std::vector<std::shared_ptr<RpcServerHandle>> handles_;
};

}  // namespace Quorvane
