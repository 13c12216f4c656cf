#pragma once

#include "Quorvane/accelerator/RpcServerHandle.h"
#include "common/utility/Module.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane {

namespace rpc {
class RpcClient;
class RpcServer;
}  // namespace rpc

// The settings the link reads at start-up.
struct RpcLinkSettings {
    bool is_accelerator = false;
    bool joined = false;         // "is_accelerator_joined"
    std::string sensor_ip;       // the head an accelerator connects to
    std::string accelerator_ip;  // the one peer a joined head serves
};

// What a program or a test may change about the manager.
struct RpcManagerOptions {
    using Clock = std::chrono::steady_clock;
    // None: read from the application settings.
    std::optional<RpcLinkSettings> settings;
    std::string bind_address = "0.0.0.0";
    std::size_t io_threads = 0;  // 0: one per processor core
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::chrono::milliseconds heartbeat_period{2000};
    std::chrono::milliseconds ping_retry{500};
    std::chrono::milliseconds connect_wait{3000};
    std::chrono::milliseconds reconnect_interval{1000};
    std::string client_local_address;
    // Ends the backend when the head is lost; none: the process-wide one.
    std::function<void(const std::string& reason)> end_backend;
};

// The accelerator link's remote-call manager: on a sensor head the server of
// the registered handler sets, on an accelerator the one client of its head
// with the heartbeat that keeps it.
class RpcHandleManager : public utility::Module<RpcHandleManager> {
public:
    using Clock = RpcManagerOptions::Clock;
    static constexpr std::chrono::milliseconds kCallTimeout{5000};
    static constexpr std::chrono::milliseconds kHeartbeatTimeout{3000};
    // Failed heartbeats in a row that end the accelerator.
    static constexpr int kHeartbeatFailureLimit = 6;
    // Procedures a head serves before an accelerator joined it.
    static const std::vector<std::string>& JoiningProcedures();

    RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs);
    RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs, RpcManagerOptions options);
    ~RpcHandleManager() override;

    // How the program ends the backend in order when the head is lost; set
    // before the manager starts.
    static void SetBackendStop(std::function<void(const std::string& reason)> stop);
    // A stop signal came: an accelerator still waiting for its head's
    // "Ping" gives up start-up. ClearStartUpAbort is for tests.
    static void AbortStartUp();
    static void ClearStartUpAbort();

    void AddRpcServerHandle(std::shared_ptr<RpcServerHandle> handle);
    void AsyncRunRpcServer();
    void ActiveAccConnStatus();
    bool GetAccConnStatus();

    std::uint16_t Port() const { return port_; }
    // The bound port (differs from Port() only when a test asked for port 0).
    std::uint16_t ServerPort() const;
    std::size_t HandleCount() const { return handles_.size(); }
    bool IsAccelerator() const { return settings_.is_accelerator; }
    bool IsJoined() const { return settings_.joined; }
    // Null on a sensor head.
    rpc::RpcClient* GetClient() const { return client_.get(); }
    // The same client, kept alive by a caller on another thread while the
    // manager shuts down.
    std::shared_ptr<rpc::RpcClient> SharedClient() const { return client_; }
    const std::shared_ptr<rpc::RpcServer>& GetServer() const { return server_; }
    // The heartbeat thread has ended the backend.
    bool HeadLost() const { return head_lost_.load(); }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    void StartServer();
    void ConnectToHead();
    void HeartbeatLoop();
    void EndBackend(const std::string& reason);
    // Waits the period unless the heartbeat is stopped first; false then.
    bool HeartbeatPause(std::chrono::milliseconds period);
    void StopHeartbeat();

    std::uint16_t port_;
    std::string host_;
    std::shared_ptr<rpc::RpcClient> client_;
    std::shared_ptr<rpc::RpcServer> server_;
    std::vector<std::shared_ptr<RpcServerHandle>> handles_;
    std::atomic<bool> acc_conn_active_{false};
    Clock::time_point last_heartbeat_;  // guarded by status_mutex_
    std::mutex status_mutex_;
    std::int64_t acc_conn_timeout_ms_;

    RpcManagerOptions options_;
    RpcLinkSettings settings_;
    std::thread heartbeat_thread_;
    std::mutex heartbeat_mutex_;  // with heartbeat_changed_ guards heartbeat_stop_
    std::condition_variable heartbeat_changed_;
    bool heartbeat_stop_ = false;
    std::atomic<bool> head_lost_{false};
};

}  // namespace Quorvane
