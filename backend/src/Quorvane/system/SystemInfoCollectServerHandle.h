#pragma once

#include "Quorvane/accelerator/RpcServerHandle.h"
#include "Quorvane/system/SensorSystemInfo.h"

#include <memory>

namespace Quorvane {

namespace rpc {
class RpcConnection;
}

// Answers a peer's "GetSensorSystemInfo" with this sensor's own figures.
class SystemInfoCollectServerHandle : public RpcServerHandle {
public:
    SystemInfoCollectServerHandle() = default;
    // Registers the procedure, answered on the server's thread.
    void RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) override;
    // The calling connection is not read.
    SensorSystemInfo GetSensorSystemInfo(std::weak_ptr<rpc::RpcConnection> connection);

private:
    LocalSystemInfoCollect local_;
};

}  // namespace Quorvane
