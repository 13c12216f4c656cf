#include "Quorvane/system/FileTransferServer.h"

#include "Quorvane/core/DevicePlatform.h"

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Quorvane::upgrade_core {
namespace {

constexpr std::size_t kDeviceIdBytes = 64;  // the fixed buffer the server keeps it in

std::mutex g_instance_mutex;
std::unique_ptr<FileTransferServer> g_instance;  // guarded by g_instance_mutex

std::string Normalised(const std::string& folder) {
    std::string normal = std::filesystem::path(folder).lexically_normal().generic_string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

void CloseQuietly(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

}  // namespace

void FileTransferServer::StartUp() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (!g_instance) {
        g_instance.reset(new FileTransferServer());
    }
}

void FileTransferServer::ShutDown() {
    std::unique_ptr<FileTransferServer> server;
    {
        std::lock_guard<std::mutex> lock(g_instance_mutex);
        server = std::move(g_instance);
    }
    // Stopped and released outside the lock: joining the worker may take a moment.
}

bool FileTransferServer::IsStartUp() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    return g_instance != nullptr;
}

FileTransferServer* FileTransferServer::InstancePtr() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    return g_instance.get();
}

FileTransferServer::~FileTransferServer() {
    Stop();
    UnInit();
}

bool FileTransferServer::Init(const std::string& runningFolder, DeviceType deviceType, SensorType sensorType,
                              const std::string& deviceId, std::unique_ptr<IPostProcess> hook, int port) {
    if (!hook) {
        spdlog::error("[Quorvane ERROR] {}", "post process ptr is null!");
        return false;
    }
    const std::string app1 = Normalised(platform::DevicePlatform::DevicePath("/app1"));
    const std::string app2 = Normalised(platform::DevicePlatform::DevicePath("/app2"));
    const std::string running = Normalised(runningFolder);
    if (running != app1 && running != app2) {
        spdlog::error("[Quorvane ERROR] {}", "cur path str error due to mismatching the promissory path!");
        return false;
    }
    if (port < 0 || port > 65535) {
        spdlog::error("[Quorvane ERROR] upgrade server port {} is no TCP port", port);
        return false;
    }
    running_folder_ = running;
    target_folder_ = running == app1 ? app2 : app1;
    device_type_ = deviceType;
    sensor_type_ = sensorType;
    device_id_ = deviceId.substr(0, kDeviceIdBytes - 1);
    hook_ = std::move(hook);
    port_ = port;
    initialised_ = true;
    return true;
}

bool FileTransferServer::Start() {
    if (!initialised_ || listening_) {
        return listening_;
    }
    listen_descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_descriptor_ < 0 || ::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        spdlog::error("[Quorvane ERROR] upgrade server: no socket: {}", std::strerror(errno));
        CloseQuietly(listen_descriptor_);
        return false;
    }
    const int on = 1;
    ::setsockopt(listen_descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    socklen_t length = sizeof address;
    if (::bind(listen_descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_descriptor_, 1) != 0 ||
        ::getsockname(listen_descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        spdlog::error("[Quorvane ERROR] upgrade server cannot listen on port {}: {}", port_,
                      std::strerror(errno));
        CloseQuietly(listen_descriptor_);
        CloseQuietly(wake_pipe_[0]);
        CloseQuietly(wake_pipe_[1]);
        return false;
    }
    bound_port_ = ntohs(address.sin_port);
    listening_ = true;
    worker_ = std::thread([this] { Serve(); });
    spdlog::info("[Quorvane INFO] upgrade server listens on port {}", bound_port_.load());
    return true;
}

void FileTransferServer::Serve() {
    pollfd waits[2] = {{listen_descriptor_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    for (;;) {
        waits[0].revents = 0;
        waits[1].revents = 0;
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            spdlog::error("[Quorvane ERROR] upgrade server stops waiting: {}", std::strerror(errno));
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        if ((waits[0].revents & POLLIN) != 0) {
            int connection = ::accept4(listen_descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
            // Nothing is received yet: the connection is closed at once.
            CloseQuietly(connection);
        }
    }
}

void FileTransferServer::Stop() {
    if (worker_.joinable()) {
        const char wake = 1;
        if (::write(wake_pipe_[1], &wake, 1) != 1) {
            spdlog::error("[Quorvane ERROR] upgrade server cannot be woken: {}", std::strerror(errno));
        }
        worker_.join();
    }
    CloseQuietly(listen_descriptor_);
    CloseQuietly(wake_pipe_[0]);
    CloseQuietly(wake_pipe_[1]);
    listening_ = false;
    bound_port_ = 0;
}

void FileTransferServer::UnInit() {
    hook_.reset();
    initialised_ = false;
}

}  // namespace Quorvane::upgrade_core
