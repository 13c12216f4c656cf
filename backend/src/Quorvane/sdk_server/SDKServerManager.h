#pragma once

#include "Quorvane/sdk_server/BlockDataMsgPack.h"
#include "Quorvane/sdk_server/DataServer.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Quorvane {

class ControlServer;
class NotifyServer;

struct ServerOptions {
    bool data_server_enable_1 = false;
    bool data_server_enable_2 = false;
    bool measure_data_enable = false;  // the current job's block data goes with each frame
    bool scan_data_enable = false;     // the capture loop hands profiles, images or clouds over
};

// The three SDK ports in effect.
struct SdkServerPorts {
    std::uint32_t control = 0;
    std::uint32_t data = 0;
    std::uint32_t notify = 0;
};

// Owns the data, control and notify servers, and is where the capture loop
// hands each frame's output to the SDK clients. Used on the core actor's
// thread only; the data server's own thread sees only what is queued.
class SDKServerManager : public utility::Module<SDKServerManager> {
public:
    explicit SDKServerManager(const ServerOptions& options);
    ~SDKServerManager() override;

    // Every port 1-65535, the data port's publisher port (data - 3) too. A
    // port that two servers share fails the second one only.
    static bool ValidPorts(const SdkServerPorts& ports);

    // Switches the SDK servers as the core module does: with enable, a
    // running manager is shut down and a new one started with both data
    // switches and the given data flags, set to the data type and given the
    // block-data collection; without, a running manager is shut down.
    static void SetServerState(bool enable, bool scanDataEnable, bool measureDataEnable,
                               DataServer::ServerDataType type);

    // Creates and starts the servers the options ask for and that do not
    // exist yet, on the ports of the application settings. A server whose
    // port is taken or out of range is kept in its failed state.
    void ApplyServerOptions();
    void SetDataType(DataServer::ServerDataType type);

    // False when the data will not be sent: no data server, no client on
    // the data port, a full queue, or data of a type not being sent.
    bool EnqueData(const KeyedProfileFrame& frame);
    bool EnqueData(const std::shared_ptr<std::string>& body);
    bool PackAndSendBlockData(const std::uint64_t& frameKey);
    // Rebuilds the block-data collection from the current job's tools.
    void UpdateBlockDataCollect();

    std::set<std::string> GetControlServerConnectClients() const;
    std::set<std::string> GetNotifyServerConnectClients() const;
    std::set<std::string> GetDataServerConnectClients() const;

    const ServerOptions& GetOptions() const { return options_; }
    // The ports the running servers really listen on; 0 for a server that
    // does not exist or could not open its port.
    SdkServerPorts ListeningPorts() const;
    const BlockDataCollectInfo& GetBlockDataCollect() const { return block_data_collect_; }
    DataServer* GetDataServer() const { return data_server_.get(); }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    ServerOptions options_;
    std::unique_ptr<DataServer> data_server_;
    std::unique_ptr<ControlServer> control_server_;
    std::unique_ptr<NotifyServer> notify_server_;
    BlockDataCollectInfo block_data_collect_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::SDKServerManager>;
