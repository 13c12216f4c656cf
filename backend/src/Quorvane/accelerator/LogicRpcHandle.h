#pragma once

#include "Quorvane/accelerator/RpcServerHandle.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane {

namespace rpc {
class RpcConnection;
}

// How the logic procedures reach the logic module: each posts the matching
// join visitor there and hands back the wait for its answer (none when it
// did not answer in time). The program fills it; the link sits below the
// route states that hold the visitors.
struct AcceleratorJoinRequests {
    using Wait = std::function<std::optional<bool>(std::chrono::milliseconds timeout)>;
    using Ports = std::vector<std::string>;
    std::function<Wait(const std::string& deviceId, const std::string& address, const Ports& ports)>
        try_hand_shake;
    std::function<Wait(bool joined, const std::string& deviceId, const std::string& address,
                       const Ports& ports)>
        modify_joined;
};

// The procedures a sensor head serves for its link with an accelerator:
// liveness, handshake, heartbeat, joining, remote reboot, the data folder in
// both directions and the work mode.
class LogicRpcHandle : public RpcServerHandle {
public:
    using Connection = std::weak_ptr<rpc::RpcConnection>;
    using PathAndContent = std::pair<std::string, std::string>;
    static constexpr std::chrono::milliseconds kJoinWait{10000};

    // dataFolder empty: the working folder's "Data".
    explicit LogicRpcHandle(bool acceleratorJoined, std::string dataFolder = std::string());

    static void SetJoinRequests(AcceleratorJoinRequests requests);
    // Called for every accepted heartbeat; the RPC manager's status by default.
    void SetHeartbeatSink(std::function<void()> sink) { heartbeat_sink_ = std::move(sink); }
    void SetJoinWait(std::chrono::milliseconds wait) { join_wait_ = wait; }

    void RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) override;

    void ModifyAcceleratorJoined(Connection connection, bool joined, std::string deviceId,
                                 std::string address, std::vector<std::string> ports);
    std::vector<PathAndContent> DownloadDataDir(Connection connection);
    bool Ping(Connection connection);
    bool UploadFile(Connection connection, PathAndContent file);
    bool RemovePath(Connection connection, std::string relativePath);
    bool AcceleratorHeartbeat(Connection connection, std::uint64_t counter);
    void TryHandShake(Connection connection, std::string deviceId, std::string address,
                      std::vector<std::string> ports);
    void Reboot(Connection connection);
    std::uint32_t SensorWorkMode(Connection connection);

    // The data folder's target for a caller's relative path, or none when
    // the path is empty, absolute, names the folder itself, holds a ".."
    // component or leaves the folder once links are resolved.
    std::optional<std::string> ResolveDataPath(const std::string& relativePath) const;
    std::string DataFolder() const;

private:
    std::mutex mutex_;  // guards handshaken_ and last_heartbeat_counter_ (calls of two connections)
    bool handshaken_ = false;
    const std::uint32_t work_mode_;
    std::uint64_t last_heartbeat_counter_ = 0;

    std::string data_folder_;
    std::function<void()> heartbeat_sink_;
    std::chrono::milliseconds join_wait_{kJoinWait};
};

}  // namespace Quorvane
