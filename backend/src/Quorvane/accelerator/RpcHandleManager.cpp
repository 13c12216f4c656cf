#include "Quorvane/accelerator/RpcHandleManager.h"

#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>
#include <asio/ip/address.hpp>

#include <algorithm>
#include <stdexcept>

namespace Quorvane {
namespace {

std::mutex& BackendStopMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(const std::string&)>& BackendStop() {
    static std::function<void(const std::string&)> stop;
    return stop;
}
std::atomic<bool> g_start_up_aborted{false};

RpcLinkSettings ReadLinkSettings() {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto lock = settings.Lock();
    RpcLinkSettings link;
    link.is_accelerator = settings.is_accelerator_;
    link.joined = settings.sensor_layout_.accelerator_joined;
    link.sensor_ip = settings.sensor_layout_.sensor_ip;
    link.accelerator_ip = settings.sensor_layout_.accelerator_ip;
    return link;
}

// The address as the server reports peers: dotted IPv4, or the text itself
// when it is no address at all (then nobody matches it).
std::string NormalisedAddress(const std::string& text) {
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(text, error);
    return error ? text : address.to_string();
}

}  // namespace

const std::vector<std::string>& RpcHandleManager::JoiningProcedures() {
    static const std::vector<std::string> names{"Ping", "SensorWorkMode", "TryHandShake",
                                                "ModifyAcceleratorJoined", "GetSensorSystemInfo"};
    return names;
}

RpcHandleManager::RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs)
    : RpcHandleManager(port, acceleratorTimeoutMs, RpcManagerOptions{}) {}

RpcHandleManager::RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs,
                                   RpcManagerOptions options)
    : port_(port), acc_conn_timeout_ms_(acceleratorTimeoutMs), options_(std::move(options)) {
    last_heartbeat_ = options_.now();
}

RpcHandleManager::~RpcHandleManager() {
    StopHeartbeat();
}

void RpcHandleManager::SetBackendStop(std::function<void(const std::string& reason)> stop) {
    std::lock_guard<std::mutex> lock(BackendStopMutex());
    BackendStop() = std::move(stop);
}

void RpcHandleManager::AbortStartUp() {
    g_start_up_aborted = true;
}
void RpcHandleManager::ClearStartUpAbort() {
    g_start_up_aborted = false;
}

void RpcHandleManager::OnStartUp() {
    {
        std::lock_guard<std::mutex> lock(status_mutex_);
        last_heartbeat_ = options_.now();
    }
    settings_ = options_.settings ? *options_.settings : ReadLinkSettings();
    if (settings_.joined) {
        host_ = settings_.sensor_ip;
    }
    if (settings_.is_accelerator) {
        ConnectToHead();
    } else {
        StartServer();
    }
}

void RpcHandleManager::StartServer() {
    rpc::RpcServerOptions serverOptions;
    serverOptions.port = port_;
    serverOptions.bind_address = options_.bind_address;
    if (options_.io_threads != 0) {
        serverOptions.io_threads = options_.io_threads;
    }
    try {
        server_ = std::make_shared<rpc::RpcServer>(serverOptions);
    } catch (const std::exception& error) {
        // The head runs on without the link; no accelerator can reach it.
        spdlog::error("rpc_server cannot listen on port {}: {}", port_, error.what());
        return;
    }
    server_->SetNetworkErrorCallback([](const std::string& peer, const std::string& reason) {
        spdlog::warn("rpc remote client address: {}, networking error, reason:{}", peer, reason);
    });
    if (settings_.joined) {
        // Only the joined accelerator drives this head.
        const std::string accelerator = NormalisedAddress(settings_.accelerator_ip);
        server_->SetPeerFilter([accelerator](const std::string& peer) { return peer == accelerator; });
    } else {
        // Before joining, only what joining needs; the join itself is open
        // to any peer.
        server_->SetCallFilter([](const std::string&, const std::string& name) {
            const auto& allowed = JoiningProcedures();
            return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
        });
    }
}

void RpcHandleManager::ConnectToHead() {
    rpc::RpcClientOptions clientOptions;
    clientOptions.reconnect_interval = options_.reconnect_interval;
    clientOptions.local_address = options_.client_local_address;
    client_ = std::make_shared<rpc::RpcClient>(clientOptions);
    client_->Connect(host_, port_, options_.connect_wait);

    std::uint64_t attempt = 0;
    while (!g_start_up_aborted) {
        if (client_->IsConnected()) {
            try {
                if (client_->Call<bool>("Ping", kCallTimeout)) {
                    heartbeat_thread_ = std::thread([this] { HeartbeatLoop(); });
                    spdlog::info("RpcHandleManager::OnStartUp() rpc_client connect succeffully!");
                    return;
                }
            } catch (const std::exception& error) {
                rpc::LogCallFailure(&error, "OnStartUp");
            }
        } else {
            spdlog::warn("rpc_client connected failed:{}", attempt);
            ++attempt;
        }
        std::this_thread::sleep_for(options_.ping_retry);
    }
    throw std::runtime_error("RpcHandleManager: start-up stopped while waiting for the sensor head");
}

bool RpcHandleManager::HeartbeatPause(std::chrono::milliseconds period) {
    std::unique_lock<std::mutex> lock(heartbeat_mutex_);
    return !heartbeat_changed_.wait_for(lock, period, [this] { return heartbeat_stop_; });
}

void RpcHandleManager::HeartbeatLoop() {
    std::uint64_t counter = 0;
    int failures = 0;
    while (true) {
        try {
            if (!client_->Call<bool>("AcceleratorHeartbeat", kHeartbeatTimeout, counter)) {
                EndBackend("the sensor head refused the heartbeat " + std::to_string(counter));
                return;
            }
            failures = 0;
        } catch (const std::exception& error) {
            rpc::LogCallFailure(&error, "AcceleratorHeartbeat");
            if (++failures >= kHeartbeatFailureLimit) {
                EndBackend(std::to_string(failures) + " heartbeats in a row failed");
                return;
            }
        }
        ++counter;
        if (!HeartbeatPause(options_.heartbeat_period)) {
            return;
        }
    }
}

void RpcHandleManager::EndBackend(const std::string& reason) {
    head_lost_ = true;
    spdlog::critical("accelerator: the sensor head is lost ({}); ending the backend", reason);
    // The link is given up: workers still calling the head while they stop
    // (camera brackets, setting visitors) fail at once instead of each
    // waiting out its time-out, which held the ordered stop for minutes.
    client_->Close();
    std::function<void(const std::string&)> stop = options_.end_backend;
    if (!stop) {
        std::lock_guard<std::mutex> lock(BackendStopMutex());
        stop = BackendStop();
    }
    if (stop) {
        stop(reason);
    } else {
        spdlog::error("accelerator: no way to end the backend was installed");
    }
}

void RpcHandleManager::StopHeartbeat() {
    {
        std::lock_guard<std::mutex> lock(heartbeat_mutex_);
        heartbeat_stop_ = true;
    }
    heartbeat_changed_.notify_all();
    if (heartbeat_thread_.joinable() && heartbeat_thread_.get_id() != std::this_thread::get_id()) {
        heartbeat_thread_.join();
    } else if (heartbeat_thread_.joinable()) {
        heartbeat_thread_.detach();
    }
}

void RpcHandleManager::AddRpcServerHandle(std::shared_ptr<RpcServerHandle> handle) {
    if (!server_ || !handle) {
        return;
    }
    handle->RegisterRpcServerHandle(server_);
    handles_.push_back(std::move(handle));
}

void RpcHandleManager::AsyncRunRpcServer() {
    if (!server_ || server_->IsRunning()) {
        return;
    }
    server_->AsyncRun();
    spdlog::info("rpc_server run succeffully!");
}

std::uint16_t RpcHandleManager::ServerPort() const {
    return server_ ? server_->Port() : port_;
}

void RpcHandleManager::ActiveAccConnStatus() {
    {
        std::lock_guard<std::mutex> lock(status_mutex_);
        last_heartbeat_ = options_.now();
    }
    acc_conn_active_ = true;
}

bool RpcHandleManager::GetAccConnStatus() {
    if (!acc_conn_active_) {
        return false;
    }
    std::lock_guard<std::mutex> lock(status_mutex_);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(options_.now() - last_heartbeat_).count();
    if (elapsed > acc_conn_timeout_ms_) {
        acc_conn_active_ = false;
        return false;
    }
    return true;
}

void RpcHandleManager::OnShutDown() {
    // The heartbeat uses the client: it ends first.
    StopHeartbeat();
    if (server_) {
        server_->Stop();
    }
    server_.reset();
    if (client_) {
        client_->Close();
    }
    client_.reset();
    handles_.clear();
}

}  // namespace Quorvane
