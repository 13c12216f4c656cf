#pragma once

#include "Quorvane/accelerator/RpcServerHandle.h"

namespace Quorvane {

// The remote procedures that report this sensor's system information
// ("GetSensorSystemInfo"); they come with the system-information services
// and register nothing until then.
class SystemInfoCollectServerHandle : public RpcServerHandle {
public:
    void RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer>) override {}
};

}  // namespace Quorvane
