#include "Quorvane/sdk_server/SDKServerManager.h"

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/sdk_server/ControlServer.h"
#include "Quorvane/sdk_server/NotifyServer.h"
#include "Quorvane/transport/NetUtils.h"

#include <array>

template class Quorvane::utility::Module<Quorvane::SDKServerManager>;

namespace Quorvane {
namespace {

constexpr std::uint32_t kPublishPortOffset = 3;

template <class Server>
void StartServer(std::unique_ptr<Server>& server, std::uint32_t port, const std::string& host) {
    server = std::make_unique<Server>(static_cast<int>(port));
    server->SetHostAddress(host);
    // A failed server stays in its failed state; its own start writes why.
    server->InitServer();
}

template <class Server>
void StopServer(std::unique_ptr<Server>& server) {
    if (server) {
        auto stopping = std::move(server);
        stopping->UnInitServer();
    }
}

template <class Server>
std::uint32_t PortInUse(const std::unique_ptr<Server>& server) {
    return server && server->GetInitResult() ? static_cast<std::uint32_t>(server->GetPort()) : 0;
}

}  // namespace

SDKServerManager::SDKServerManager(const ServerOptions& options) : options_(options) {}

SDKServerManager::~SDKServerManager() {
    block_data_collect_.tool_block_data.clear();
    notify_server_.reset();
    control_server_.reset();
    data_server_.reset();
}

bool SDKServerManager::ValidPorts(const SdkServerPorts& ports) {
    const std::array<std::uint32_t, 3> all{ports.control, ports.data, ports.notify};
    for (std::uint32_t port : all) {
        if (port < 1 || port > 65535) {
            return false;
        }
    }
    // The data port's publisher port (data - 3) must be a port as well.
    return ports.data > kPublishPortOffset;
}

void SDKServerManager::SetServerState(bool enable, bool scanDataEnable, bool measureDataEnable,
                                      DataServer::ServerDataType type) {
    if (IsStartedUp() && !IsDestroyed()) {
        ShutDown();
    }
    if (!enable) {
        return;
    }
    ServerOptions options;
    options.data_server_enable_1 = options.data_server_enable_2 = true;
    options.scan_data_enable = scanDataEnable;
    options.measure_data_enable = measureDataEnable;
    StartUp(options);
    Instance().SetDataType(type);
    Instance().UpdateBlockDataCollect();
}

void SDKServerManager::OnStartUp() {
    ApplyServerOptions();
    // The status command lists the connected clients from here while the
    // servers run.
    command::SdkServerStatisCmd::SetClientSource([this] {
        return command::SdkServerStatisCmd::Clients{
            GetControlServerConnectClients(), GetDataServerConnectClients(), GetNotifyServerConnectClients()};
    });
}

void SDKServerManager::OnShutDown() {
    command::SdkServerStatisCmd::SetClientSource(nullptr);
    StopServer(data_server_);
    StopServer(control_server_);
    StopServer(notify_server_);
}

void SDKServerManager::ApplyServerOptions() {
    const bool dataWanted = options_.data_server_enable_1 || options_.data_server_enable_2;
    SdkServerPorts ports;
    bool joined = false;
    std::string host;
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        ports = {settings.sdk_control_server_port_, settings.sdk_data_server_port_,
                 settings.sdk_notify_server_port_};
        joined = settings.sensor_layout_.accelerator_joined;
        host = settings.sensor_layout_.accelerator_ip;
    }
    if (!joined) {
        host = Transport::v1::DetermineHost();
    }
    if (!dataWanted) {
        StopServer(data_server_);
    }
    // A port that is taken or out of range fails only its own server, which
    // the manager keeps in its failed state.
    if (dataWanted && !data_server_) {
        StartServer(data_server_, ports.data, host);
    }
    if (!control_server_) {
        StartServer(control_server_, ports.control, host);
    }
    if (!notify_server_) {
        StartServer(notify_server_, ports.notify, host);
    }
}

void SDKServerManager::SetDataType(DataServer::ServerDataType type) {
    if (data_server_) {
        data_server_->SetDataType(type);
    }
}

bool SDKServerManager::EnqueData(const KeyedProfileFrame& frame) {
    return data_server_ && data_server_->IsServiceAvailable() && data_server_->EnaueProfile(frame);
}

bool SDKServerManager::EnqueData(const std::shared_ptr<std::string>& body) {
    if (!data_server_ || !data_server_->IsServiceAvailable()) {
        return false;
    }
    switch (data_server_->GetDataType()) {
        case DataServer::PointCloud:
            return data_server_->EnqueuePointCloud(body);
        case DataServer::Image:
            return data_server_->EnqueueImageData(body);
        default:
            return true;  // not sent while profiles or nothing are being sent
    }
}

bool SDKServerManager::PackAndSendBlockData(const std::uint64_t& frameKey) {
    if (!data_server_ || !data_server_->IsServiceAvailable()) {
        return false;
    }
    block_data_collect_.frame_key = frameKey;
    return data_server_->EnqueueBlockData(BlockDataMsgPackUtility::PackBlockData(block_data_collect_));
}

void SDKServerManager::UpdateBlockDataCollect() {
    block_data_collect_.tool_block_data.clear();
    block_data_collect_.frame_key = 0;
    if (!options_.measure_data_enable || !job::JobManager::IsStartedUp() || job::JobManager::IsDestroyed()) {
        return;
    }
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return;
    }
    for (const auto& [runTimeGuid, entry] : job->GetTools()) {
        const auto& [index, tool] = entry;
        if (!tool || !tool->HasActiveBlockData() || tool->GetOutputBlockDatas().empty()) {
            continue;
        }
        auto& collected = block_data_collect_.tool_block_data[index];
        collected.tool = tool;
        collected.blocks.clear();
        for (const auto& [blockIndex, block] : tool->GetOutputBlockDatas()) {
            collected.blocks.push_back(block);
        }
    }
}

std::set<std::string> SDKServerManager::GetControlServerConnectClients() const {
    return control_server_ ? control_server_->GetConnectClientList() : std::set<std::string>{};
}

std::set<std::string> SDKServerManager::GetNotifyServerConnectClients() const {
    return notify_server_ ? notify_server_->GetConnectClientList() : std::set<std::string>{};
}

std::set<std::string> SDKServerManager::GetDataServerConnectClients() const {
    return data_server_ ? data_server_->GetConnectClientList() : std::set<std::string>{};
}

SdkServerPorts SDKServerManager::ListeningPorts() const {
    return {PortInUse(control_server_), PortInUse(data_server_), PortInUse(notify_server_)};
}

}  // namespace Quorvane
