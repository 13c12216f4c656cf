#pragma once

#include "common/upgrade/UpgradeProtocol.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvane::upgrade_core {

class TransferSession;

// What the server calls once a package has been received: carries this
// sensor's data files from the running installation into the new one.
class IPostProcess {
public:
    struct PostProcessResult {
        bool success = false;
        std::string message;
    };

    virtual ~IPostProcess() = default;
    virtual PostProcessResult& Process(const std::string& runningFolder, const std::string& targetFolder) = 0;
    virtual void SetUpgradeVersion(const std::string& version) = 0;

protected:
    PostProcessResult result_;
};

// The upgrade service of this sensor: one process-wide server that, while an
// upgrade is open, takes a new installation from the desktop program into
// the install folder that is not running, has the hook carry the sensor's
// data over, marks the new folder and reboots. One connection at a time, on
// one worker thread.
class FileTransferServer {
public:
    static void StartUp();
    static void ShutDown();
    static bool IsStartUp();
    // Null unless started.
    static FileTransferServer* InstancePtr();

    ~FileTransferServer();
    FileTransferServer(const FileTransferServer&) = delete;
    FileTransferServer& operator=(const FileTransferServer&) = delete;

    // The running folder must be the device's "/app1" or "/app2"; the other
    // one becomes the copy target. The client address is the only peer
    // served; empty serves any (with a warning). False, with the reason
    // logged, for a missing hook, another folder or a port outside 0..65535
    // (0: any free one).
    bool Init(const std::string& runningFolder, DeviceType deviceType, SensorType sensorType,
              const std::string& identifier, std::unique_ptr<IPostProcess> hook, int port,
              const std::string& clientAddress = {});
    // Listens and starts the worker; false when not initialised or the port
    // cannot be bound, with nothing left open.
    bool Start();
    // Wakes the worker, joins it, then closes both sockets.
    void Stop();
    void UnInit();

    bool IsListening() const { return listening_; }
    // The port bound by Start (the chosen one for port 0); 0 when not listening.
    int GetListeningPort() const { return bound_port_; }
    const std::string& GetTargetFolder() const { return target_folder_; }
    const std::string& GetClientAddress() const { return client_address_; }
    SensorType GetSensorType() const { return static_cast<SensorType>(server_info_[1]); }
    // The identifier as the desktop program is told it (at most 14 characters).
    std::string GetDeviceId() const { return reinterpret_cast<const char*>(server_info_.data() + 2); }

private:
    FileTransferServer() = default;
    void Run();
    // Serves one accepted connection until it ends or Stop wakes the worker.
    void Serve(int client);
    bool SendServerInfo(ServerMsg message);
    bool SendPacket(const std::uint8_t* data, std::size_t length, PacketType type);
    void CloseClientSocket();
    void CloseServerSocket();

    bool initialised_ = false;
    int port_ = -1;
    std::string running_folder_;
    std::string target_folder_;
    std::string client_address_;
    // Device type, sensor type, identifier, last message, as sent.
    std::array<std::uint8_t, kServerInfoRecordBytes> server_info_{};
    std::unique_ptr<IPostProcess> hook_;
    std::unique_ptr<TransferSession> session_;  // touched by the worker while it runs
    std::array<std::uint8_t, kMaxPacketBytes> send_buffer_{};
    std::array<std::uint8_t, kMaxPacketBytes> receive_buffer_{};

    // Written by Start and Stop on the caller's thread before the worker
    // starts and after it is joined.
    int listen_descriptor_ = -1;
    // The connection being served: the worker's own copy, and the one Stop
    // shuts down to wake a worker blocked in a send (guarded by client_mutex_).
    int client_ = -1;
    std::mutex client_mutex_;
    int client_descriptor_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::atomic<bool> running_{false};
    std::atomic<bool> listening_{false};
    std::atomic<int> bound_port_{0};
    std::thread worker_;
};

}  // namespace Quorvane::upgrade_core
