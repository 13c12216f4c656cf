#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvane::upgrade_core {

enum class DeviceType : std::int32_t { Sensor = 1 };
enum class SensorType : std::int32_t { Main = 1, Assist = 2 };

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

// The upgrade service of this sensor: one process-wide server that listens
// on its port while an upgrade is open. Connections are accepted and closed
// again: the package transfer is not built yet.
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
    // one becomes the copy target. False, with the reason logged, for a
    // missing hook, another folder or a port outside 0..65535 (0: any free one).
    bool Init(const std::string& runningFolder, DeviceType deviceType, SensorType sensorType,
              const std::string& deviceId, std::unique_ptr<IPostProcess> hook, int port);
    // Listens and starts the worker; false when not initialised or the port
    // cannot be bound.
    bool Start();
    void Stop();
    void UnInit();

    bool IsListening() const { return listening_; }
    // The port bound by Start (the chosen one for port 0); 0 when not listening.
    int GetListeningPort() const { return bound_port_; }
    const std::string& GetTargetFolder() const { return target_folder_; }
    // How the server introduces this sensor to the desktop program.
    SensorType GetSensorType() const { return sensor_type_; }
    const std::string& GetDeviceId() const { return device_id_; }

private:
    FileTransferServer() = default;
    void Serve();

    bool initialised_ = false;
    std::string running_folder_;
    std::string target_folder_;
    DeviceType device_type_ = DeviceType::Sensor;
    SensorType sensor_type_ = SensorType::Main;
    std::string device_id_;
    std::unique_ptr<IPostProcess> hook_;
    int port_ = 0;

    // Written by Start and Stop on the caller's thread; the worker only reads
    // the descriptors while it runs, and Stop joins it before closing them.
    int listen_descriptor_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::atomic<bool> listening_{false};
    std::atomic<int> bound_port_{0};
    std::thread worker_;
};

}  // namespace Quorvane::upgrade_core
