#include "Quorvane/system/FileTransferServer.h"

#include "Quorvane/system/StringTableManager.h"
#include "Quorvane/system/TransferSession.h"
#include "Quorvane/system/UpgradeLog.h"
#include "common/runtime/DevicePlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

namespace Quorvane::upgrade_core {
namespace {

constexpr std::size_t kIdentifierCharacters = kServerInfoIdentifierBytes - 1;
constexpr int kListenBacklog = 20;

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

std::string PeerAddress(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return text;
}

// A dead peer is found within about 16 s instead of the system's hours.
void KeepAlive(int client) {
    const int on = 1;
    const int idleSeconds = 10;
    const int intervalSeconds = 2;
    const int probes = 3;
    ::setsockopt(client, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(client, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(client, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(client, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

void FileTransferServer::StartUp() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (!g_instance) {
        g_instance.reset(new FileTransferServer());
        StringTableManager::StartUp();
    }
}

// A second shut-down, as a caller's clean-up after its own, changes nothing.
void FileTransferServer::ShutDown() {
    std::unique_ptr<FileTransferServer> server;
    {
        std::lock_guard<std::mutex> lock(g_instance_mutex);
        if (!g_instance) {
            return;
        }
        server = std::move(g_instance);
        StringTableManager::ShutDown();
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
                              const std::string& identifier, std::unique_ptr<IPostProcess> hook, int port,
                              const std::string& clientAddress) {
    if (!hook) {
        UpgradeSay("post process ptr is null!");
        return false;
    }
    if (worker_.joinable()) {
        UpgradeSay("upgrade server is running: stop it before it is initialised again");
        return false;
    }
    const std::string app1 = Normalised(platform::DevicePlatform::DevicePath("/app1"));
    const std::string app2 = Normalised(platform::DevicePlatform::DevicePath("/app2"));
    const std::string running = Normalised(runningFolder);
    UpgradeSay("cur vek path is " + runningFolder + " ");
    if (running != app1 && running != app2) {
        UpgradeSay("cur path str error due to mismatching the promissory path!");
        return false;
    }
    if (port < 0 || port > 65535) {
        UpgradeSay("upgrade server port " + std::to_string(port) + " is no TCP port");
        return false;
    }
    running_folder_ = running;
    target_folder_ = running == app1 ? app2 : app1;
    UpgradeSay("cur copy path is " + target_folder_ + " ");
    server_info_.fill(0);
    server_info_[0] = static_cast<std::uint8_t>(deviceType);
    server_info_[1] = static_cast<std::uint8_t>(sensorType);
    std::memcpy(server_info_.data() + 2, identifier.data(),
                std::min(identifier.size(), kIdentifierCharacters));
    client_address_ = clientAddress;
    if (client_address_.empty()) {
        UpgradeSay(
            "upgrade server: the desktop program's address is not known, any peer may upgrade this sensor");
    }
    port_ = port;
    hook_ = std::move(hook);
    session_ =
        std::make_unique<TransferSession>(running_folder_, target_folder_, *hook_,
                                          [this](ServerMsg message) { return SendServerInfo(message); });
    initialised_ = true;
    UpgradeSay("upgrade server init succeed");
    return true;
}

bool FileTransferServer::Start() {
    if (!initialised_) {
        UpgradeSay("Need init first!");
        return false;
    }
    if (listening_) {
        return true;
    }
    listen_descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_descriptor_ < 0 || ::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        UpgradeSay("Create Socket Failed!");
        UpgradeSay(std::strerror(errno));
        CloseServerSocket();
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
        ::getsockname(listen_descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        UpgradeSay("Server Bind Port : " + std::to_string(port_) + " Failed!");
        UpgradeSay(std::strerror(errno));
        CloseServerSocket();
        return false;
    }
    if (::listen(listen_descriptor_, kListenBacklog) != 0) {
        UpgradeSay("Server Listen Failed!");
        UpgradeSay(std::strerror(errno));
        CloseServerSocket();
        return false;
    }
    bound_port_ = ntohs(address.sin_port);
    listening_ = true;
    running_ = true;
    worker_ = std::thread([this] { Run(); });
    UpgradeSay("upgrade server start succeed");
    return true;
}

void FileTransferServer::Run() {
    pollfd waits[2] = {{listen_descriptor_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    while (running_) {
        UpgradeSay("listenning on port " + std::to_string(bound_port_.load()) +
                   ", waiting for the client connection...");
        waits[0].revents = 0;
        waits[1].revents = 0;
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            UpgradeSay(std::string("server accept failed: ") + std::strerror(errno));
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client =
            ::accept4(listen_descriptor_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (client < 0) {
            continue;  // the connection went away before it was taken
        }
        const std::string address = PeerAddress(peer);
        if (!client_address_.empty() && address != client_address_) {
            // Not a byte of another peer is read: an upgrade writes as root and reboots.
            UpgradeSay("upgrade server refuses the connection from " + address +
                       ": only the desktop program at " + client_address_ + " may upgrade this sensor");
            ::close(client);
            continue;
        }
        UpgradeSay("accepted client connection, client ip is = " + address +
                   " port is = " + std::to_string(ntohs(peer.sin_port)));
        {
            std::lock_guard<std::mutex> lock(client_mutex_);
            client_descriptor_ = client;
        }
        Serve(client);
        CloseClientSocket();
    }
}

void FileTransferServer::Serve(int client) {
    client_ = client;
    KeepAlive(client);
    session_->Reset();
    pollfd waits[2] = {{client, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    while (running_) {
        waits[0].revents = 0;
        waits[1].revents = 0;
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (waits[1].revents != 0) {
            break;
        }
        const ssize_t received = ::recv(client, receive_buffer_.data(), receive_buffer_.size(), 0);
        if (received == 0) {
            UpgradeSay("client disconnected!");
            break;
        }
        if (received < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                UpgradeSay("recv failed, need continue, error code = " + std::to_string(errno) + "!");
                continue;
            }
            if (errno == ETIMEDOUT) {
                UpgradeSay("recv failed, error is timed out!");
            } else {
                UpgradeSay("recv failed, error code = " + std::to_string(errno) + "!");
            }
            break;
        }
        if (!session_->Feed(receive_buffer_.data(), static_cast<std::size_t>(received))) {
            break;
        }
    }
    session_->EndConnection();
}

bool FileTransferServer::SendServerInfo(ServerMsg message) {
    server_info_[kServerInfoRecordBytes - 1] = static_cast<std::uint8_t>(message);
    if (!SendPacket(server_info_.data(), server_info_.size(), PacketType::ServerInfo)) {
        UpgradeSay("Send server msg packet failed!");
        return false;
    }
    return true;
}

bool FileTransferServer::SendPacket(const std::uint8_t* data, std::size_t length, PacketType type) {
    if (length > kMaxPayloadBytes) {
        return false;
    }
    const std::size_t total = kPacketHeaderBytes + length;
    WriteU16(send_buffer_.data(), static_cast<std::uint16_t>(total));
    WriteU16(send_buffer_.data() + 2, static_cast<std::uint16_t>(type));
    std::memcpy(send_buffer_.data() + kPacketHeaderBytes, data, length);
    std::size_t sent = 0;
    while (sent < total) {
        const ssize_t n = ::send(client_, send_buffer_.data() + sent, total - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            UpgradeSay("send packet failed, error code = " + std::to_string(errno) + "!");
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void FileTransferServer::CloseClientSocket() {
    std::lock_guard<std::mutex> lock(client_mutex_);
    const int client = std::exchange(client_descriptor_, -1);
    if (client >= 0) {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }
}

void FileTransferServer::CloseServerSocket() {
    CloseQuietly(listen_descriptor_);
    CloseQuietly(wake_pipe_[0]);
    CloseQuietly(wake_pipe_[1]);
}

void FileTransferServer::Stop() {
    running_ = false;
    if (worker_.joinable()) {
        const char wake = 1;
        if (::write(wake_pipe_[1], &wake, 1) != 1) {
            UpgradeSay(std::string("upgrade server cannot be woken: ") + std::strerror(errno));
        }
        // A worker blocked in a send to a peer that reads nothing wakes up too.
        {
            std::lock_guard<std::mutex> lock(client_mutex_);
            if (client_descriptor_ >= 0) {
                ::shutdown(client_descriptor_, SHUT_RDWR);
            }
        }
        worker_.join();
    }
    CloseClientSocket();
    CloseServerSocket();
    if (listening_) {
        UpgradeSay("upgrade server stop succeed");
    }
    listening_ = false;
    bound_port_ = 0;
}

void FileTransferServer::UnInit() {
    Stop();  // the worker uses the session
    session_.reset();
    hook_.reset();
    initialised_ = false;
    UpgradeSay("upgrade server uninit succeed");
}

}  // namespace Quorvane::upgrade_core
